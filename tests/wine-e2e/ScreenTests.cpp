// The Windows launcher under Wine on a screen too small for its window at
// the prefix's density (LogPixels, AUTORUN_WINE_DPI; the display's size,
// WINE_RUN_SCREEN): the whole window on the screen, centred, at the density
// that lets it in (AUTORUN_WINE_LAYOUT_DPI), every button and the X working,
// Esc closing it.
#include "DensityChecks.h"
#include "WineLauncher.h"

namespace wine {
namespace {

class WineScreenTest : public WineLauncherTest {
protected:
    void SetUp() override {
        WineLauncherTest::SetUp();
        if (HasFatalFailure()) return;
        for (const char* setting : {"AUTORUN_WINE_DPI", "AUTORUN_WINE_LAYOUT_DPI", "WINE_RUN_SCREEN"})
            ASSERT_FALSE(Setting(setting).empty()) << setting << " is not set: run through ctest";
        ASSERT_EQ(std::to_string(screen_.width()) + "x" + std::to_string(screen_.height()), Setting("WINE_RUN_SCREEN"));
        ASSERT_LT(LayoutPixelsPerInch(), SettingNumber("AUTORUN_WINE_DPI")) << "a screen the window fits as it is";
    }
    int LayoutPixelsPerInch() const override { return SettingNumber("AUTORUN_WINE_LAYOUT_DPI"); }
    void Click(const Control& design) {
        EXPECT_TRUE(PointerAt(ScaledControl(design, LayoutPixelsPerInch())));
        EXPECT_EQ(RunToEnd({"xdotool", "click", "1"}), 0);
    }
};

// Start() waits until the window is up, painted and centred at the size the
// layout takes at that density.
TEST_F(WineScreenTest, TheWholeWindowIsOnTheScreenCentred) {
    ASSERT_TRUE(Start());
    EXPECT_GE(client().x, 0);
    EXPECT_GE(client().y, 0);
    EXPECT_LE(client().x + client().width, screen_.width());
    EXPECT_LE(client().y + client().height, screen_.height());
    EXPECT_TRUE(EdgesAt(screen_, client(), ScaledControl(kClose, LayoutPixelsPerInch()), kHighlight, kDarkShadow));
    EXPECT_TRUE(EdgesAt(screen_, client(), ScaledControl(kB3, LayoutPixelsPerInch()), kHighlight, kDarkShadow));
}

TEST_F(WineScreenTest, EveryButtonWorksAndEscAndTheXClose) {
    const fs::path viewer = root_.path() / "viewer" / "Viewer.exe";
    fs::create_directory(viewer.parent_path());
    CopyProgram(Setting("AUTORUN_STANDIN_EXE"), viewer);
    TextViewer registered(viewer);
    ASSERT_TRUE(registered.registered());

    ASSERT_TRUE(Start());
    Click(kB1);
    const auto setup = WaitForSetup();
    ASSERT_TRUE(setup) << "Instalare Velmora started nothing";
    EXPECT_EQ(setup->program, WindowsPath(Installer()));
    ForgetStarts();
    Click(kB2);
    const auto read = WaitForSetup();
    ASSERT_TRUE(read) << "Informatii opened nothing";
    EXPECT_EQ(read->arguments, std::vector<std::string>{WindowsPath(ReadMe())});
    Click(kB3);
    EXPECT_EQ(WaitForExit(), 0) << "Exit";

    ASSERT_TRUE(Start());
    Click(kClose);
    EXPECT_EQ(WaitForExit(), 0) << "the X";

    ASSERT_TRUE(Start());
    Keys({"Escape"});
    EXPECT_EQ(WaitForExit(), 0) << "Esc";
}

}  // namespace
}  // namespace wine
