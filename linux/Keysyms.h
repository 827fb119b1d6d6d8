// X keyboard events in the terms of Windows: virtual-key codes, modifier
// bits and typed characters.
#pragma once

#include <X11/X.h>

namespace plat::x11 {

struct VirtualKey {
    int code = 0;             // 0: a key Windows programs would not see
    unsigned modifiers = 0;   // ShiftKey, CtrlKey, AltKey
};

// `unshifted` is the key's level-one keysym (XLookupKeysym index 0), `state`
// the event's modifier state.
VirtualKey TranslateKey(KeySym unshifted, unsigned state);

// The printable character a key press types, or 0, from what XLookupString
// gave for it: the keysym after Shift and Lock, and its Latin-1 text.
char32_t TypedCharacter(KeySym keysym, const char* text, int length);

}  // namespace plat::x11
