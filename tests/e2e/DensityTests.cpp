// The launcher on screens of several densities (Xft.dpi): the window's size,
// every button where the scaled layout puts it, captions that fit in every
// state, the picture resampled smoothly, and the hover growth in device
// pixels.
#include "LauncherFixture.h"

#include <cmath>
#include <sstream>

namespace e2e {
namespace {

class DensityTest : public LauncherTest, public testing::WithParamInterface<int> {
protected:
    int PixelsPerInch() const override { return GetParam(); }
    Box ScreenBox(const Control& c) const { return {ScreenX(c.left), ScreenY(c.top), c.width, c.height}; }
    Control Grown(const Control& c) const { return {c.name, c.left - 2, c.top - 1, c.width + 4, c.height + 2}; }

    // The button's outer pixels are `leftTop` along the left and top and
    // `rightBottom` along the right and bottom edges, and the pixels just
    // outside are not.
    testing::AssertionResult EdgesAt(const Control& c, const Rgb& leftTop, const Rgb& rightBottom) const {
        const Grab grab = screen_.Read({ScreenX(c.left - 1), ScreenY(c.top - 1), c.width + 2, c.height + 2});
        std::ostringstream wrong;
        auto expect = [&](const char* edge, int x, int y, int outX, int outY, const Rgb& colour) {
            const Rgb on = grab.At(ScreenX(x), ScreenY(y)), out = grab.At(ScreenX(outX), ScreenY(outY));
            if (on != colour) wrong << edge << " at " << x << "," << y << " is " << on << "; ";
            if (Near(out, colour, 3)) wrong << "outside the " << edge << " at " << outX << "," << outY << " is " << out << "; ";
        };
        for (int quarter = 1; quarter <= 3; ++quarter) {
            const int x = c.left + c.width * quarter / 4, y = c.top + c.height * quarter / 4;
            expect("left", c.left, y, c.left - 1, y, leftTop);
            expect("top", x, c.top, x, c.top - 1, leftTop);
            expect("right", c.left + c.width - 1, y, c.left + c.width, y, rightBottom);
            expect("bottom", x, c.top + c.height - 1, x, c.top + c.height, rightBottom);
        }
        if (wrong.str().empty()) return testing::AssertionSuccess();
        return testing::AssertionFailure() << c.name << " " << c.width << "x" << c.height << "+" << c.left << "+"
                                           << c.top << ": " << wrong.str();
    }

