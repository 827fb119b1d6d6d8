#include "Keysyms.h"

#include "Platform.h"

#include <X11/keysym.h>

namespace plat::x11 {

namespace {

struct KeyName {
    KeySym keysym;
    int code;
};

// Virtual-key codes as Windows numbers them, for the keys that have one.
constexpr KeyName kKeys[] = {
    {XK_BackSpace, VK_BACK},  {XK_Tab, VK_TAB},        {XK_ISO_Left_Tab, VK_TAB},
    {XK_Return, VK_RETURN},   {XK_KP_Enter, VK_RETURN}, {XK_Escape, VK_ESCAPE},
    {XK_space, VK_SPACE},     {XK_KP_Space, VK_SPACE},  {XK_Left, VK_LEFT},
    {XK_Up, VK_UP},           {XK_Right, VK_RIGHT},     {XK_Down, VK_DOWN},
    {XK_KP_Left, VK_LEFT},    {XK_KP_Up, VK_UP},        {XK_KP_Right, VK_RIGHT},
    {XK_KP_Down, VK_DOWN},    {XK_Prior, 0x21},         {XK_Next, 0x22},
    {XK_End, 0x23},           {XK_Home, 0x24},          {XK_KP_Prior, 0x21},
    {XK_KP_Next, 0x22},       {XK_KP_End, 0x23},        {XK_KP_Home, 0x24},
    {XK_Insert, 0x2D},        {XK_Delete, 0x2E},        {XK_KP_Insert, 0x2D},
    {XK_KP_Delete, 0x2E},     {XK_Shift_L, 0x10},       {XK_Shift_R, 0x10},
    {XK_Control_L, 0x11},     {XK_Control_R, 0x11},     {XK_Alt_L, 0x12},
    {XK_Alt_R, 0x12},         {XK_Pause, 0x13},         {XK_Caps_Lock, 0x14},
    {XK_Menu, 0x5D},
};

}  // namespace

VirtualKey TranslateKey(KeySym unshifted, unsigned state) {
    VirtualKey key;
    if (state & ShiftMask) key.modifiers |= ShiftKey;
    if (state & ControlMask) key.modifiers |= CtrlKey;
    if (state & Mod1Mask) key.modifiers |= AltKey;

    // Some keymaps put Shift+Tab on a key of its own.
    if (unshifted == XK_ISO_Left_Tab) key.modifiers |= ShiftKey;

    if (unshifted >= XK_a && unshifted <= XK_z) {
        key.code = int('A' + (unshifted - XK_a));
    } else if (unshifted >= XK_A && unshifted <= XK_Z) {
        key.code = int(unshifted);
    } else if (unshifted >= XK_0 && unshifted <= XK_9) {
        key.code = int(unshifted);
    } else if (unshifted >= XK_F1 && unshifted <= XK_F24) {
        key.code = 0x70 + int(unshifted - XK_F1);
    } else {
        for (const KeyName& name : kKeys)
            if (name.keysym == unshifted) key.code = name.code;
    }
    return key;
}

char32_t TypedCharacter(KeySym keysym, const char* text, int length) {
    const char32_t latin1 = length == 1 ? static_cast<unsigned char>(text[0]) : 0;
    // Control+letter types a control code, which Windows programs see as no character.
    if (length == 1 && (latin1 < 0x20 || latin1 == 0x7F)) return 0;
    char32_t ch = 0;
    if ((keysym & 0xFF000000) == 0x01000000) {
        ch = char32_t(keysym & 0x00FFFFFF);  // keysyms that carry a Unicode code point
    } else if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF)) {
        ch = char32_t(keysym);  // Latin-1 keysyms are their own code points
    } else {
        ch = latin1;  // keypad digits and the like
    }
    return (ch >= 0x20 && ch != 0x7F && !(ch >= 0x80 && ch < 0xA0)) ? ch : 0;
}

}  // namespace plat::x11
