// The launcher on screens too small for its window at their density: the
// whole window inside the work area of its monitor, centred there, at the
// largest density that lets it in; every button and the X reachable and
// working, Esc closing it. Each screen size is a display of its own
// (run-on-xvfb.sh --screen), alone or under openbox with a panel.
#include "LauncherFixture.h"

#include "DensityChecks.h"

namespace e2e {
namespace {

struct Case {
    const char* name;
    int screenWidth, screenHeight;
    int ppi;                      // the screen's density (Xft.dpi)
    std::vector<Box> monitors;    // RandR's, the first primary; none: the server's own
    int panel;                    // a panel's height along the bottom, under a window manager
    Box workArea;                 // where the window must lie
    int layoutPpi;                // the density its layout is scaled for there
};
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class ScreenTest : public LauncherTest, public testing::WithParamInterface<Case> {
protected:
    int PixelsPerInch() const override { return GetParam().layoutPpi; }
    int ScreenPixelsPerInch() const override { return GetParam().ppi; }

    void SetUp() override {
        LauncherTest::SetUp();
        if (HasFatalFailure()) return;
        const Case& c = GetParam();
        ASSERT_EQ(screen_.width(), c.screenWidth) << "run on a display of the case's size";
        ASSERT_EQ(screen_.height(), c.screenHeight);
        ASSERT_EQ(c.panel > 0, WithWindowManager()) << "panels are for the window manager's suite";
        if (!c.monitors.empty()) screen_.SetMonitors(c.monitors, 0);
        if (c.panel > 0) {
            screen_.ShowPanel({0, 0, c.screenWidth, c.screenHeight}, c.panel);
            ASSERT_TRUE(Eventually([&] { return screen_.WorkArea() == c.workArea; }))
                << "the window manager did not keep the panel clear";
        }
    }
    void TearDown() override {
        if (!GetParam().monitors.empty()) screen_.SetMonitors({});
        LauncherTest::TearDown();
    }
};

TEST_P(ScreenTest, TheWholeWindowIsInTheWorkAreaCentred) {
    ASSERT_TRUE(Start());
    const Case& c = GetParam();
    const int width = Scaled(kWindowWidth), height = Scaled(kWindowHeight);
    EXPECT_LE(width, c.workArea.width);
    EXPECT_LE(height, c.workArea.height);
    EXPECT_EQ(screen_.Geometry(window()), (Box{c.workArea.x + (c.workArea.width - width) / 2,
                                                c.workArea.y + (c.workArea.height - height) / 2, width, height}));
    // The layout is the design at that density: the buttons' edges where it puts them.
    const Box client{ScreenX(0), ScreenY(0), width, height};
    EXPECT_TRUE(EdgesAt(screen_, client, Scaled(kB1), kBlack, kBlack));
    EXPECT_TRUE(EdgesAt(screen_, client, Scaled(kB3), kHighlight, kDarkShadow));
    EXPECT_TRUE(EdgesAt(screen_, client, Scaled(kClose), kHighlight, kDarkShadow));
}

TEST_P(ScreenTest, EveryButtonWorksAndEscAndTheXClose) {
    ASSERT_TRUE(Start());
    Click(Scaled(kB1));
    const std::vector<Record> installer = WaitForRecords(1);
    ASSERT_EQ(installer.size(), 1u) << "Instalare Velmora started nothing";
    EXPECT_EQ(installer[0].program, "Setup.exe");
    Click(Scaled(kB2));
    const std::vector<Record> both = WaitForRecords(2);
    ASSERT_EQ(both.size(), 2u) << "Informatii opened nothing";
    Click(Scaled(kB3));
    EXPECT_EQ(WaitForExit(), std::optional<int>(0)) << "Exit";

    ASSERT_TRUE(Start());
    Click(Scaled(kClose));
    EXPECT_EQ(WaitForExit(), std::optional<int>(0)) << "the X";

    ASSERT_TRUE(Start());
    Keys({"Escape"});
    EXPECT_EQ(WaitForExit(), std::optional<int>(0)) << "Esc";
}

// The densities that fit are worked out by hand from the design's 492x473
// and the one rounding rule (times dpi / 96, half away from zero): the
// largest density at which both fit the work area.
INSTANTIATE_TEST_SUITE_P(
    Screens, ScreenTest,
    testing::Values(
        // 473 * 155 / 96 = 763.7 fits 768; at 156, 768.6 rounds to 769.
        Case{"1366x768_192dpi", 1366, 768, 192, {}, 0, {0, 0, 1366, 768}, 155},
        // 800: 162 gives 798.2, 163 803.1.
        Case{"1280x800_192dpi", 1280, 800, 192, {}, 0, {0, 0, 1280, 800}, 162},
        // 1080: 219 gives 1079.0, 220 1084.0 (492 at 219: 1122).
        Case{"1920x1080_240dpi", 1920, 1080, 240, {}, 0, {0, 0, 1920, 1080}, 219},
        Case{"1920x1080_288dpi", 1920, 1080, 288, {}, 0, {0, 0, 1920, 1080}, 219},
        // On the primary monitor, 1280x800 to the right of a 1920x1080 one,
        // not on the screen as a whole, nor on the pointer's monitor.
        Case{"3200x1080_SmallPrimaryBesideALargeOne_192dpi", 3200, 1080, 192, {{1920, 280, 1280, 800}, {0, 0, 1920, 1080}}, 0,
             {1920, 280, 1280, 800}, 162},
        // Under a window manager, above a 32-pixel panel: 736 high, 149
        // gives 734.1, 150 739.0.
        Case{"Panel_1366x768_192dpi", 1366, 768, 192, {}, 32, {0, 0, 1366, 736}, 149},
        // 1032 high: 209 gives 1029.8, 210 1034.7.
        Case{"Panel_1920x1080_240dpi", 1920, 1080, 240, {}, 48, {0, 0, 1920, 1032}, 209},
        // Nothing changes where it fits.
        Case{"Panel_1920x1080_144dpi", 1920, 1080, 144, {}, 48, {0, 0, 1920, 1032}, 144}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
