// The Windows launcher end to end under Wine: its window, the keys, starting
// the installer and the message box of a missing file.
#include "KeySteps.h"
#include "SpaceKeys.h"
#include "WineLauncher.h"

#include <sstream>

namespace wine {
namespace {

using WindowTest = WineLauncherTest;

TEST_F(WindowTest, IsCentredOnTheScreenWithoutAFrame) {
    ASSERT_TRUE(Start());
    const Box centred{(screen_.width() - kWindowWidth) / 2, (screen_.height() - kWindowHeight) / 2, kWindowWidth,
                      kWindowHeight};
    EXPECT_EQ(client(), centred);
    EXPECT_EQ(screen_.OuterGeometry(window()), centred) << "something frames the window";

    // No border or caption inside either: the picture reaches every edge.
    const Grab grab = screen_.Read(client());
    int framed = 0;
    std::ostringstream first;
    for (int y = 0; y < kWindowHeight; ++y) {
        for (int x = 0; x < kWindowWidth; ++x) {
            const bool edge = x < 2 || y < 2 || x >= kWindowWidth - 2 || y >= kWindowHeight - 2;
            const Rgb seen = grab.At(client().x + x, client().y + y);
            if (!edge || Near(seen, SplashAt(x, y), 8)) continue;
            if (++framed <= 5) first << " (" << x << "," << y << ") " << seen << " for " << SplashAt(x, y);
        }
    }
    EXPECT_EQ(framed, 0) << "edge pixels that are not the picture:" << first.str();
}

// Every character after the first in lower case, whatever its script, as
// CharLowerW has it.
class TitleTest : public WineLauncherTest, public testing::WithParamInterface<ProgramName> {};

TEST_P(TitleTest, LowersEveryLetterAfterTheFirst) {
    const fs::path program = medium_ / fs::u8path(GetParam().file);
    fs::rename(LauncherProgram(), program);
    ASSERT_TRUE(Start(program.string()));
    EXPECT_EQ(screen_.NetTitle(window()), GetParam().title);
}

INSTANTIATE_TEST_SUITE_P(Names, TitleTest,
                         testing::Values(ProgramName{"CommaBelow", u8"AȘA.EXE", u8"Așa"},
                                         ProgramName{"Circumflex", u8"ÎNCEPUT.EXE", u8"Început"},
                                         ProgramName{"Umlauts", u8"ÄÖÜ.exe", u8"Äöü"}),
                         [](const auto& info) { return std::string(info.param.test); });

class KeyFocusTest : public WineLauncherTest, public testing::WithParamInterface<KeySteps> {};

TEST_P(KeyFocusTest, MovesTheFocusRound) {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(ShowsFocusOn(Focus::B1));
    ASSERT_TRUE(FocusFollows(
        GetParam(), [this](const char* key) { Keys({key}); }, [this](Focus focus) { return ShowsFocusOn(focus); }));
    EXPECT_TRUE(StillRunning());
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyFocusTest, testing::ValuesIn(kKeySteps), KeyStepsName);

class NumLockTest : public WineLauncherTest, public testing::WithParamInterface<LockedKeys> {
protected:
    void TearDown() override {
        screen_.SetNumLock(false);
        WineLauncherTest::TearDown();
    }
};

TEST_P(NumLockTest, MovesTheFocusOnlyByTheKeysThatNameAMove) {
    ASSERT_TRUE(screen_.SetNumLock(GetParam().numLock));
    ASSERT_TRUE(Start());
    Keys(GetParam().keys);
    EXPECT_TRUE(ShowsFocusOn(GetParam().after));
    EXPECT_TRUE(StillRunning());
}

INSTANTIATE_TEST_SUITE_P(Keys, NumLockTest, testing::ValuesIn(kNumLockKeys),
                         [](const auto& info) { return std::string(info.param.name); });

struct Keystrokes {
    const char* name;
    std::vector<std::string> keys;
};
void PrintTo(const Keystrokes& k, std::ostream* out) { *out << k.name; }

class ClosingKeyTest : public WineLauncherTest, public testing::WithParamInterface<Keystrokes> {};

TEST_P(ClosingKeyTest, EndsTheProgramWithExitCodeZero) {
    ASSERT_TRUE(Start());
    Keys(GetParam().keys);
    EXPECT_EQ(WaitForExit(), 0);
    EXPECT_FALSE(SetupStarted());
}

INSTANTIATE_TEST_SUITE_P(Keys, ClosingKeyTest,
                         testing::Values(Keystrokes{"Escape", {"Escape"}}, Keystrokes{"E", {"e"}},
                                         Keystrokes{"AltE", {"alt+e"}},
                                         Keystrokes{"EnterOnButton1", {"Left", "Return"}},
                                         Keystrokes{"AltF4", {"alt+F4"}}),
                         [](const auto& info) { return std::string(info.param.name); });

class InstallKeyTest : public WineLauncherTest, public testing::WithParamInterface<Keystrokes> {};

TEST_P(InstallKeyTest, StartsSetupInItsOwnFolder) {
    ASSERT_TRUE(Start());
    Keys(GetParam().keys);
    const auto setup = WaitForSetup();
    ASSERT_TRUE(setup) << "Setup.exe was not started";
    // Windows gives the working folder without its final backslash.
    EXPECT_EQ(setup->folder, WindowsPath(medium_ / "Velmora"));
    EXPECT_EQ(setup->program, WindowsPath(Installer()));
    EXPECT_EQ(setup->arguments, std::vector<std::string>{});
    EXPECT_TRUE(StillRunning());
    EXPECT_TRUE(MessageBoxGone());
}

INSTANTIATE_TEST_SUITE_P(Keys, InstallKeyTest,
                         testing::Values(Keystrokes{"Enter", {"Return"}}, Keystrokes{"I", {"i"}},
                                         Keystrokes{"AltI", {"alt+i"}}),
                         [](const auto& info) { return std::string(info.param.name); });

class SpaceKeyTest : public WineLauncherTest, public testing::WithParamInterface<testsupport::SpaceKey> {};

// With no installer, a press of B1 shows the missing file's box. Alt+Space
// is the window menu's key: it presses nothing, so that Esc then closes the
// launcher.
TEST_P(SpaceKeyTest, PressesTheFocusedButtonUnlessWithAlt) {
    fs::remove(Installer());
    ASSERT_TRUE(Start());
    Keys({GetParam().xdotool});
    if (GetParam().presses) {
        const std::optional<WindowId> box = WaitForMessageBox();
        ASSERT_TRUE(box) << "B1 was not pressed";
        // Wine may show the box before it takes the keys: an Enter before
        // that would press B1 again.
        ASSERT_TRUE(HasKeyboardFocus(*box));
        Keys({"Return"});
        ASSERT_TRUE(MessageBoxGone());
        ASSERT_TRUE(HasKeyboardFocus(window())) << "the keys no longer reach the window";
    }
    Keys({"Escape"});
    EXPECT_EQ(WaitForExit(), 0) << "something holds the launcher: the box of a press?";
    EXPECT_FALSE(SetupStarted());
}

INSTANTIATE_TEST_SUITE_P(Keys, SpaceKeyTest, testing::ValuesIn(testsupport::kSpaceKeys),
                         [](const auto& info) { return std::string(info.param.name); });

class MissingFileTest : public WineLauncherTest {
protected:
    // The message box the keys bring up, its caption checked, and closed
    // with `dismissal`.
    void ExpectMessageBox(const std::vector<std::string>& keys,
                          const std::vector<std::string>& dismissal = {"Return"}) {
        if (!keys.empty()) Keys(keys);
        const auto box = WaitForMessageBox();
        ASSERT_TRUE(box) << "no message box";
        EXPECT_EQ(screen_.NetTitle(*box), "Autorun");
        EXPECT_EQ(screen_.LegacyTitle(*box), "Autorun");
        EXPECT_TRUE(StillRunning());
        EXPECT_FALSE(SetupStarted());
        ASSERT_TRUE(HasKeyboardFocus(*box)) << "the message box does not take the keys";
        Keys(dismissal);
        EXPECT_TRUE(MessageBoxGone());
        EXPECT_TRUE(StillRunning());
        ASSERT_TRUE(HasKeyboardFocus(window())) << "the keys no longer reach the window";
    }
};

TEST_F(MissingFileTest, AMissingSetupIsReportedAndTheWindowStays) {
    fs::remove(Installer());
    ASSERT_TRUE(Start());
    ASSERT_NO_FATAL_FAILURE(ExpectMessageBox({"Return"}));
    EXPECT_TRUE(ShowsFocusOn(Focus::B1));
    Keys({"Escape"});
    EXPECT_EQ(WaitForExit(), 0);
}

TEST_F(MissingFileTest, AltF4ClosesTheBoxAndNotTheWindow) {
    fs::remove(Installer());
    ASSERT_TRUE(Start());
    ASSERT_NO_FATAL_FAILURE(ExpectMessageBox({"i"}, {"alt+F4"}));
    EXPECT_TRUE(ShowsFocusOn(Focus::B1));
    Keys({"Escape"});
    EXPECT_EQ(WaitForExit(), 0);
}

class HoverUnderABoxTest : public WineLauncherTest, public testing::WithParamInterface<HoverUnderABox> {};

// In a virtual desktop: there Wine follows the pointer across its windows
// itself, and a window disabled under a modal box no longer counts as the
// one the pointer is over.
TEST_P(HoverUnderABoxTest, TheButtonStaysGrownWhileThePointerRestsOnIt) {
    fs::remove(Installer());
    fs::remove(ReadMe());
    ASSERT_TRUE(StartInVirtualDesktop());
    const HoverUnderABox& h = GetParam();
    const Control& b = *h.hovered;
    // Until the key, B1 has the focus.
    const bool b1 = &b == &kB1;
    ASSERT_TRUE(PointerAt(b));
    ASSERT_TRUE(Eventually([&] {
        return bool(EdgesAt(screen_, client(), Grown(b), b1 ? kBlack : kHighlight, b1 ? kBlack : kDarkShadow));
    }, 10s)) << "the button does not grow";

    Keys({h.key});
    const std::optional<WindowId> box = WaitForMessageBox();
    ASSERT_TRUE(box) << "no message box";
    ASSERT_TRUE(HasKeyboardFocus(*box));
    EXPECT_TRUE(FocusShown(screen_, client(), h.focus, false, 10s));
    EXPECT_FALSE(Eventually([&] { return !EdgesAt(screen_, client(), Grown(b), h.leftTop, h.rightBottom); },
                            kHoverWatch))
        << "the button shrank while the box was up";

    Keys({"Return"});
    ASSERT_TRUE(MessageBoxGone());
    ASSERT_TRUE(ShowsFocusOn(h.focus));
    EXPECT_TRUE(EdgesAt(screen_, client(), Grown(b), h.leftTop, h.rightBottom)) << "once the box has gone";
    ASSERT_TRUE(PointerAt(60, 300));
    EXPECT_TRUE(Eventually([&] { return bool(EdgesAt(screen_, client(), b, h.leftTop, h.rightBottom)); }, 10s))
        << "the button does not shrink back";
}

INSTANTIATE_TEST_SUITE_P(Hovers, HoverUnderABoxTest, testing::ValuesIn(kHoversUnderABox),
                         [](const auto& info) { return std::string(info.param.name); });

// Activation regained by a click.
class ReactivationTest : public MissingFileTest, public testing::WithParamInterface<Reactivation> {};

TEST_P(ReactivationTest, AClickInTheWindowMakesItActiveAgain) {
    // Clicks on B1 and B2 report what is missing; the box goes with Enter.
    fs::remove(Installer());
    fs::remove(ReadMe());
    ASSERT_TRUE(Start());
    screen_.Activate(screen_.ShowOwnWindow({20, 20, 200, 100}));
    ASSERT_TRUE(FocusShown(screen_, client(), Focus::B1, false, 10s));

    const Control* c = GetParam().click;
    ASSERT_TRUE(c ? PointerAt(*c, {"click", "1"}) : PointerAt(60, 300, {"click", "1"}));
    if (c) {
        ASSERT_NO_FATAL_FAILURE(ExpectMessageBox({}));
    }
    EXPECT_TRUE(ShowsFocusOn(GetParam().focus)) << "the window did not become active";
    ASSERT_TRUE(HasKeyboardFocus(window())) << "the keys do not reach the window";
    Keys({"Tab"});
    EXPECT_TRUE(ShowsFocusOn(GetParam().afterTab));
}

INSTANTIATE_TEST_SUITE_P(Clicks, ReactivationTest, testing::ValuesIn(kReactivations),
                         [](const auto& info) { return std::string(info.param.name); });

// Informatii opens the read-me in the program registered for text files,
// the read-me's folder its working folder, once for each press.
TEST_F(WineLauncherTest, AltNAndNOpenTheReadMe) {
    const fs::path program = root_.path() / "viewer" / "Viewer.exe";
    fs::create_directory(program.parent_path());
    CopyProgram(Setting("AUTORUN_STANDIN_EXE"), program);
    TextViewer viewer(program);
    ASSERT_TRUE(viewer.registered());
    ASSERT_TRUE(Start());
    for (const char* key : {"alt+n", "n"}) {
        SCOPED_TRACE(key);
        ForgetStarts();
        Keys({key});
        const auto started = WaitForSetup();
        ASSERT_TRUE(started) << "the viewer was not started";
        EXPECT_EQ(started->folder, WindowsPath(medium_));
        EXPECT_EQ(started->program, WindowsPath(program));
        EXPECT_EQ(started->arguments, std::vector<std::string>{WindowsPath(ReadMe())});
        EXPECT_TRUE(StillRunning());
    }
    Keys({"Escape"});
    EXPECT_EQ(WaitForExit(), 0);
}

// A press dragged off the window and released out there ends there: the
// window does not go on holding B1, and the next click, on B2, is B2's.
TEST_F(MissingFileTest, APressReleasedOutsideLeavesTheNextClickToItsButton) {
    fs::remove(ReadMe());
    ASSERT_TRUE(Start());
    ASSERT_TRUE(PointerAt(kB1, {"mousedown", "1"}));
    ASSERT_TRUE(PointerAt(-40, -40, {"mouseup", "1"}));
    ASSERT_TRUE(PointerAt(kB2, {"click", "1"}));
    ASSERT_NO_FATAL_FAILURE(ExpectMessageBox({}));
    EXPECT_FALSE(SetupStarted());
    Keys({"Escape"});
    EXPECT_EQ(WaitForExit(), 0);
}

}  // namespace
}  // namespace wine
