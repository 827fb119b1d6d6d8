// The Windows launcher under Wine on a screen of another density (the
// prefix's LogPixels, AUTORUN_WINE_DPI): the same checks as the Linux build's
// at that density, and the same pixels as the Linux build at the same scale
// wherever no text is drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>

#include "DensityChecks.h"
#include "WineSupport.h"

namespace wine {
namespace {

// Painted: B1 shows the focus.
bool Painted(const Grab& g, int ppi) {
    const Control b1 = ScaledControl(kB1, ppi);
    return g.At(g.area().x + b1.left + 6, g.area().y + b1.top + 6) == kActiveCaption;
}

class WineDensityTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(screen_.connected()) << "no X display";
        for (const char* setting : {"AUTORUN_WINE_RUN", "AUTORUN_WINE_PREFIX", "AUTORUN_EXE", "AUTORUN_WINE_DPI"})
            ASSERT_FALSE(Setting(setting).empty()) << setting << " is not set: run through ctest";
        ASSERT_GT(Splash().width, 0) << "cannot decode " << SPLASH_PICTURE;
        ppi_ = SettingNumber("AUTORUN_WINE_DPI");
        ASSERT_GE(ppi_, 96);
        CopyProgram(Setting("AUTORUN_EXE"), root_.path() / "Autorun.exe");
    }

    // Starts the launcher and waits until its window is up at the scaled
    // size, painted, with the keyboard focus.
    testing::AssertionResult Start() {
        if (RunToEnd({"xdotool", "mousemove", "2", "2"}) != 0) return testing::AssertionFailure() << "xdotool failed";
        launcher_ = WineProgram::Start(root_.path() / "Autorun.exe", {}, root_.path() / "wine.stderr");
        if (!launcher_.started()) return testing::AssertionFailure() << "cannot start wine-run";
        return WaitForWindow([&](WindowId w, const Box& at) {
            return at.width == Scaled(kWindowWidth) && at.height == Scaled(kWindowHeight) &&
                   Painted(screen_.Read(at), ppi_) && screen_.HasFocus(w);
        });
    }

    // Waits until a window of the launcher's passes `ready` (given the window
    // and where it is), and takes that one as the window.
    testing::AssertionResult WaitForWindow(const std::function<bool(WindowId, const Box&)>& ready) {
        std::string last = "no window of the launcher's";
        const bool found = Eventually(
            [&] {
                // Started by cmd, it is no process of ours: found by its title, on
                // the prefix's display, which is the test's own.
                for (WindowId w : screen_.WindowsTitled("Autorun")) {
                    const auto geometry = screen_.Geometry(w);
                    if (!geometry) continue;
                    std::ostringstream state;
                    state << "window at " << *geometry;
                    last = state.str();
                    if (!ready(w, *geometry)) continue;
                    client_ = *geometry;
                    return true;
                }
                return false;
            },
            60s);
        if (!found) return testing::AssertionFailure() << "the window was not up and painted: " << last;
        return testing::AssertionSuccess();
    }

    int Scaled(int length) const { return ScaledLength(length, ppi_); }
    Control Scaled(const Control& c) const { return ScaledControl(c, ppi_); }
    void MoveTo(int x, int y) {
        EXPECT_EQ(RunToEnd({"xdotool", "mousemove", std::to_string(client_.x + x), std::to_string(client_.y + y)}), 0);
    }
    testing::AssertionResult EdgesAt(const Control& c, const Rgb& leftTop, const Rgb& rightBottom) const {
        return e2e::EdgesAt(screen_, client_, c, leftTop, rightBottom);
    }
    testing::AssertionResult CaptionFits(const Control& c, const Rgb& text, const Rgb& face) const {
        return e2e::CaptionFits(screen_, client_, c, text, face, ppi_);
    }

    Screen screen_;
    TempFolder root_;
    WineProgram launcher_;
    Box client_;
    int ppi_ = 96;
};

TEST_F(WineDensityTest, WindowAndButtonsAreTheDesignScaled) {
    ASSERT_TRUE(Start());
    EXPECT_EQ(client_.width, Scaled(kWindowWidth));
    EXPECT_EQ(client_.height, Scaled(kWindowHeight));
    EXPECT_TRUE(EdgesAt(Scaled(kB1), kBlack, kBlack));
    EXPECT_TRUE(EdgesAt(Scaled(kB2), kHighlight, kDarkShadow));
    EXPECT_TRUE(EdgesAt(Scaled(kB3), kHighlight, kDarkShadow));
    EXPECT_TRUE(EdgesAt(Scaled(kClose), kHighlight, kDarkShadow));
}

