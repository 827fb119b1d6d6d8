/*
 * Judges the launcher by its pixels: a grab of its window on the screen is compared with the
 * colours a button at rest must have and with the splash picture round it. ShownFocus reads which
 * control is highlighted, DrawnAtRest adds the surroundings and the window's activity, and AtRest
 * repeats that until it holds or time runs out. Answers and DismissMessageBoxes send keys through
 * input_ and watch the screen for the effect, with Settle as the pause that lets the launcher
 * catch up.
 */
#include "Fixture.h"

#include <cstdlib>
#include <sstream>
#include <utility>

namespace rel {

namespace {

// Must stay in the order of Focus, since ShownFocus turns an index here into a Focus value.
const Control* const kButtons[] = {&kB1, &kB2, &kB3};

// A button at rest as it is drawn with and without the focus: the black frame
// of the default button, or the raised edges of the others.
struct Look {
    Rgb left, right, top, bottom;
};
constexpr Look kFocusedLook{kBlack, kBlack, kBlack, kBlack};
constexpr Look kPlainLook{kHighlight, kDarkShadow, kHighlight, kDarkShadow};

// Samples one pixel in the middle of each edge. The last pixel lies inside the width: a button
// with left 10 and width 5 has its right edge at 14.
Look LookAt(const Grab& grab, int x, int y, const Control& b) {
    const int middle = y + b.top + b.height / 2, centre = x + b.left + b.width / 2;
    return {grab.At(x + b.left, middle), grab.At(x + b.left + b.width - 1, middle), grab.At(centre, y + b.top),
            grab.At(centre, y + b.top + b.height - 1)};
}

bool operator==(const Look& a, const Look& b) {
    return a.left == b.left && a.right == b.right && a.top == b.top && a.bottom == b.bottom;
}

}  // namespace

// Only the variable's presence counts, so one set to an empty string still means Wine.
bool OnWine() { return std::getenv("AUTORUN_RELIABILITY_WINDOWS_PROGRAM") != nullptr; }

void ReliabilityTest::SetUp() {
    LauncherTest::SetUp();
    if (HasFatalFailure() || !OnWine()) return;
    CopyProgram(WINE_LAUNCHER, medium() / "Autorun");
    CopyProgram(std::getenv("AUTORUN_RELIABILITY_WINDOWS_PROGRAM"), medium() / "Autorun.exe");
}

std::optional<Focus> ReliabilityTest::ShownFocus(std::string* seen) const {
    const int x = ScreenX(0), y = ScreenY(0);
    const Grab grab = screen_.Read({x, y, kWindowWidth, kWindowHeight});
    std::ostringstream state;
    std::optional<Focus> focus;
    int focused = 0;
    for (int i = 0; i < 3; ++i) {
        const Control& b = *kButtons[i];
        const Look look = LookAt(grab, x, y, b);
        const Rgb face = grab.At(x + b.left + 6, y + b.top + 6);
        state << b.name << " edges " << look.left << look.right << look.top << look.bottom << " face " << face
              << "; ";
        if (look == kFocusedLook && face == kActiveCaption) {
            ++focused;
            focus = Focus(i);
        } else if (!(look == kPlainLook && face == kButtonFace)) {
            // Low enough that later matches cannot bring it back to 1: a bad first button followed
            // by three focused controls gives -7, so the result stays empty.
            focused = -10;  // drawn in neither state
        }
    }
    const Rgb closeEdge = grab.At(x + kClose.left, y + kClose.top + kClose.height / 2);
    state << kClose.name << " left edge " << closeEdge;
    // The close button is judged by its left edge alone: black means focused, the highlight colour
    // means plain, and another colour spoils the whole reading.
    if (closeEdge == kBlack) {
        ++focused;
        focus = Focus::Close;
    } else if (closeEdge != kHighlight) {
        focused = -10;
    }
    // Filled in before the verdict, so a caller gets the colours of a failed reading too.
    if (seen) *seen = state.str();
    if (focused != 1) return std::nullopt;
    return focus;
}

bool ReliabilityTest::DrawnAtRest(std::string* why) const {
    const int x = ScreenX(0), y = ScreenY(0);
    const Grab grab = screen_.Read({x, y, kWindowWidth, kWindowHeight});
    std::ostringstream wrong;
    auto picture = [&](int px, int py) {
        if (Near(grab.At(x + px, y + py), SplashAt(px, py), 6)) return;
        wrong << "(" << px << "," << py << ") " << grab.At(x + px, y + py) << " ";
    };
    // The ring a hovered button grows into.
    for (const Control* b : kButtons) {
        const int right = b->left + b->width;
        // The ring is two pixels wide at the sides but one above and below. For left 10 and width
        // 5 the columns are 8, 9, 15 and 16.
        for (int py = b->top - 1; py <= b->top + b->height; ++py)
            for (int px : {b->left - 2, b->left - 1, right, right + 1}) picture(px, py);
        for (int px = b->left - 2; px <= right + 1; ++px) {
            picture(px, b->top - 1);
            picture(px, b->top + b->height);
        }
    }
    std::string focus;
    const bool oneFocus = ShownFocus(&focus).has_value();
    const bool active = screen_.HasFocus(window());
    const std::string fringe = wrong.str();
    if (why) {
        std::ostringstream out;
        if (!fringe.empty()) out << "drawn round the buttons: " << fringe.substr(0, 400) << "; ";
        if (!active) out << "the window is not active; ";
        *why = out.str() + focus;
    }
    return fringe.empty() && oneFocus && active;
}

testing::AssertionResult ReliabilityTest::AtRest() {
    ParkPointer();
    std::string why;
    if (Eventually([&] { return DrawnAtRest(&why); })) return testing::AssertionSuccess();
    return testing::AssertionFailure() << why;
}

testing::AssertionResult ReliabilityTest::Answers() {
    ParkPointer();
    const std::optional<Focus> before = ShownFocus();
    if (!before) return testing::AssertionFailure() << "no single focus to move";
    input_.Tap("Tab");
    // The close button is no tab stop: from it, Tab goes round to the first.
    const Focus next = *before == Focus::B1 ? Focus::B2 : *before == Focus::B2 ? Focus::B3 : Focus::B1;
    return ShowsFocusOn(next);
}

// Compares processor ticks 100 ms apart until two readings agree. A process that is gone reads as
// -1 each time, which also counts as quiet. Eventually's result is dropped, so running out of time
// returns as well.
void ReliabilityTest::Settle() const {
    auto ticks = [this] {
        const auto state = StateOf(pid());
        return state ? state->cpuTicks : -1;
    };
    long long last = ticks();
    Eventually([&] {
        std::this_thread::sleep_for(100ms);
        const long long now = ticks();
        return std::exchange(last, now) == now;
    });
}

// Settles first, so that a box still on its way is up before the loop looks for one. Ten tries
// bound the loop if a box will not close.
int ReliabilityTest::DismissMessageBoxes() {
    Settle();
    int boxes = 0;
    for (int tries = 0; tries < 10 && MessageBoxUp(); ++tries) {
        // The box takes the focus as it comes up; Return before that would
        // reach the launcher's window.
        Eventually([&] {
            for (WindowId w : screen_.WindowsOf(pid()))
                if (w != window() && screen_.HasFocus(w)) return true;
            return false;
        });
        input_.Tap("Return");
        // Counted only when no box is left within two seconds; otherwise the next try presses
        // Return again.
        if (Eventually([&] { return !MessageBoxUp(); }, 2s)) ++boxes;
        Settle();
    }
    return boxes;
}

}  // namespace rel
