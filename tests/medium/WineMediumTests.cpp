// The Windows launcher from each image under Wine: the mounted medium is
// drive D:, and Autorun.exe starts as AutoPlay starts the open= line of
// autorun.inf, in the drive's root. The payload's installer is a real one,
// built by NSIS.
#include "Media.h"
#include "WineLauncher.h"

#include <algorithm>
#include <sstream>

namespace medium {
namespace {

using wine::Setting;
using wine::WindowsPath;

// The program autorun.inf's [autorun] section opens, as AutoPlay reads it:
// keys in any case, the path relative to the drive's root.
std::string OpenLine(const fs::path& inf) {
    std::istringstream lines(ReadText(inf));
    std::string line, section;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string lower = Lowered(line);
        if (!lower.empty() && lower[0] == '[') section = lower;
        else if (section == "[autorun]" && lower.rfind("open=", 0) == 0) return line.substr(5);
    }
    return "";
}

// Runs a Windows program of the prefix (reg) to its end.
bool RunInPrefix(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{Setting("AUTORUN_WINE_RUN"), "--prefix=" + Setting("AUTORUN_WINE_PREFIX")};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    Process process = Process::Start(argv, Environment({}));
    return process.started() && process.Wait(60s) == 0;
}

class WineMediumTest : public wine::WineLauncherTest, public testing::WithParamInterface<FileSystem> {
protected:
    virtual bool WithoutInstaller() const { return false; }

    // The prefix opens text files with a stand-in viewer, which writes the
    // same record as the stand-in installer.
    static void SetUpTestSuite() {
        static const TempFolder viewerFolder;
        viewer_ = viewerFolder.path() / "viewer.exe";
        CopyProgram(Setting("AUTORUN_STANDIN_EXE"), viewer_);
        const std::string command = "\"" + WindowsPath(viewer_) + "\" \"%1\"";
        registered_ = RunInPrefix({"reg", "add", "HKCR\\.txt", "/ve", "/d", "VelmoraMedium.ReadMe", "/f"}) &&
                      RunInPrefix({"reg", "add", "HKCR\\VelmoraMedium.ReadMe\\shell\\open\\command", "/ve", "/d",
                                   command, "/f"});
    }

    fs::path PrepareMedium() override {
        mounted_.emplace(GetParam(), ImageOf(Payload::Windows, GetParam()), WithoutInstaller());
        // Fatal, so that no test runs without its medium.
        if (!registered_) [] { FAIL() << "the stand-in viewer is not registered"; }();
        if (mounted_->root().empty()) [&] { FAIL() << mounted_->error(); }();
        const fs::path drive = fs::path(Setting("AUTORUN_WINE_PREFIX")) / "dosdevices" / "d:";
        std::error_code error;
        fs::remove(drive, error);
        fs::create_directory_symlink(mounted_->root(), drive, error);
        if (error) [&] { FAIL() << "cannot map D: to " << mounted_->root(); }();
        return mounted_->root();
    }

    void TearDown() override {
        // The launcher and Wine's hold on the drive go before the medium.
        StopLauncher();
        mounted_.reset();
    }

    testing::AssertionResult StartAsAutoPlayDoes() {
        const std::string open = OpenLine(medium() / "autorun.inf");
        if (open.empty()) return testing::AssertionFailure() << "autorun.inf opens nothing";
        return Start("D:\\" + open, medium());
    }

    const fs::path& medium() const { return medium_; }

    static inline fs::path viewer_;
    static inline bool registered_ = false;
    std::optional<MountedImage> mounted_;
};

TEST_P(WineMediumTest, InstalareVelmoraStartsDVelmoraSetupInItsFolder) {
    ASSERT_TRUE(StartAsAutoPlayDoes());
    EXPECT_EQ(screen_.NetTitle(window()), "Autorun");
    Keys({"i"});
    const auto setup = WaitForSetup();
    ASSERT_TRUE(setup) << "Setup.exe was not started";
    EXPECT_EQ(setup->folder, "D:\\Velmora");
    EXPECT_EQ(setup->program, "D:\\Velmora\\Setup.exe");
    EXPECT_EQ(setup->arguments, std::vector<std::string>{});
    Keys({"Escape"});
    EXPECT_EQ(WaitForExit(), 0);
}

TEST_P(WineMediumTest, InformatiiOpensTheReadMeInTheViewerWorkingInTheRoot) {
    ASSERT_TRUE(StartAsAutoPlayDoes());
    Keys({"n"});
    const auto viewer = WaitForSetup();
    ASSERT_TRUE(viewer) << "the read-me was not opened";
    EXPECT_EQ(viewer->folder, "D:\\");
    EXPECT_EQ(viewer->program, WindowsPath(viewer_));
    EXPECT_EQ(viewer->arguments, std::vector<std::string>{"D:\\ReadMe.txt"});
    Keys({"Escape"});
    EXPECT_EQ(WaitForExit(), 0) << "a message box held the launcher";
}

INSTANTIATE_TEST_SUITE_P(Images, WineMediumTest, testing::ValuesIn(kFileSystems),
                         testing::PrintToStringParamName());

class WineMediumWithoutInstallerTest : public WineMediumTest {
protected:
    bool WithoutInstaller() const override { return true; }
};

TEST_P(WineMediumWithoutInstallerTest, SaysTheInstallerIsMissing) {
    ASSERT_TRUE(NeedsDesktopTool());
    ASSERT_TRUE(StartAsAutoPlayDoes());
    ASSERT_TRUE(ShowsFocusOn(e2e::Focus::B1));
    Keys({"i"});
    const auto box = WaitForMessageBox();
    ASSERT_TRUE(box) << "no message box";
    EXPECT_EQ(screen_.NetTitle(*box), "Autorun");
    // Read back through Windows: the caption, then the box's own texts.
    std::vector<std::string> texts;
    Eventually([&] { return (texts = MessageBoxTexts()).size() >= 3; }, 20s);
    ASSERT_FALSE(texts.empty()) << "the message box could not be read";
    EXPECT_EQ(texts.front(), "Autorun");
    std::vector<std::string> inside(texts.begin() + 1, texts.end());
    std::sort(inside.begin(), inside.end());
    EXPECT_EQ(inside, (std::vector<std::string>{"Missing file: D:\\Velmora\\Setup.exe", "OK"}));
    EXPECT_FALSE(SetupStarted());
    ASSERT_TRUE(HasKeyboardFocus(*box));
    Keys({"Return"});
    ASSERT_TRUE(MessageBoxGone());
    ASSERT_TRUE(HasKeyboardFocus(window()));
    Keys({"Escape"});
    EXPECT_EQ(WaitForExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Images, WineMediumWithoutInstallerTest, testing::ValuesIn(kFileSystems),
                         testing::PrintToStringParamName());

}  // namespace
}  // namespace medium
