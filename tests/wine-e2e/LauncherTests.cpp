// The Windows launcher end to end under Wine: its window, the keys, starting
// the installer and the message box of a missing file.
#include "KeySteps.h"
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

class KeyFocusTest : public WineLauncherTest, public testing::WithParamInterface<KeySteps> {};

TEST_P(KeyFocusTest, MovesTheFocusRound) {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(ShowsFocusOn(Focus::B1));
    ASSERT_TRUE(FocusFollows(
        GetParam(), [this](const char* key) { Keys({key}); }, [this](Focus focus) { return ShowsFocusOn(focus); }));
    EXPECT_TRUE(StillRunning());
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyFocusTest, testing::ValuesIn(kKeySteps), KeyStepsName);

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
                                         Keystrokes{"EnterOnButton1", {"Left", "Return"}}),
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

class MissingFileTest : public WineLauncherTest {
protected:
    // The message box the keys bring up, its caption checked.
    void ExpectMessageBox(const std::vector<std::string>& keys) {
        Keys(keys);
        const auto box = WaitForMessageBox();
        ASSERT_TRUE(box) << "no message box";
        EXPECT_EQ(screen_.NetTitle(*box), "Autorun");
        EXPECT_EQ(screen_.LegacyTitle(*box), "Autorun");
        EXPECT_TRUE(StillRunning());
        EXPECT_FALSE(SetupStarted());
        ASSERT_TRUE(HasKeyboardFocus(*box)) << "the message box does not take the keys";
        // Enter presses its OK button.
        Keys({"Return"});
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

// Informatii: the prefix may or may not have a viewer for text files, so the
// read-me is missing, and its message box shows that the key reached B2.
TEST_F(MissingFileTest, AltNAndNReachInformatii) {
    fs::remove(ReadMe());
    ASSERT_TRUE(Start());
    ASSERT_NO_FATAL_FAILURE(ExpectMessageBox({"alt+n"}));
    ASSERT_NO_FATAL_FAILURE(ExpectMessageBox({"n"}));
    Keys({"Escape"});
    EXPECT_EQ(WaitForExit(), 0);
}

}  // namespace
}  // namespace wine
