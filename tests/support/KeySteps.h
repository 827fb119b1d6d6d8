// Where the focus goes as one key is pressed again and again, for the
// launcher end to end on both platforms.
#pragma once

#include "LauncherFixture.h"

#include <ostream>
#include <string>
#include <vector>

namespace e2e {

struct KeySteps {
    const char* name;
    const char* key;
    std::vector<Focus> after;  // where the focus is after each press
};
inline void PrintTo(const KeySteps& s, std::ostream* out) { *out << s.name; }
inline std::string KeyStepsName(const testing::TestParamInfo<KeySteps>& info) { return info.param.name; }

// The close button is no tab stop, but the arrows reach it.
inline const KeySteps kKeySteps[] = {
    {"Tab", "Tab", {Focus::B2, Focus::B3, Focus::B1}},
    {"ShiftTab", "shift+Tab", {Focus::B3, Focus::B2, Focus::B1}},
    {"Right", "Right", {Focus::B2, Focus::B3, Focus::Close, Focus::B1}},
    {"Down", "Down", {Focus::B2, Focus::B3, Focus::Close, Focus::B1}},
    {"Left", "Left", {Focus::Close, Focus::B3, Focus::B2, Focus::B1}},
    {"Up", "Up", {Focus::Close, Focus::B3, Focus::B2, Focus::B1}},
};

// Keys typed with NumLock on or off, and where the focus is after them. With
// NumLock on the keypad types digits, unless Shift is held. Each key that
// should not move the focus would, wrongly, never take it to `after`.
struct LockedKeys {
    const char* name;
    bool numLock;
    std::vector<std::string> keys;
    Focus after;
};
inline void PrintTo(const LockedKeys& k, std::ostream* out) { *out << k.name; }

inline const LockedKeys kNumLockKeys[] = {
    {"KeypadDigits", true, {"KP_Left", "KP_Up", "KP_Home", "KP_Insert", "KP_Delete", "Tab"}, Focus::B2},
    {"KeypadArrows", false, {"KP_Right", "KP_Down"}, Focus::B3},
    {"ShiftedKeypad", true, {"shift+KP_Right", "shift+KP_Down"}, Focus::B3},
};

// Presses the key once for each step and checks where the focus went;
// `press` types a key, `shows` waits for the focus highlight on a button.
template <class Press, class Shows>
testing::AssertionResult FocusFollows(const KeySteps& steps, Press press, Shows shows) {
    int presses = 0;
    for (Focus focus : steps.after) {
        press(steps.key);
        ++presses;
        if (testing::AssertionResult shown = shows(focus); !shown)
            return shown << " after " << presses << " x " << steps.key;
    }
    return testing::AssertionSuccess();
}

}  // namespace e2e
