// The Windows launcher from media whose names no ANSI code page holds, and
// from the root of a drive: it starts the installer, opens the read-me in
// the viewer registered for text files, and names the paths in its
// messages exactly.
#include <algorithm>

#include "WineLauncher.h"

namespace wine {
namespace {

struct Medium {
    const char* name;
    const char* folder;  // under the temporary folder; may hold a "/"
    bool driveRoot;
};
void PrintTo(const Medium& m, std::ostream* out) { *out << m.name; }

class MediumTest : public WineLauncherTest, public testing::WithParamInterface<Medium> {
protected:
    MediumTest() : WineLauncherTest(GetParam().folder, GetParam().driveRoot) {}
    void SetUp() override {
        ASSERT_TRUE(NeedsDesktopTool());
        WineLauncherTest::SetUp();
    }

    // The key brings up a message box with `text`, titled with the program's
    // name; Enter closes it and the keys come back to the window.
    void ExpectMessage(const std::string& key, const std::string& text) {
        Keys({key});
        const auto box = WaitForMessageBox();
        ASSERT_TRUE(box) << "no message box for " << text;
        // Now and then Wine's X driver leaves the focus where it was when a
        // box follows another one soon; the first box of a run always gets
        // it (the tests of LauncherTests.cpp hold to that). Given the focus,
        // the box takes the keys.
        if (!HasKeyboardFocus(*box, 5s)) RunToEnd({"xdotool", "windowfocus", std::to_string(*box)});
        ASSERT_TRUE(HasKeyboardFocus(*box)) << "the message box does not take the keys";
        std::vector<std::string> texts;
        Eventually([&] { return (texts = MessageBoxTexts()).size() >= 3; }, 20s);
        ASSERT_FALSE(texts.empty()) << "the message box could not be read";
        EXPECT_EQ(texts.front(), "Autorun");
        std::vector<std::string> inside(texts.begin() + 1, texts.end()), expected{"OK", text};
        std::sort(inside.begin(), inside.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(inside, expected);
        Keys({"Return"});
        ASSERT_TRUE(MessageBoxGone());
        ASSERT_TRUE(HasKeyboardFocus(window())) << "the keys no longer reach the window";
    }
};

TEST_P(MediumTest, InstallerReadMeAndBothMessages) {
    ASSERT_TRUE(Start());

    Keys({"i"});
    auto started = WaitForSetup();
    ASSERT_TRUE(started) << "Setup.exe was not started";
    EXPECT_EQ(started->folder, LauncherPath(medium_ / "Velmora"));
    EXPECT_EQ(started->program, LauncherPath(Installer()));
    EXPECT_EQ(started->arguments, std::vector<std::string>{});

    {
        fs::create_directory(root_.path() / "viewer");
        CopyProgram(Setting("AUTORUN_STANDIN_EXE"), root_.path() / "viewer" / "Viewer.exe");
        TextViewer viewer(root_.path() / "viewer" / "Viewer.exe");
        ASSERT_TRUE(viewer.registered());
        ForgetStarts();
        Keys({"n"});
        started = WaitForSetup();
        ASSERT_TRUE(started) << "the viewer was not started";
        // The read-me's own folder is the viewer's working folder; Windows
        // names it without a final backslash unless it is a drive's root.
        EXPECT_EQ(started->folder, LauncherPath(medium_));
        EXPECT_EQ(started->program, WindowsPath(viewer.program()));
        EXPECT_EQ(started->arguments, std::vector<std::string>{LauncherPath(ReadMe())});
    }
    ASSERT_TRUE(TextViewer::Unregister());
    ASSERT_NO_FATAL_FAILURE(ExpectMessage("n", "Can not open this file:" + LauncherPath(ReadMe())));

    fs::remove(ReadMe());
    ASSERT_NO_FATAL_FAILURE(ExpectMessage("n", "Missing file: " + LauncherPath(ReadMe())));
    fs::remove(Installer());
    ASSERT_NO_FATAL_FAILURE(ExpectMessage("i", "Missing file: " + LauncherPath(Installer())));

    Keys({"Escape"});
    EXPECT_EQ(WaitForExit(), 0);
}

// Romanian with the comma below (Ș, Ț) and the breve (ă), Chinese, a
// character beyond the 16-bit range, the launcher's usual test medium, and
// the root of a drive.
INSTANTIATE_TEST_SUITE_P(
    Names, MediumTest,
    testing::Values(Medium{"Romanian", u8"Descărcări Ștefan Țurcanu/Velmora kit", false},
                    Medium{"Chinese", u8"安装光盘 Velmora", false}, Medium{"Emoji", u8"Velmora 📀 kit", false},
                    Medium{"Punctuation", kMediumName, false},
                    Medium{"DriveRoot", u8"Ștefan 📀 安装", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wine