TEST_F(WineDensityTest, CaptionsFitInEveryStateAndHoverRestores) {
    ASSERT_TRUE(Start());
    EXPECT_TRUE(CaptionFits(Scaled(kB1), kCaptionText, kActiveCaption));
    EXPECT_TRUE(CaptionFits(Scaled(kB2), kBlack, kButtonFace));
    const Control b2 = Scaled(kB2), b3 = Scaled(kB3);
    MoveTo(b3.left + b3.width / 2, b3.top + b3.height / 2);
    ASSERT_TRUE(Eventually([&] { return EdgesAt(Grown(b3), kHighlight, kDarkShadow); }, 10s));
    EXPECT_TRUE(CaptionFits(Grown(b3), kBlack, kButtonFace));
    MoveTo(Scaled(60), Scaled(300));
    EXPECT_TRUE(Eventually([&] { return EdgesAt(b3, kHighlight, kDarkShadow); }, 10s));

    MoveTo(b2.left + b2.width / 2, b2.top + b2.height / 2);
    EXPECT_EQ(RunToEnd({"xdotool", "mousedown", "1"}), 0);
    const Control pressed = Grown(b2);
    ASSERT_TRUE(Eventually([&] { return EdgesAt(pressed, kBlack, kBlack); }, 10s));
    EXPECT_TRUE(CaptionFits(pressed, kCaptionText, kActiveCaption));
    MoveTo(Scaled(60), Scaled(300));
    EXPECT_EQ(RunToEnd({"xdotool", "mouseup", "1"}), 0);
    EXPECT_TRUE(Eventually([&] { return EdgesAt(b2, kBlack, kBlack); }, 10s)) << "B2 keeps the focus, back at rest";
}

TEST_F(WineDensityTest, PictureIsResampledSmoothly) {
    ASSERT_TRUE(Start());
    const PictureComparison picture = ComparePicture(screen_, client_, ppi_);
    ASSERT_GT(picture.compared, long(Scaled(kWindowWidth)) * Scaled(kWindowHeight) * 3 / 4);
    EXPECT_LT(picture.meanDifference, 3.0);
    EXPECT_LT(double(picture.far) / double(picture.compared), 0.01);
    EXPECT_LT(picture.repeatedNeighbours, picture.nearestNeighbourRepeats / 2);
}

// Maximized (start /max): the whole picture at its size for the density
// from the top-left, the columns and rows a normal window cuts off too, and
// the window's colour beyond it.
TEST_F(WineDensityTest, MaximizedShowsTheWholeScaledPicture) {
    ASSERT_EQ(RunToEnd({"xdotool", "mousemove", "2", "2"}), 0);
    launcher_ = WineProgram::Start("cmd", {}, root_.path() / "wine.stderr", {},
                                   {"/c", "start", "/wait", "/max", WindowsPath(root_.path() / "Autorun.exe")});
    ASSERT_TRUE(launcher_.started());
    const Box screen{0, 0, screen_.width(), screen_.height()};
    ASSERT_TRUE(WaitForWindow([&](WindowId, const Box& at) { return at == screen && Painted(screen_.Read(at), ppi_); }))
        << "no maximized window, painted";

    const int width = Scaled(kWindowWidth), height = Scaled(kWindowHeight);
    const int pictureWidth = Scaled(Splash().width), pictureHeight = Scaled(Splash().height);
    ASSERT_GT(pictureWidth, width);
    ASSERT_GT(pictureHeight, height);
    // What a normal window shows is checked elsewhere.
    const PictureComparison beyond = ComparePicture(screen_, client_, ppi_, {0, 0, pictureWidth, pictureHeight},
                                                    [&](int x, int y) { return x >= width || y >= height; });
    EXPECT_LT(beyond.meanDifference, 3.0) << "beyond the normal window's " << width << "x" << height;
    EXPECT_LT(double(beyond.far) / double(beyond.compared), 0.01)
        << beyond.far << " of " << beyond.compared << " pixels are not the picture";
    const Grab grab = screen_.Read(client_);
    long notFace = 0;
    for (int y = 0; y < std::min(pictureHeight + 40, client_.height); ++y)
        for (int x = 0; x < std::min(pictureWidth + 40, client_.width); ++x)
            if ((x >= pictureWidth || y >= pictureHeight) && grab.At(client_.x + x, client_.y + y) != kButtonFace)
                ++notFace;
    EXPECT_EQ(notFace, 0) << "pixels beyond the picture that are not the window's colour";
    EXPECT_EQ(RunToEnd({"xdotool", "key", "Escape"}), 0);
    EXPECT_TRUE(launcher_.Wait(20s));
}

