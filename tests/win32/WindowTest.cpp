// The Win32 window: how it is made and shown, how it paints, and how its
// messages reach WindowEvents.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "RecordingEvents.h"
#include "ShowState.h"
#include "TestSupport.h"
#include "Window.h"

namespace {

// Drives a real window made through plat::Platform and checks both sides of it: the state Windows
// reports for its handle, and the log and paint rectangles a RecordingEvents object gathers. The
// fixture makes the window without showing it, so a test that needs it on screen calls ShowPainted
// first. Messages are either sent, and handled before the next statement, or left in the queue
// until PumpMessages dispatches them. A table of messages reuses the fixture with the window
// already active. The startup cases instead run a helper program and read the state of its window
// from its exit code.
constexpr COLORREF kBackground = RGB(0, 128, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

class WindowTest : public ::testing::Test {
protected:
    // The tests below repeat 492 and 473 as literals and derive centred and scaled positions from
    // them, so a change of size here must be carried through them.
    WindowTest() {
        plat::WindowParams params;
        params.title = "Velmora 5";
        params.clientWidth = 492;
        params.clientHeight = 473;
        params.background = kBackground;
        window_ = platform_->CreateWindow(params, events_);
    }

    // The cast holds because platform_ is the Win32 platform. The result is null once Hide has
    // destroyed the window, so a test that needs the old handle must copy it before.
    HWND Hwnd() const { return static_cast<win32::Win32Window&>(*window_).Handle(); }

    // Client coordinates. The temporary WindowDc lives until the full expression ends, so the
    // context is still held while GetPixel reads from it and is released right after.
    COLORREF WindowPixel(int x, int y) const { return GetPixel(testsupport::WindowDc(Hwnd()).get(), x, y); }

    // The queue is emptied before the record is cleared; the other way round, events still queued
    // from showing would turn up in the test's own log.
    void ShowPainted() {
        window_->Show();
        testsupport::PumpMessages();
        events_.Clear();
    }

    // Members are destroyed in reverse order: the window goes first, while the events object it
    // reports to and the platform that made it still exist.
    std::unique_ptr<plat::Platform> platform_ = plat::CreateWin32Platform();
    testsupport::RecordingEvents events_;
    std::unique_ptr<plat::Window> window_;
};

TEST_F(WindowTest, IsABorderlessPopupOfTheClientSizeCentredInTheWorkArea) {
    const HWND hwnd = Hwnd();
    ASSERT_TRUE(IsWindow(hwnd));
    const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    EXPECT_TRUE(style & WS_POPUP);
    EXPECT_FALSE(style & (WS_CAPTION | WS_THICKFRAME | WS_BORDER));
    // Windows sends double-click messages only to windows whose class has this style.
    EXPECT_TRUE(GetClassLongW(hwnd, GCL_STYLE) & CS_DBLCLKS);

    RECT client{}, frame{}, work{};
    GetClientRect(hwnd, &client);
    GetWindowRect(hwnd, &frame);
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_EQ(client.right, 492);
    EXPECT_EQ(client.bottom, 473);
    // Integer division drops an odd pixel: in a work area 1040 high starting at 0, the top is
    // (1040 - 473) / 2 = 283.
    EXPECT_EQ(frame.left, work.left + (work.right - work.left - 492) / 2);
    EXPECT_EQ(frame.top, work.top + (work.bottom - work.top - 473) / 2);

    char title[64] = {};
    GetWindowTextA(hwnd, title, sizeof title);
    EXPECT_STREQ(title, "Velmora 5");
}

TEST_F(WindowTest, AMoveToAnotherDensityTakesTheOwnersSizeCentredWhereWindowsSuggests) {
    ShowPainted();
    // Width and height come in by reference as the unscaled size, and what the handler leaves in
    // them becomes the client size. At 144 ppi, one and a half times the usual 96, 492 becomes 738
    // and 473 becomes 709.5, rounded up to 710.
    events_.onDensity = [](int ppi, int& width, int& height) {
        width = plat::ScaledLength(width, ppi);
        height = plat::ScaledLength(height, ppi);
    };
    // Windows suggests a place on the new monitor, its size by its own rounding.
    RECT suggested{100, 50, 840, 762};
    SendMessageW(Hwnd(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    // The line shows the size as it was passed in, before the handler scaled it.
    EXPECT_EQ(events_.Lines("density"), std::vector<std::string>{"density 144 492x473"});
    RECT client{}, frame{};
    GetClientRect(Hwnd(), &client);
    GetWindowRect(Hwnd(), &frame);
    EXPECT_EQ(client.right, 738);
    EXPECT_EQ(client.bottom, 710);
    // The suggested rectangle is 740 by 712, two pixels more each way than the owner's 738 by 710,
    // so centring moves the corner by one: 100 + 1 and 50 + 1.
    EXPECT_EQ(frame.left, 101);
    EXPECT_EQ(frame.top, 51);
    testsupport::PumpMessages();
    ASSERT_FALSE(events_.paints.empty());
    EXPECT_EQ(events_.paints.back(), (plat::Rect{0, 0, 738, 710})) << "the whole window repaints";
}

TEST_F(WindowTest, ClassCarriesTheProgramIconBigAndSmall) {
    EXPECT_NE(GetClassLongPtrW(Hwnd(), GCLP_HICON), 0u);
    EXPECT_NE(GetClassLongPtrW(Hwnd(), GCLP_HICONSM), 0u);
}

TEST_F(WindowTest, ShowPaintsEverythingBeforeReturning) {
    window_->Show();
    EXPECT_TRUE(IsWindowVisible(Hwnd()));
    EXPECT_FALSE(IsIconic(Hwnd()));
    EXPECT_FALSE(IsZoomed(Hwnd()));
    // No messages are pumped before this check, so the paint must have happened inside Show
    // itself.
    EXPECT_EQ(events_.paints, (std::vector<plat::Rect>{{0, 0, 492, 473}}));
    // Nothing painted yet shows the window's background.
    EXPECT_EQ(WindowPixel(200, 200), kBackground);
}

TEST_F(WindowTest, UpdatePaintsOnlyTheDirtyPartBeforeReturning) {
    ShowPainted();
    // Fills the whole client area on purpose: only clipping to the dirty part can keep the pixels
    // outside it in the background colour.
    events_.onPaint = [](plat::DeviceContext& dc, const plat::Rect&) { dc.FillRect({0, 0, 492, 473}, kRed); };
    window_->Update({10, 10, 30, 20});
    EXPECT_EQ(events_.paints, (std::vector<plat::Rect>{{10, 10, 30, 20}}));
    EXPECT_TRUE(events_.log.empty());
    // Right and bottom edges are exclusive: for {10, 10, 30, 20} the last painted pixel is 29,19,
    // while column 30 and row 20 stay untouched.
    EXPECT_EQ(WindowPixel(10, 10), kRed);
    EXPECT_EQ(WindowPixel(29, 19), kRed);
    EXPECT_EQ(WindowPixel(30, 15), kBackground);
    EXPECT_EQ(WindowPixel(15, 20), kBackground);
}

TEST_F(WindowTest, InvalidatePaintsOnceTheLoopIsIdle) {
    ShowPainted();
    window_->Invalidate({5, 6, 7, 8});
    window_->Invalidate({20, 6, 21, 8});
    EXPECT_TRUE(events_.paints.empty());
    testsupport::PumpMessages();
    // Both requests merge into one paint of their bounding rectangle, which also covers the gap
    // between x = 7 and x = 20.
    EXPECT_EQ(events_.paints, (std::vector<plat::Rect>{{5, 6, 21, 8}}));
    EXPECT_TRUE(events_.log.empty());
}

TEST_F(WindowTest, EveryPaintStartsFromAFreshContext) {
    ShowPainted();
    // Leaves an origin and a clip behind for the next paint to trip over. The fill lands at 50 to
    // 55 in the window, so 52,52 turning blue proves that both took effect.
    events_.onPaint = [](plat::DeviceContext& dc, const plat::Rect&) {
        dc.SetOrigin(50, 50);
        dc.SetClip({50, 50, 60, 60});
        dc.FillRect({0, 0, 5, 5}, kBlue);
    };
    window_->Update({0, 0, 100, 100});
    ASSERT_EQ(WindowPixel(52, 52), kBlue);
    events_.onPaint = [](plat::DeviceContext& dc, const plat::Rect&) { dc.FillRect({0, 0, 5, 5}, kRed); };
    window_->Update({0, 0, 10, 10});
    // With the old origin or clip still in force, the red fill would miss this pixel.
    EXPECT_EQ(WindowPixel(2, 2), kRed);
}

TEST_F(WindowTest, HideDestroysTheWindowWithoutAWord) {
    ShowPainted();
    // Active, so that going away has something to tell.
    SetForegroundWindow(Hwnd());
    SetActiveWindow(Hwnd());
    testsupport::PumpMessages();
    events_.Clear();
    const HWND hwnd = Hwnd();
    window_->Hide();
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(Hwnd(), nullptr);
    // Calls after Hide must do nothing: there is no window left to paint, and the log must stay
    // empty.
    window_->Invalidate({0, 0, 10, 10});
    window_->Update({0, 0, 10, 10});
    testsupport::PumpMessages();
    EXPECT_EQ(events_.log, std::vector<std::string>{});
    EXPECT_TRUE(events_.paints.empty());
}

TEST_F(WindowTest, CaptureFollowsTheRequest) {
    window_->CaptureMouse(true);
    EXPECT_EQ(GetCapture(), Hwnd());
    window_->CaptureMouse(false);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(events_.log, std::vector<std::string>{}) << "our own release is no loss";
}

// Another window taking the capture, or the system ending it, cancels the
// press: reported once, and not again until the window captures anew.
TEST_F(WindowTest, CaptureTakenAwayIsReportedOnce) {
    ShowPainted();
    const HWND other = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(other);
    window_->CaptureMouse(true);
    // Windows tells the losing window by a sent message, not a queued one, so the log can be
    // checked without pumping.
    SetCapture(other);
    EXPECT_EQ(events_.log, std::vector<std::string>{"capture lost"});
    ReleaseCapture();
    window_->CaptureMouse(false);
    EXPECT_EQ(events_.log, std::vector<std::string>{"capture lost"});

    events_.log.clear();
    window_->CaptureMouse(true);
    // Called directly and not through CaptureMouse, so the window counts it as a loss, unlike its
    // own release in CaptureFollowsTheRequest.
    ReleaseCapture();
    EXPECT_EQ(events_.log, std::vector<std::string>{"capture lost"});
    DestroyWindow(other);
}

TEST_F(WindowTest, PointerLeavingIsReportedEveryTime) {
    ShowPainted();
    RECT frame{};
    GetWindowRect(Hwnd(), &frame);
    // Windows stops tracking the pointer once it has reported a leave, so the second round passes
    // only if tracking is asked for again.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        events_.Clear();
        SetCursorPos(frame.left + 100, frame.top + 100);
        // Stopping here on failure also keeps front() and back() below from reading an empty log.
        ASSERT_TRUE(testsupport::PumpUntil([&] { return !events_.log.empty(); }));
        EXPECT_EQ(events_.log.front(), "move 100,100");
        SetCursorPos(frame.left - 50, frame.top - 50);
        EXPECT_TRUE(testsupport::PumpUntil([&] { return events_.log.back() == "leave"; }));
    }
}

TEST_F(WindowTest, AltF4AsksToCloseAndTheWindowStays) {
    testsupport::HeldKeys alt({VK_MENU});
    SendMessageW(Hwnd(), WM_SYSKEYDOWN, VK_F4, 0x20000001);
    // The default handling of Alt+F4 leads to the close request through a queued message, so the
    // log is complete only after pumping.
    testsupport::PumpMessages();
    EXPECT_EQ(events_.log, (std::vector<std::string>{"keydown 73 alt", "close"}));
    EXPECT_TRUE(IsWindow(Hwnd()));
}

TEST_F(WindowTest, RunDispatchesUntilQuitAndReturnsItsCode) {
    events_.onClose = [&] { platform_->Quit(3); };
    // Posted, not sent, so that it waits in the queue for Run to dispatch it.
    PostMessageW(Hwnd(), WM_CLOSE, 0, 0);
    EXPECT_EQ(platform_->Run(), 3);
    EXPECT_EQ(events_.log, (std::vector<std::string>{"close"}));
}

struct Sent {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// One row of the table: the messages are sent in order with keysHeld down, and expected is the log
// of them all together.
struct MessageCase {
    const char* name;
    std::vector<int> keysHeld;
    std::vector<Sent> messages;
    std::vector<std::string> expected;
    LRESULT result;  // of the last message
};

// Names the case in test listings, instead of a dump of its bytes.
void PrintTo(const MessageCase& c, std::ostream* out) { *out << c.name; }

class WindowMessageTest : public WindowTest, public ::testing::WithParamInterface<MessageCase> {
protected:
    // Already active: activation messages then only report, they do not move focus.
    void SetUp() override {
        ShowPainted();
        SetActiveWindow(Hwnd());
        testsupport::PumpMessages();
        events_.Clear();
    }
};

TEST_P(WindowMessageTest, ReachTheEventsAs) {
    // SendMessageW to a window of the same thread calls its procedure directly, so the key state
    // set here is what the handlers see.
    testsupport::HeldKeys held(GetParam().keysHeld);
    LRESULT result = -1;
    for (const Sent& m : GetParam().messages) result = SendMessageW(Hwnd(), m.message, m.wParam, m.lParam);
    EXPECT_EQ(events_.log, GetParam().expected);
    EXPECT_EQ(result, GetParam().result);
    EXPECT_TRUE(IsWindow(Hwnd()));
}

// The WORD casts keep negative coordinates in their 16 bits: -3 travels as 0xFFFD, and the window
// must read it back as signed.
LPARAM At(int x, int y) { return MAKELPARAM(WORD(x), WORD(y)); }

// In the key messages' lParam, bit 29 says Alt is down, and bits 30 and 31 mark a release.
// SysCharIsAnAltChar holds no key, so its "alt" must come from that bit. The surrogates 0xD83D and
// 0xDE00 give one event: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. ActivatedMinimized sets the
// high word of wParam, which must not hide the activation in the low word. The result 1 for
// WM_ERASEBKGND tells Windows that no erasing is left to do.
INSTANTIATE_TEST_SUITE_P(
    Messages, WindowMessageTest,
    ::testing::Values(
        MessageCase{"MouseMove", {}, {{WM_MOUSEMOVE, 0, At(5, 7)}}, {"move 5,7"}, 0},
        MessageCase{"CapturedMoveOutside", {}, {{WM_MOUSEMOVE, MK_LBUTTON, At(-3, -4)}}, {"move -3,-4"}, 0},
        MessageCase{"LeftDown", {}, {{WM_LBUTTONDOWN, MK_LBUTTON, At(5, 7)}}, {"down left 5,7"}, 0},
        MessageCase{"LeftDoubleClick", {}, {{WM_LBUTTONDBLCLK, MK_LBUTTON, At(5, 7)}}, {"down left 5,7 double"}, 0},
        MessageCase{"LeftUp", {}, {{WM_LBUTTONUP, 0, At(500, 7)}}, {"up left 500,7"}, 0},
        MessageCase{"RightDownIsNotReported", {}, {{WM_RBUTTONDOWN, MK_RBUTTON, At(1, 2)}}, {}, 0},
        MessageCase{"MiddleUpIsNotReported", {}, {{WM_MBUTTONUP, 0, At(1, 2)}}, {}, 0},
        MessageCase{"MouseLeave", {}, {{WM_MOUSELEAVE, 0, 0}}, {"leave"}, 0},
        MessageCase{"ShiftTab", {VK_SHIFT}, {{WM_KEYDOWN, VK_TAB, 1}}, {"keydown 09 shift"}, 0},
        MessageCase{"CtrlReturnUp", {VK_CONTROL}, {{WM_KEYUP, VK_RETURN, LPARAM(0xC0000001)}}, {"keyup 0D ctrl"}, 0},
        MessageCase{"AltN", {VK_MENU}, {{WM_SYSKEYDOWN, 'N', 0x20000001}}, {"keydown 4E alt"}, 0},
        MessageCase{"AltReleased", {}, {{WM_SYSKEYUP, VK_MENU, LPARAM(0xC0000001)}}, {"keyup 12"}, 0},
        MessageCase{"F10Released", {}, {{WM_SYSKEYUP, VK_F10, LPARAM(0xC0000001)}}, {"keyup 79"}, 0},
        MessageCase{"Char", {}, {{WM_CHAR, 'a', 1}}, {"char a"}, 0},
        MessageCase{"ShiftedChar", {VK_SHIFT}, {{WM_CHAR, 'A', 1}}, {"char A shift"}, 0},
        MessageCase{"NonAsciiChar", {}, {{WM_CHAR, 0x0219, 1}}, {"char U+0219"}, 0},
        MessageCase{"CharBeyondUtf16Unit", {}, {{WM_CHAR, 0xD83D, 1}, {WM_CHAR, 0xDE00, 1}}, {"char U+1F600"}, 0},
        MessageCase{"SysCharIsAnAltChar", {}, {{WM_SYSCHAR, 'n', 0x20000001}}, {"char n alt"}, 0},
        MessageCase{"AltSpaceOpensNoMenu", {VK_MENU}, {{WM_SYSCHAR, ' ', 0x20000001}}, {"char U+0020 alt"}, 0},
        MessageCase{"Activated", {}, {{WM_ACTIVATE, WA_ACTIVE, 0}}, {"active"}, 0},
        MessageCase{"ActivatedByClick", {}, {{WM_ACTIVATE, WA_CLICKACTIVE, 0}}, {"active"}, 0},
        MessageCase{"ActivatedMinimized", {}, {{WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 1), 0}}, {"active"}, 0},
        MessageCase{"Deactivated", {}, {{WM_ACTIVATE, WA_INACTIVE, 0}}, {"inactive"}, 0},
        MessageCase{"CloseIsOnlyARequest", {}, {{WM_CLOSE, 0, 0}}, {"close"}, 0},
        MessageCase{"BackgroundIsNeverErased", {}, {{WM_ERASEBKGND, 0, 0}}, {}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// showWindow counts only when useShowWindow is true; otherwise the startup information carries no
// wish at all.
struct ShowCase {
    const char* name;
    bool useShowWindow;
    WORD showWindow;
    unsigned expected;  // showstate bits, active left out
};

void PrintTo(const ShowCase& c, std::ostream* out) { *out << c.name; }

class StartupShowTest : public ::testing::TestWithParam<ShowCase> {};

// The program's own first window follows what its starter asked for.
TEST_P(StartupShowTest, Probe) {
    const std::string probe = testsupport::ProgramFolder() + "show_probe.exe";
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    if (GetParam().useShowWindow) {
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = GetParam().showWindow;
    }
    PROCESS_INFORMATION process{};
    // Quoted so that a folder with spaces stays one argument, and kept in a string because
    // CreateProcessA takes a writable pointer.
    std::string commandLine = "\"" + probe + "\"";
    ASSERT_TRUE(CreateProcessA(probe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &process));
    // Owned from here on, so both handles are closed even when an assertion below returns early.
    testsupport::Handle thread(process.hThread), child(process.hProcess);
    // The exit code is the window's state only once the program has ended; before that, Windows
    // reports it as still active.
    ASSERT_EQ(WaitForSingleObject(child.get(), 60000), WAIT_OBJECT_0);
    DWORD state = 0;
    GetExitCodeProcess(child.get(), &state);
    // The active bit is masked out here and checked only for a minimized start, where it must be
    // clear.
    EXPECT_EQ(state & ~showstate::active, GetParam().expected);
    if (GetParam().expected & showstate::minimized) {
        EXPECT_FALSE(state & showstate::active);
    }
}

// A request to start hidden is the one not followed: the window comes up just as for Normal or
// NotAsked.
INSTANTIATE_TEST_SUITE_P(
    Modes, StartupShowTest,
    ::testing::Values(ShowCase{"NotAsked", false, 0, showstate::visible},
                      ShowCase{"Normal", true, SW_SHOWNORMAL, showstate::visible},
                      ShowCase{"Maximized", true, SW_SHOWMAXIMIZED, showstate::visible | showstate::maximized},
                      ShowCase{"MinimizedInactive", true, SW_SHOWMINNOACTIVE,
                               showstate::visible | showstate::minimized},
                      ShowCase{"HiddenIsShownNormally", true, SW_HIDE, showstate::visible}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
