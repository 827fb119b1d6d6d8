// Keyboard, mouse and activation, from real input the X server generates.
#include "Keysyms.h"
#include "TestSupport.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

namespace x11test {
namespace {

using namespace plat;

// Each test starts with a shown window that has the focus, its corner at x, y on the root window,
// the pointer parked inside it and an empty log. Input is then made from outside with xdotool or
// Xlib calls, RunUntilClosed lets the window take it in, and the test compares the log lines.
class InputTest : public X11Test {
protected:
    void SetUp() override {
        X11Test::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so this one has to
        // stop by itself.
        if (HasFatalFailure()) return;
        w = MakeWindow("input", 200, 120);
        w.window->Show();
        desktop_.WaitForFocus(w.xid());
        desktop_.RootPosition(w.xid(), x, y);
        // Near the bottom right corner of the 200 by 120 window, away from the points the mouse
        // tests go to, so the first move to one of them is a real one.
        XWarpPointer(desktop_.display(), None, DefaultRootWindow(desktop_.display()), 0, 0, 0, 0, x + 190,
                     y + 110);
        XSync(desktop_.display(), False);
        RunUntilClosed(w);
        w.events->log.clear();
    }
    // The key and character lines, without the modifier keys' own presses.
    std::vector<std::string> Keys() const {
        std::vector<std::string> out;
        for (const std::string& line : w.events->log) {
            const bool key = line.rfind("key", 0) == 0, typed = line.rfind("char", 0) == 0;
            if (!key && !typed) continue;
            // The two hexadecimal digits after the first blank: "keydown 10 shift" gives "10". 10,
            // 11 and 12 are Shift, Ctrl and Alt, whose presses and releases are left out.
            const std::string code = line.substr(line.find(' ') + 1, 2);
            if (key && (code == "10" || code == "11" || code == "12")) continue;
            out.push_back(line);
        }
        return out;
    }
    std::string At(int dx, int dy) const { return std::to_string(x + dx) + " " + std::to_string(y + dy); }

