// Where the focus goes as keys are pressed, and what a hovered button does
// meanwhile, for the launcher end to end on both platforms.
#pragma once

#include "DensityChecks.h"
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

// Another program takes the focus; a click anywhere in the window makes it
// active again, and the focus goes on from there.
struct Reactivation {
    const char* name;
    const Control* click;  // null: the picture
    Focus focus, afterTab;
};
inline void PrintTo(const Reactivation& r, std::ostream* out) { *out << r.name; }

inline const Reactivation kReactivations[] = {
    {"OnThePicture", nullptr, Focus::B1, Focus::B2},
    {"OnB1", &kB1, Focus::B1, Focus::B2},
    {"OnB2", &kB2, Focus::B2, Focus::B3},
};

// The pointer rests on `hovered` while `key` brings up a message box (the
// installer and the read-me missing) and Enter closes it: the pointer never
// leaves the button, which stays grown throughout. The grown button's edges
// are `leftTop` and `rightBottom`: black all round on the focused one.
struct HoverUnderABox {
    const char* name;
    const Control* hovered;
    const char* key;
    Focus focus;  // where the key puts the focus
    Rgb leftTop, rightBottom;
};
inline void PrintTo(const HoverUnderABox& h, std::ostream* out) { *out << h.name; }

// How long the grown button is watched while the box is up: Windows looks
// where a tracked pointer is once a hover time (400 ms unless set), so a
// leave it saw there would show within this.
constexpr Clock::duration kHoverWatch = 1200ms;

inline const HoverUnderABox kHoversUnderABox[] = {
    {"B1ByI", &kB1, "i", Focus::B1, kBlack, kBlack},
    {"B2ByN", &kB2, "n", Focus::B2, kBlack, kBlack},
    {"B2ByEnterOnB1", &kB2, "Return", Focus::B1, kHighlight, kDarkShadow},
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