// Compared where no text is drawn: the picture away from the buttons, and
// each button's border ring (outline, edges, focus frame).
TEST_F(WineDensityTest, SamePixelsAsTheLinuxBuildWhereNoTextIs) {
    const std::string nativeDisplay = Setting("AUTORUN_NATIVE_DISPLAY");
    ASSERT_FALSE(nativeDisplay.empty()) << "run through run-wine-e2e.sh";
    ASSERT_TRUE(Start());
    const auto windows = SettledGrab(screen_, client_, [&](const Grab& g) { return Painted(g, ppi_); }, 20s);
    ASSERT_TRUE(windows) << "the Windows launcher did not settle";

    Screen native(nativeDisplay);
    ASSERT_TRUE(native.connected());
    native.SetResources("Xft.dpi:\t" + std::to_string(ppi_) + "\n");
    const std::vector<std::string> environment = Environment({{"DISPLAY", nativeDisplay}});
    ASSERT_EQ(RunToEnd({"env", "DISPLAY=" + nativeDisplay, "xdotool", "mousemove", "2", "2"}), 0);
    Process linuxLauncher = Process::Start({AUTORUN_PROGRAM}, environment, root_.path() / "linux.stderr");
    std::optional<Box> nativeClient;
    ASSERT_TRUE(Eventually([&] {
        for (WindowId w : native.WindowsOf(linuxLauncher.pid())) nativeClient = native.Geometry(w);
        return nativeClient.has_value();
    }, 20s));
    native.SetResources("");
    ASSERT_EQ(nativeClient->width, client_.width);
    ASSERT_EQ(nativeClient->height, client_.height);
    const auto ours = SettledGrab(native, *nativeClient, [&](const Grab& g) { return Painted(g, ppi_); }, 20s);
    ASSERT_TRUE(ours) << "the Linux launcher did not settle";

    auto windowsAt = [&](int x, int y) { return windows->At(client_.x + x, client_.y + y); };
    auto oursAt = [&](int x, int y) { return ours->At(nativeClient->x + x, nativeClient->y + y); };
    // Border rings deep enough for the outline, both edges and the focus
    // frame, short of the captions; the close button's own frame is two deep.
    const struct {
        Control control;
        int depth;
    } rings[] = {{Scaled(kB1), 6}, {Scaled(kB2), 6}, {Scaled(kB3), 6}, {Scaled(kClose), 3}};
    int ringPixels = 0, ringDiffering = 0;
    std::ostringstream listing;
    for (const auto& ring : rings) {
        const Control& c = ring.control;
        for (int y = c.top; y < c.top + c.height; ++y)
            for (int x = c.left; x < c.left + c.width; ++x) {
                const int inset = std::min({x - c.left, c.left + c.width - 1 - x, y - c.top, c.top + c.height - 1 - y});
                if (inset >= ring.depth) continue;
                ++ringPixels;
                if (windowsAt(x, y) == oursAt(x, y)) continue;
                if (ringDiffering++ < 10)
                    listing << "\n  " << c.name << " (" << x - c.left << "," << y - c.top << "): Windows "
                            << windowsAt(x, y) << ", Linux " << oursAt(x, y);
            }
    }
    EXPECT_GT(ringPixels, 0);
    EXPECT_EQ(ringDiffering, 0) << ringDiffering << " of " << ringPixels << " border pixels differ:" << listing.str();

    // The picture: both builds resample it with the same code; the two
    // JPEG decoders may differ by a level here and there.
    const Control b1 = Scaled(kB1), b3 = Scaled(kB3), close = Scaled(kClose);
    const Box buttons{b1.left - 3, b1.top - 2, b3.left + b3.width - b1.left + 6, b1.height + 4};
    const Box corner{close.left - 2, close.top - 2, close.width + 4, close.height + 4};
    long picturePixels = 0, pictureDiffering = 0;
    for (int y = 0; y < client_.height; ++y)
        for (int x = 0; x < client_.width; ++x) {
            if (buttons.Contains(x, y) || corner.Contains(x, y)) continue;
            ++picturePixels;
            pictureDiffering += !Near(windowsAt(x, y), oursAt(x, y), 2);
        }
    EXPECT_EQ(pictureDiffering, 0) << "of " << picturePixels << " picture pixels";
}

}  // namespace
}  // namespace wine