    TestWindow w;
    int x = 0, y = 0;
};

TEST_F(InputTest, KeysArriveAsWindowsVirtualKeysWithModifiersAndCharacters) {
    struct Case {
        const char* key;
        std::vector<std::string> expected;
    };
    // Ctrl+A gives no char line while Alt+N does. A shifted letter keeps the virtual key of the
    // plain one: e and E are both 45, and only the char line and the shift tell them apart.
    const Case cases[] = {
        {"Tab", {"keydown 09", "keyup 09"}},
        // xdotool lets go of the modifiers first, so the releases come unmodified.
        {"shift+Tab", {"keydown 09 shift", "keyup 09"}},
        {"ISO_Left_Tab", {"keydown 09 shift", "keyup 09"}},
        {"Return", {"keydown 0D", "keyup 0D"}},
        {"KP_Enter", {"keydown 0D", "keyup 0D"}},
        {"Escape", {"keydown 1B", "keyup 1B"}},
        {"space", {"keydown 20", "char U+0020", "keyup 20"}},
        {"Left", {"keydown 25", "keyup 25"}},
        {"KP_Up", {"keydown 26", "keyup 26"}},
        {"Right", {"keydown 27", "keyup 27"}},
        {"KP_Down", {"keydown 28", "keyup 28"}},
        {"alt+n", {"keydown 4E alt", "char n alt", "keyup 4E"}},
        {"e", {"keydown 45", "char e", "keyup 45"}},
        {"E", {"keydown 45 shift", "char E shift", "keyup 45"}},
        {"shift+e", {"keydown 45 shift", "char E shift", "keyup 45"}},
        {"7", {"keydown 37", "char 7", "keyup 37"}},
        {"ctrl+a", {"keydown 41 ctrl", "keyup 41"}},
    };
    for (const Case& c : cases) {
        w.events->log.clear();
        Xdotool({"key", "--clearmodifiers", c.key});
        RunUntilClosed(w);
        EXPECT_EQ(Keys(), c.expected) << "xdotool key " << c.key;
    }
}

// NumLock as the server holds it: the key event's state says it, whichever
// modifier the keyboard map gave it.
TEST_F(InputTest, KeypadTypesDigitsWhileNumLockIsOn) {
    Display* d = desktop_.display();
    const unsigned numLock = XkbKeysymToModifiers(d, XK_Num_Lock);
    ASSERT_NE(numLock, 0u) << "the keyboard has no NumLock";
    // The lock is state of the server, not of this connection, so it would outlast a test that
    // fails. The destructor clears it on the return of a failed ASSERT as well as at the normal
    // end.
    struct Unlock {
        Display* d;
        unsigned mask;
        ~Unlock() {
            XkbLockModifiers(d, XkbUseCoreKbd, mask, 0);
            XSync(d, False);
        }
    } unlock{d, numLock};
    ASSERT_TRUE(XkbLockModifiers(d, XkbUseCoreKbd, numLock, numLock));
    XSync(d, False);
    struct Case {
        const char* key;
        std::vector<std::string> expected;
    };
    // Virtual keys 60 to 69 are the keypad digits, so KP_Right is 66 and KP_Up 68. With Shift held
    // KP_Up is the arrow, 26, and writes no character; once Shift is up NumLock counts again, so
    // the same key is released as 68.
    const Case cases[] = {
        {"KP_Right", {"keydown 66", "char 6", "keyup 66"}},
        {"KP_Insert", {"keydown 60", "char 0", "keyup 60"}},
        {"KP_Delete", {"keydown 6E", "char .", "keyup 6E"}},
        // xdotool lets go of Shift first: the release is the digit's, as on Windows.
        {"shift+KP_Up", {"keydown 26", "keyup 68"}},
        {"KP_Enter", {"keydown 0D", "keyup 0D"}},
    };
    for (const Case& c : cases) {
        w.events->log.clear();
        Xdotool({"key", c.key});
        RunUntilClosed(w);
        EXPECT_EQ(Keys(), c.expected) << "xdotool key " << c.key;
    }
}

// The keys the layer knows, by X's own keysyms: the shared table numbers
// them itself, without X's headers.
TEST(KeysymTest, XKeysymsReadAsWindowsVirtualKeys) {
    struct Case {
        KeySym keysym;
        int code;
        unsigned modifiers;
    };
    // Letters have one code in both cases, and a capital's keysym adds no Shift; ISO_Left_Tab does
    // bring it along, as X gives that keysym for Shift with Tab. Function keys count on from
    // VK_F1, F12 being VK_F1 + 11. Scroll_Lock is a key without a translation: code 0, no
    // modifiers.
    const Case cases[] = {
        {XK_BackSpace, VK_BACK, 0}, {XK_Tab, VK_TAB, 0}, {XK_ISO_Left_Tab, VK_TAB, ShiftKey},
        {XK_Return, VK_RETURN, 0}, {XK_KP_Enter, VK_RETURN, 0}, {XK_Escape, VK_ESCAPE, 0},
        {XK_space, VK_SPACE, 0}, {XK_KP_Space, VK_SPACE, 0}, {XK_Left, VK_LEFT, 0}, {XK_Up, VK_UP, 0},
        {XK_Right, VK_RIGHT, 0}, {XK_Down, VK_DOWN, 0}, {XK_KP_Left, VK_LEFT, 0}, {XK_KP_Up, VK_UP, 0},
        {XK_KP_Right, VK_RIGHT, 0}, {XK_KP_Down, VK_DOWN, 0}, {XK_Prior, VK_PRIOR, 0}, {XK_Next, VK_NEXT, 0},
        {XK_End, VK_END, 0}, {XK_Home, VK_HOME, 0}, {XK_KP_Prior, VK_PRIOR, 0}, {XK_KP_Next, VK_NEXT, 0},
        {XK_KP_End, VK_END, 0}, {XK_KP_Home, VK_HOME, 0}, {XK_Insert, VK_INSERT, 0}, {XK_Delete, VK_DELETE, 0},
        {XK_KP_Insert, VK_INSERT, 0}, {XK_KP_Delete, VK_DELETE, 0}, {XK_Shift_L, VK_SHIFT, 0},
        {XK_Shift_R, VK_SHIFT, 0}, {XK_Control_L, VK_CONTROL, 0}, {XK_Control_R, VK_CONTROL, 0},
        {XK_Alt_L, VK_MENU, 0}, {XK_Alt_R, VK_MENU, 0}, {XK_Pause, VK_PAUSE, 0}, {XK_Caps_Lock, VK_CAPITAL, 0},
        {XK_Menu, VK_APPS, 0}, {XK_a, 'A', 0}, {XK_z, 'Z', 0}, {XK_A, 'A', 0}, {XK_Z, 'Z', 0}, {XK_0, '0', 0},
        {XK_9, '9', 0}, {XK_F1, VK_F1, 0}, {XK_F12, VK_F1 + 11, 0}, {XK_F24, VK_F1 + 23, 0},
        {XK_Scroll_Lock, 0, 0},
    };
    for (const Case& c : cases) {
        const linux_desktop::VirtualKey key = linux_desktop::TranslateKey(linux_desktop::Keysym(c.keysym), 0, false);
        EXPECT_EQ(key.code, c.code) << XKeysymToString(c.keysym);
        EXPECT_EQ(key.modifiers, c.modifiers) << XKeysymToString(c.keysym);
    }
}

// With NumLock on the keypad's keys are its digits and decimal point; Shift
// takes NumLock back for the key and is not reported with it, as on Windows.
TEST(KeysymTest, KeypadKeysAreDigitsWhileNumLockIsOn) {
    struct Case {
        KeySym keysym;
        unsigned held;
        int code;
        unsigned modifiers;
    };
    // Shift is taken out for the keypad's digit and decimal keys: KP_Up with Shift and Ctrl
    // becomes the arrow with Ctrl alone, but the ordinary Right keeps its Shift. Alt leaves the
    // digit as it is and is reported with it.
    const Case cases[] = {
        {XK_KP_Insert, 0, VK_NUMPAD0, 0},      {XK_KP_End, 0, VK_NUMPAD0 + 1, 0},
        {XK_KP_Down, 0, VK_NUMPAD0 + 2, 0},    {XK_KP_Next, 0, VK_NUMPAD0 + 3, 0},
        {XK_KP_Left, 0, VK_NUMPAD0 + 4, 0},    {XK_KP_Begin, 0, VK_NUMPAD0 + 5, 0},
        {XK_KP_Right, 0, VK_NUMPAD0 + 6, 0},   {XK_KP_Home, 0, VK_NUMPAD0 + 7, 0},
        {XK_KP_Up, 0, VK_NUMPAD0 + 8, 0},      {XK_KP_Prior, 0, VK_NUMPAD0 + 9, 0},
        {XK_KP_Delete, 0, VK_DECIMAL, 0},      {XK_KP_Right, AltKey, VK_NUMPAD0 + 6, AltKey},
        {XK_KP_Right, ShiftKey, VK_RIGHT, 0},  {XK_KP_Up, ShiftKey | CtrlKey, VK_UP, CtrlKey},
        {XK_KP_Delete, ShiftKey, VK_DELETE, 0}, {XK_KP_Enter, 0, VK_RETURN, 0},
        {XK_Right, 0, VK_RIGHT, 0},            {XK_Right, ShiftKey, VK_RIGHT, ShiftKey},
        {XK_Tab, ShiftKey, VK_TAB, ShiftKey},
    };
    for (const Case& c : cases) {
        const linux_desktop::VirtualKey key =
            linux_desktop::TranslateKey(linux_desktop::Keysym(c.keysym), c.held, true);
        EXPECT_EQ(key.code, c.code) << XKeysymToString(c.keysym) << " held " << c.held;
        EXPECT_EQ(key.modifiers, c.modifiers) << XKeysymToString(c.keysym) << " held " << c.held;
    }
}

// X sends repeats as further presses, by default with a release before each; Windows shows only
// the presses. The expected log is keydown, char, keydown, char and so on, with one keyup at the
// end.
TEST_F(InputTest, HeldKeyRepeatsAsPressesWithoutReleases) {
    Xdotool({"keydown", "space"});
    // The server repeats the key after its delay; the loop runs until it has, twice.
    auto presses = [&] { return std::count(w.events->log.begin(), w.events->log.end(), "keydown 20"); };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (presses() < 3 && std::chrono::steady_clock::now() < deadline) {
        RunUntilClosed(w);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Sent before the ASSERT below, so the key does not stay down on the server when the test
    // fails.
    Xdotool({"keyup", "space"});
    RunUntilClosed(w);
    const std::vector<std::string> keys = Keys();
    ASSERT_GE(presses(), 3) << "the key did not repeat";
    for (std::size_t i = 0; i + 1 < keys.size(); ++i)
        EXPECT_EQ(keys[i], i % 2 ? "char U+0020" : "keydown 20") << "at " << i;
    EXPECT_EQ(keys.back(), "keyup 20");
}

TEST_F(InputTest, SecondQuickLeftClickInPlaceIsADoubleClick) {
    Xdotool({"mousemove", std::to_string(x + 20), std::to_string(y + 30)});
    // Three clicks, 80 ms apart. The second pairs with the first and closes the pair, so the third
    // cannot pair with the second.
    Xdotool({"click", "--repeat", "3", "--delay", "80", "1"});
    RunUntilClosed(w);
    EXPECT_EQ(w.events->Lines("down"),
              (std::vector<std::string>{"down left 20,30", "down left 20,30 double", "down left 20,30"}))
        << "a third click starts a new pair";
    EXPECT_EQ(w.events->Lines("up").size(), 3u);
}

TEST_F(InputTest, ClicksApartInPlaceOrTimeAreSingle) {
    // Ten pixels apart, with hardly any time between: only the distance can keep these single.
    Xdotool({"mousemove", std::to_string(x + 20), std::to_string(y + 30), "click", "1", "mousemove",
             std::to_string(x + 30), std::to_string(y + 30), "click", "1"});
    RunUntilClosed(w);
    EXPECT_EQ(w.events->Lines("down"), (std::vector<std::string>{"down left 20,30", "down left 30,30"}));

    w.events->log.clear();
    // Twenty pixels from the last click, so this one cannot pair with it; then 700 ms pass, longer
    // than the 500 ms Windows allows by default.
    Xdotool({"mousemove", std::to_string(x + 50), std::to_string(y + 30), "click", "1"});
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    Xdotool({"click", "1"});
    RunUntilClosed(w);
    EXPECT_EQ(w.events->Lines("down"), (std::vector<std::string>{"down left 50,30", "down left 50,30"}));
}

TEST_F(InputTest, MiddleAndRightButtonsAreNotReportedLeavingTheWindowIs) {
    // Both buttons are clicked inside the window, then the pointer goes to 60,55 and on to 400,50,
    // which is outside the 200 pixels of its width and brings the leave.
    Xdotool({"mousemove", std::to_string(x + 40), std::to_string(y + 50), "click", "2", "click", "3",
             "mousemove", std::to_string(x + 60), std::to_string(y + 55), "mousemove",
             std::to_string(x + 400), std::to_string(y + 50)});
    RunUntilClosed(w);
    std::vector<std::string> mouse;
    for (const std::string& line : w.events->log)
        if (line != "close" && line.rfind("move", 0) != 0) mouse.push_back(line);
    EXPECT_EQ(mouse, std::vector<std::string>{"leave"});
    EXPECT_EQ(w.events->Lines("move").front(), "move 40,50");
    EXPECT_NE(std::find(w.events->log.begin(), w.events->log.end(), "move 60,55"), w.events->log.end());
}

// The pointer coming to be over the window, or ceasing to be, while it
// stands still: only the server's crossing reports tell.
struct Crossing {
    const char* name;
    // Done by the rest of the desktop once the window is shown under the
    // pointer, at the screen's centre.
    std::function<void(Desktop&, int centreX, int centreY)> action;
    std::vector<std::string> pointer;  // what the window hears of the pointer
};
// GoogleTest finds this by the argument's type and prints the name for a failing case instead of
// the bytes of the struct.
void PrintTo(const Crossing& c, std::ostream* out) { *out << c.name; }

// Built on X11Test and not on InputTest, whose SetUp shows a window and moves the pointer before
// the test can: here the pointer must be in place first.
class CrossingTest : public X11Test, public testing::WithParamInterface<Crossing> {};

TEST_P(CrossingTest, ReportsThePointerAsTheServerSeesIt) {
    Display* d = desktop_.display();
    const int centreX = DisplayWidth(d, DefaultScreen(d)) / 2, centreY = DisplayHeight(d, DefaultScreen(d)) / 2;
    Xdotool({"mousemove", std::to_string(centreX), std::to_string(centreY)});
    // Centred, so the still pointer is 100, 60 inside it.
    TestWindow w = MakeWindow("crossing", 200, 120);
    w.window->Show();
    GetParam().action(desktop_, centreX, centreY);
    XSync(d, False);
    RunUntilClosed(w);
    std::vector<std::string> pointer;
    for (const std::string& line : w.events->log)
        if (line.rfind("move", 0) == 0 || line == "leave") pointer.push_back(line);
    EXPECT_EQ(pointer, GetParam().pointer);
}

const std::string kEntered = "move 100,60";

INSTANTIATE_TEST_SUITE_P(
    Crossings, CrossingTest,
    testing::Values(
        Crossing{"ShownUnderIt", [](Desktop&, int, int) {}, {kEntered}},
        Crossing{"CoveredAndUncovered",
                 [](Desktop& desktop, int x, int y) {
                     ::Window cover = desktop.MakeWindow(x - 20, y - 20, 40, 40);
                     // The cover is 40 by 40 around the pointer; with it gone the window is under
                     // the pointer again, though nothing moved.
                     XDestroyWindow(desktop.display(), cover);
                 },
                 {kEntered, "leave", kEntered}},
        Crossing{"GrabbedElsewhereAndReleased",
                 [](Desktop& desktop, int, int) {
                     Display* d = desktop.display();
                     ::Window grabber = desktop.MakeWindow(0, 0, 10, 10);
                     // A grab by another client makes the server report a leave as if the pointer
                     // had jumped to the grabbing window, and the ungrab an enter. A failed ASSERT
                     // leaves only this lambda, not the test.
                     ASSERT_EQ(XGrabPointer(d, grabber, False, ButtonPressMask, GrabModeAsync, GrabModeAsync,
                                            None, None, CurrentTime),
                               GrabSuccess);
                     XUngrabPointer(d, CurrentTime);
                 },
                 {kEntered, "leave", kEntered}},
        Crossing{"JumpedAway",
                 [](Desktop& desktop, int, int) {
                     Display* d = desktop.display();
                     XWarpPointer(d, None, DefaultRootWindow(d), 0, 0, 0, 0, 3, 3);
                 },
                 {kEntered, "leave"}},
        Crossing{"MovedAwayThroughXTest",
                 [](Desktop&, int x, int y) {
                     Xdotool({"mousemove", std::to_string(x + 300), std::to_string(y)});
                 },
                 {kEntered, "leave"}}),
    [](const auto& info) { return std::string(info.param.name); });

class ActivationTest : public InputTest {
protected:
    std::vector<std::string> Activations() const {
        std::vector<std::string> out;
        for (const std::string& line : w.events->log)
            if (line == "active" || line == "inactive") out.push_back(line);
        return out;
    }
    // A window of the rest of the desktop, clear of ours.
    ::Window Elsewhere() { return desktop_.MakeWindow(700, 600, 50, 50); }
    void Focus(::Window window) {
        // X refuses the focus to a window that is not viewable, so the window must be mapped
        // already. The XSync after it makes sure the server has handled the request before the
        // caller goes on.
        XSetInputFocus(desktop_.display(), window, RevertToParent, CurrentTime);
        XSync(desktop_.display(), False);
    }
};

// SetUp cleared the log, so the state is asked for and not the line.
TEST_F(ActivationTest, ShownWindowIsActive) { EXPECT_TRUE(w.events->active); }

TEST_F(ActivationTest, FocusElsewhereAndBackReportsOnceEach) {
    Focus(Elsewhere());
    RunUntilClosed(w);
    EXPECT_EQ(Activations(), std::vector<std::string>{"inactive"});
    EXPECT_FALSE(w.events->active);

    Focus(w.xid());
    RunUntilClosed(w);
    EXPECT_EQ(Activations(), (std::vector<std::string>{"inactive", "active"}));
    EXPECT_TRUE(w.events->active);
}

TEST_F(ActivationTest, FocusThatComesStraightBackIsNoChange) {
    // Both moves are done before the window's loop runs, so it finds the loss and the return
    // together and must report neither.
    Focus(Elsewhere());
    Focus(w.xid());
    RunUntilClosed(w);
    EXPECT_TRUE(Activations().empty());
    EXPECT_TRUE(w.events->active);
}

// A keyboard grab sends the window a focus-out event and the ungrab a focus-in, marked as due to
// the grab. The loop runs once during the grab and once after it, so the two cannot merely cancel
// out as in the test above.
TEST_F(ActivationTest, KeyboardGrabsAreNoChange) {
    Display* d = desktop_.display();
    ASSERT_EQ(XGrabKeyboard(d, Elsewhere(), False, GrabModeAsync, GrabModeAsync, CurrentTime), GrabSuccess);
    XSync(d, False);
    RunUntilClosed(w);
    XUngrabKeyboard(d, CurrentTime);
    XSync(d, False);
    RunUntilClosed(w);
    EXPECT_TRUE(Activations().empty());
    EXPECT_TRUE(w.events->active);
}

TEST_F(ActivationTest, ActivateTakesTheFocusBack) {
    Focus(Elsewhere());
    RunUntilClosed(w);
    w.x11().Activate();
    // The focus is asked for and may arrive later, so the test waits for the server to show it
    // before it reads the events.
    desktop_.WaitForFocus(w.xid());
    RunUntilClosed(w);
    EXPECT_EQ(Activations(), (std::vector<std::string>{"inactive", "active"}));
}

}  // namespace
}  // namespace x11test
