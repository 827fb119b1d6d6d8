// Keys in the terms of Windows: virtual-key codes, modifier bits and typed
// characters, from keysyms, the key names X11 and xkbcommon number alike.
#pragma once

#include <cstdint>

namespace plat::linux_desktop {

// A keysym as X11 (KeySym) and xkbcommon (xkb_keysym_t) number it.
using Keysym = std::uint32_t;

struct VirtualKey {
    int code = 0;             // 0: a key Windows programs would not see
    unsigned modifiers = 0;   // ShiftKey, CtrlKey, AltKey
};

// `unshifted` is the key's level-one keysym (XLookupKeysym index 0),
// `modifiers` those held (ShiftKey, CtrlKey, AltKey), `numLock` whether
// NumLock is on. With NumLock on the keypad's keys are its digits and its
// decimal point, unless Shift is held: then they are the keys they name, and
// Shift, which only took NumLock back for the key, is not reported, as
// Windows reports them.
VirtualKey TranslateKey(Keysym unshifted, unsigned modifiers, bool numLock);

// The printable character a key press types, or 0, from what the keyboard
// layout gave for it: the keysym after Shift and Lock, and its Latin-1 text.
char32_t TypedCharacter(Keysym keysym, const char* text, int length);

}  // namespace plat::linux_desktop
