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
