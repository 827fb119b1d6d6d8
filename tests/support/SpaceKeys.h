// Space on the focused push button, alone and with each modifier, for the
// tests of every level: as on Windows, Space pushes the button in and its
// release clicks, with Shift or Ctrl held too; Alt+Space is the window
// menu's key and presses nothing.
#pragma once

#include "Platform.h"

#include <ostream>
#include <string>

namespace testsupport {

struct SpaceKey {
    const char* name;
    const char* xdotool;  // the keys as xdotool names them
    unsigned modifiers;   // as the platform reports them
    bool presses;
};
inline void PrintTo(const SpaceKey& k, std::ostream* out) { *out << k.name; }

inline const SpaceKey kSpaceKeys[] = {
    {"Space", "space", 0, true},
    {"AltSpace", "alt+space", plat::AltKey, false},
    {"CtrlSpace", "ctrl+space", plat::CtrlKey, true},
    {"ShiftSpace", "shift+space", plat::ShiftKey, true},
};

}  // namespace testsupport
