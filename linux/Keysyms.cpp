#include "Keysyms.h"

#include "Platform.h"

namespace plat::linux_desktop {

namespace {

// The keysyms read here, as X11's keysymdef.h and xkbcommon name them.
enum : Keysym {
    XK_space = 0x0020, XK_0 = 0x0030, XK_9 = 0x0039, XK_A = 0x0041, XK_Z = 0x005A, XK_a = 0x0061, XK_z = 0x007A,
    XK_ISO_Left_Tab = 0xFE20,
    XK_BackSpace = 0xFF08, XK_Tab = 0xFF09, XK_Return = 0xFF0D, XK_Pause = 0xFF13, XK_Escape = 0xFF1B,
    XK_Home = 0xFF50, XK_Left = 0xFF51, XK_Up = 0xFF52, XK_Right = 0xFF53, XK_Down = 0xFF54, XK_Prior = 0xFF55,
    XK_Next = 0xFF56, XK_End = 0xFF57, XK_Insert = 0xFF63, XK_Menu = 0xFF67,
    XK_KP_Space = 0xFF80, XK_KP_Enter = 0xFF8D, XK_KP_Home = 0xFF95, XK_KP_Left = 0xFF96, XK_KP_Up = 0xFF97,
    XK_KP_Right = 0xFF98, XK_KP_Down = 0xFF99, XK_KP_Prior = 0xFF9A, XK_KP_Next = 0xFF9B, XK_KP_End = 0xFF9C,
    XK_KP_Begin = 0xFF9D, XK_KP_Insert = 0xFF9E, XK_KP_Delete = 0xFF9F,
    XK_F1 = 0xFFBE, XK_F24 = 0xFFD5,
    XK_Shift_L = 0xFFE1, XK_Shift_R = 0xFFE2, XK_Control_L = 0xFFE3, XK_Control_R = 0xFFE4, XK_Caps_Lock = 0xFFE5,
    XK_Alt_L = 0xFFE9, XK_Alt_R = 0xFFEA, XK_Delete = 0xFFFF,
};

struct KeyName {
    Keysym keysym;
    int code;
};

// Virtual-key codes as Windows numbers them, for the keys that have one.
constexpr KeyName kKeys[] = {
    {XK_BackSpace, VK_BACK},  {XK_Tab, VK_TAB},        {XK_ISO_Left_Tab, VK_TAB},
    {XK_Return, VK_RETURN},   {XK_KP_Enter, VK_RETURN}, {XK_Escape, VK_ESCAPE},
    {XK_space, VK_SPACE},     {XK_KP_Space, VK_SPACE},  {XK_Left, VK_LEFT},
    {XK_Up, VK_UP},           {XK_Right, VK_RIGHT},     {XK_Down, VK_DOWN},
    {XK_KP_Left, VK_LEFT},    {XK_KP_Up, VK_UP},        {XK_KP_Right, VK_RIGHT},
    {XK_KP_Down, VK_DOWN},    {XK_Prior, VK_PRIOR},     {XK_Next, VK_NEXT},
    {XK_End, VK_END},         {XK_Home, VK_HOME},       {XK_KP_Prior, VK_PRIOR},
    {XK_KP_Next, VK_NEXT},    {XK_KP_End, VK_END},      {XK_KP_Home, VK_HOME},
    {XK_Insert, VK_INSERT},   {XK_Delete, VK_DELETE},   {XK_KP_Insert, VK_INSERT},
    {XK_KP_Delete, VK_DELETE}, {XK_Shift_L, VK_SHIFT},  {XK_Shift_R, VK_SHIFT},
    {XK_Control_L, VK_CONTROL}, {XK_Control_R, VK_CONTROL}, {XK_Alt_L, VK_MENU},
    {XK_Alt_R, VK_MENU},      {XK_Pause, VK_PAUSE},     {XK_Caps_Lock, VK_CAPITAL},
    {XK_Menu, VK_APPS},
};

// The keypad's keys by what they type while NumLock is on.
constexpr KeyName kKeypadDigits[] = {
    {XK_KP_Insert, VK_NUMPAD0},    {XK_KP_End, VK_NUMPAD0 + 1},  {XK_KP_Down, VK_NUMPAD0 + 2},
    {XK_KP_Next, VK_NUMPAD0 + 3},  {XK_KP_Left, VK_NUMPAD0 + 4}, {XK_KP_Begin, VK_NUMPAD0 + 5},
    {XK_KP_Right, VK_NUMPAD0 + 6}, {XK_KP_Home, VK_NUMPAD0 + 7}, {XK_KP_Up, VK_NUMPAD0 + 8},
    {XK_KP_Prior, VK_NUMPAD0 + 9}, {XK_KP_Delete, VK_DECIMAL},
};

}  // namespace

VirtualKey TranslateKey(Keysym unshifted, unsigned modifiers, bool numLock) {
    VirtualKey key;
    key.modifiers = modifiers;

    if (numLock) {
        for (const KeyName& digit : kKeypadDigits) {
            if (digit.keysym != unshifted) continue;
            if (!(modifiers & ShiftKey)) {
                key.code = digit.code;
                return key;
            }
            key.modifiers &= ~unsigned(ShiftKey);
            break;
        }
    }

    // Some keymaps put Shift+Tab on a key of its own.
    if (unshifted == XK_ISO_Left_Tab) key.modifiers |= ShiftKey;

    // Letters and digits are their own codes, the letters in upper case.
    if (unshifted >= XK_a && unshifted <= XK_z) {
        key.code = int('A' + (unshifted - XK_a));
    } else if (unshifted >= XK_A && unshifted <= XK_Z) {
        key.code = int(unshifted);
    } else if (unshifted >= XK_0 && unshifted <= XK_9) {
        key.code = int(unshifted);
    } else if (unshifted >= XK_F1 && unshifted <= XK_F24) {
        key.code = VK_F1 + int(unshifted - XK_F1);
    } else {
        for (const KeyName& name : kKeys) {
            if (name.keysym != unshifted) continue;
            key.code = name.code;
            break;
        }
    }
    return key;
}

char32_t TypedCharacter(Keysym keysym, const char* text, int length) {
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

}  // namespace plat::linux_desktop
