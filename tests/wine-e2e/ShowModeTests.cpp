// The show mode whoever starts the launcher asks for: maximized (as
// "start /max" asks), minimized without activation (as a program that
// starts it in the background asks), normal otherwise.
#include "WineLauncher.h"

namespace wine {
namespace {

// cmd.exe would read a "%", "&" or space in the path as its own.
class ShowModeTest : public WineLauncherTest {
protected:
    ShowModeTest() : WineLauncherTest("Velmora.kit") {}
    void SetUp() override {
        ASSERT_TRUE(NeedsDesktopTool());
        WineLauncherTest::SetUp();
    }
};

// Maximized, the window is the screen; the whole picture, the parts a normal
// window cuts off included, sits unscaled at the top-left, the buttons keep
// their places on it, and the rest is the window's colour (button face).
TEST_F(ShowModeTest, StartMaxShowsTheWholePictureTopLeftOnTheWindowsColour) {
    ASSERT_TRUE(Launch("cmd", {"/c", "start", "/wait", "/max", WindowsPath(LauncherProgram())}));
    ASSERT_TRUE(WaitUntilShown(Box{0, 0, screen_.width(), screen_.height()}));
    const Picture& splash = Splash();
    const Grab grab = screen_.Read(client());
    int wrong = 0;
    std::ostringstream first;
    const auto expect = [&](int x, int y, Rgb wanted, int tolerance) {
        const Rgb seen = grab.At(x, y);
        if (Near(seen, wanted, tolerance)) return;
        if (++wrong <= 5) first << " (" << x << "," << y << ") " << seen << " for " << wanted;
    };
    const auto onAButton = [](int x, int y) {
        for (const Control& c : {kB1, kB2, kB3, kClose})
            if (x >= c.left - 4 && x < c.left + c.width + 4 && y >= c.top - 4 && y < c.top + c.height + 4) return true;
        return false;
    };
    for (int y = 0; y < splash.height; ++y)
        for (int x = 0; x < splash.width; ++x)
            if (!onAButton(x, y)) expect(x, y, SplashAt(x, y), 8);
    // Beyond the picture: a band to its right and one below it, and the far corner.
    for (int y = 0; y < splash.height + 40; ++y)
        for (int x = splash.width; x < splash.width + 40; ++x) expect(x, y, kButtonFace, 0);
    for (int y = splash.height; y < splash.height + 40; ++y)
        for (int x = 0; x < splash.width; ++x) expect(x, y, kButtonFace, 0);
    expect(screen_.width() - 1, screen_.height() - 1, kButtonFace, 0);
    EXPECT_EQ(wrong, 0) << "pixels that are neither the picture nor the face:" << first.str();
    EXPECT_TRUE(ShowsFocusOn(Focus::B1));

    const std::vector<DesktopWindow> launcher = LauncherWindows();
    ASSERT_EQ(launcher.size(), 1u);
    EXPECT_EQ(launcher[0].state, "maximized");
    Keys({"Escape"});
    EXPECT_TRUE(WaitForExit());
    EXPECT_TRUE(LauncherWindows().empty());
}

// Minimized, the picture shows nowhere and the window is not made active;
// restored, it is the usual centred window, ready for the keys.
TEST_F(ShowModeTest, ShowMinNoActiveStartsMinimized) {
    ASSERT_TRUE(Launch(Setting("AUTORUN_SHOW_PARENT_EXE"), {"7", WindowsPath(LauncherProgram())}));
    std::vector<DesktopWindow> launcher;
    ASSERT_TRUE(Eventually([&] { return !(launcher = LauncherWindows()).empty(); }, 60s))
        << "the launcher's window never came";
    ASSERT_EQ(launcher.size(), 1u);
    EXPECT_EQ(launcher[0].state, "minimized");
    // Wine shows a minimized window as a small bar at the bottom left.
    const auto geometry = screen_.Geometry(launcher[0].x11);
    ASSERT_TRUE(geometry);
    EXPECT_LT(geometry->width, kWindowWidth) << "the launcher's window is on screen at full size";
    const Box centred = Centred();
    EXPECT_FALSE(Near(screen_.Pixel(centred.x + 20, centred.y + 20), SplashAt(20, 20), 8));
    EXPECT_FALSE(screen_.HasFocus(launcher[0].x11)) << "minimized, it took the keyboard";

    ASSERT_TRUE(OnLauncherWindows("restore"));
    ASSERT_TRUE(WaitUntilShown(centred));
    Keys({"Escape"});
    EXPECT_EQ(WaitForExit(), 0);
}

}  // namespace
}  // namespace wine