    // The caption's ink (pixels nearer the text colour than to the face
    // colour and to the button-face band round it) lies inside the edges,
    // clear of them, centred,
    // and as tall as the scaled font makes it. The dotted focus frame, four
    // pixels in, is not ink.
    testing::AssertionResult CaptionFits(const Control& c, const Rgb& text, const Rgb& face) const {
        const Rgb faces[] = {face, kButtonFace};
        const Grab grab = screen_.Read(ScreenBox(c));
        auto distance = [](const Rgb& a, const Rgb& b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); };
        int left = c.width, right = -1, top = c.height, bottom = -1;
        // Inside the edges and the outline, which are as light or dark as text.
        for (int y = 3; y < c.height - 3; ++y) {
            for (int x = 3; x < c.width - 3; ++x) {
                if (x == 4 || y == 4 || x == c.width - 5 || y == c.height - 5) continue;
                const Rgb p = grab.At(ScreenX(c.left + x), ScreenY(c.top + y));
                bool ink = true;
                for (const Rgb& background : faces) ink = ink && distance(p, text) < distance(p, background);
                if (!ink) continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        std::ostringstream seen;
        seen << c.name << " " << c.width << "x" << c.height << ": ink " << left << ".." << right << " x " << top << ".."
             << bottom;
        if (right < 0) return testing::AssertionFailure() << seen.str() << ": no caption";
        if (left <= 3 || top <= 3 || right >= c.width - 4 || bottom >= c.height - 4)
            return testing::AssertionFailure() << seen.str() << ": touches the edges";
        if (std::abs(left - (c.width - 1 - right)) > 3)
            return testing::AssertionFailure() << seen.str() << ": not centred";
        if (bottom - top + 1 < Scaled(8)) return testing::AssertionFailure() << seen.str() << ": too small for the density";
        return testing::AssertionSuccess();
    }
};

INSTANTIATE_TEST_SUITE_P(Densities, DensityTest, testing::Values(96, 120, 144, 192),
                         [](const testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "dpi"; });

TEST_P(DensityTest, WindowIsTheDesignScaledAndCentred) {
    ASSERT_TRUE(Start());
    const int width = Scaled(kWindowWidth), height = Scaled(kWindowHeight);
    EXPECT_EQ(screen_.Geometry(window()),
              (Box{(screen_.width() - width) / 2, (screen_.height() - height) / 2, width, height}));
}

TEST_P(DensityTest, ButtonsSitWhereTheScaledLayoutPutsThem) {
    ASSERT_TRUE(Start());
    EXPECT_TRUE(EdgesAt(Scaled(kB1), kBlack, kBlack));  // focused: the outline
    EXPECT_TRUE(EdgesAt(Scaled(kB2), kHighlight, kDarkShadow));
    EXPECT_TRUE(EdgesAt(Scaled(kB3), kHighlight, kDarkShadow));
    EXPECT_TRUE(EdgesAt(Scaled(kClose), kHighlight, kDarkShadow));
    // One pixel wide at every density, as Windows draws them.
    const Control b2 = Scaled(kB2);
    EXPECT_NE(screen_.Pixel(ScreenX(b2.left + 1), ScreenY(b2.top + b2.height / 2)), kHighlight);
    EXPECT_NE(screen_.Pixel(ScreenX(b2.left + b2.width - 2), ScreenY(b2.top + b2.height / 2)), kDarkShadow);
}

TEST_P(DensityTest, CaptionsFitInEveryState) {
    ASSERT_TRUE(Start());
    EXPECT_TRUE(CaptionFits(Scaled(kB1), kCaptionText, kActiveCaption));  // focused
    EXPECT_TRUE(CaptionFits(Scaled(kB2), kBlack, kButtonFace));            // normal
    const Control b3 = Scaled(kB3), b2 = Scaled(kB2);
    MoveTo(b3.left + b3.width / 2, b3.top + b3.height / 2);
    ASSERT_TRUE(Eventually([&] { return EdgesAt(Grown(b3), kHighlight, kDarkShadow); }));
    EXPECT_TRUE(CaptionFits(Grown(b3), kBlack, kButtonFace));  // enlarged

    // Pressed, and so focused and enlarged; released away from it, so no click.
    MoveTo(b2.left + b2.width / 2, b2.top + b2.height / 2);
    EXPECT_EQ(RunToEnd({"xdotool", "mousedown", "1"}), 0);
    const Control pressed = Grown(b2);
    ASSERT_TRUE(Eventually([&] { return EdgesAt(pressed, kBlack, kBlack) && FaceOf(pressed) == kActiveCaption; }));
    EXPECT_TRUE(CaptionFits(pressed, kCaptionText, kActiveCaption));
    MoveTo(Scaled(60), Scaled(300));
    EXPECT_EQ(RunToEnd({"xdotool", "mouseup", "1"}), 0);
}

TEST_P(DensityTest, HoverGrowsByDevicePixelsAndLeavingRestores) {
    ASSERT_TRUE(Start());
    for (const Control* design : {&kB2, &kB3}) {
        const Control b = Scaled(*design);
        MoveTo(b.left + b.width / 2, b.top + b.height / 2);
        EXPECT_TRUE(Eventually([&] { return EdgesAt(Grown(b), kHighlight, kDarkShadow); })) << b.name;
        MoveTo(Scaled(60), Scaled(300));
        EXPECT_TRUE(Eventually([&] { return EdgesAt(b, kHighlight, kDarkShadow); })) << b.name;
    }
}

// The picture at the density, as the textbook bilinear resize of the
// original makes it, pixel centres aligned.
Rgb BilinearSplash(double scale, int x, int y) {
    const double fx = (x + 0.5) / scale - 0.5, fy = (y + 0.5) / scale - 0.5;
    const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
    const double ax = fx - x0, ay = fy - y0;
    auto at = [](int sx, int sy) {
        return SplashAt(std::clamp(sx, 0, Splash().width - 1), std::clamp(sy, 0, Splash().height - 1));
    };
    const Rgb a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
    auto mix = [&](int Rgb::*channel) {
        return int(std::lround((a.*channel * (1 - ax) + b.*channel * ax) * (1 - ay) +
                               (c.*channel * (1 - ax) + d.*channel * ax) * ay));
    };
    return {mix(&Rgb::r), mix(&Rgb::g), mix(&Rgb::b)};
}

TEST_P(DensityTest, PictureIsResampledSmoothlyFromTheTopLeft) {
    ASSERT_TRUE(Start());
    const double scale = GetParam() / 96.0;
    const int width = Scaled(kWindowWidth), height = Scaled(kWindowHeight);
    const Grab shown = screen_.Read({ScreenX(0), ScreenY(0), width, height});
    // Everything but the buttons, with room for a grown one.
    const Control b1 = Scaled(kB1), b3 = Scaled(kB3), close = Scaled(kClose);
    const Box buttons{b1.left - 3, b1.top - 2, b3.left + b3.width - b1.left + 6, b1.height + 4};
    const Box corner{close.left - 2, close.top - 2, close.width + 4, close.height + 4};
    long compared = 0, far = 0, equalNeighbours = 0, blockyEqualNeighbours = 0;
    double error = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 1; x < width; ++x) {
            if (buttons.Contains(x, y) || corner.Contains(x, y) || buttons.Contains(x - 1, y)) continue;
            const Rgb got = shown.At(ScreenX(x), ScreenY(y)), want = BilinearSplash(scale, x, y);
            const int difference = std::max({std::abs(got.r - want.r), std::abs(got.g - want.g), std::abs(got.b - want.b)});
            error += difference;
            far += difference > 24;
            ++compared;
            equalNeighbours += got == shown.At(ScreenX(x - 1), ScreenY(y));
            // What nearest-neighbour scaling would show there.
            blockyEqualNeighbours += SplashAt(int(x / scale), int(y / scale)) == SplashAt(int((x - 1) / scale), int(y / scale));
        }
    }
    ASSERT_GT(compared, long(width) * height * 3 / 4);
    EXPECT_LT(error / compared, 3.0) << "mean difference from the bilinear reference";
    EXPECT_LT(double(far) / compared, 0.01) << "pixels far from the bilinear reference";
    if (GetParam() == 96) {
        EXPECT_EQ(far, 0) << "at 96 dpi the picture is shown as decoded";
        return;
    }
    // Repeated pixels side by side are what blocks are made of; a smooth
    // resize of a grainy picture has few more than the picture itself.
    EXPECT_LT(equalNeighbours, blockyEqualNeighbours / 3)
        << equalNeighbours << " repeated neighbours, nearest-neighbour would give " << blockyEqualNeighbours;
}

}  // namespace
}  // namespace e2e
