// The launcher on screens of other densities than 96 pixels per inch: the
// layout's one rounding rule, the window and its controls scaled from the
// design, the hover growth in device pixels, moving between densities, and
// the picture's resampling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <vector>

#include "LauncherFixture.h"
#include "Resample.h"

namespace {

// Each case is length * ppi / 96, rounded to the nearest pixel with halves going away from zero:
// 473 at 144 is 709.5 and becomes 710, and -11 at 144 is -16.5 and becomes -17. Negative lengths
// matter because font heights are negative here and go through the same rule.
TEST(Density, OneRoundingRuleScalesEdgesHalfAwayFromZero) {
    struct Case {
        int length, ppi, scaled;
    } cases[] = {
        {492, 96, 492}, {492, 120, 615}, {473, 120, 591}, {473, 144, 710}, {150, 120, 188},
        {378, 120, 473}, {260, 168, 455}, {-11, 120, -14}, {-11, 144, -17}, {-11, 192, -22},
        {-12, 168, -21}, {25, 72, 19}, {0, 192, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(vcl::ScaledLength(c.length, c.ppi), c.scaled) << c.length << " at " << c.ppi;
    // Edges, not sizes: two controls that touch at 96 dpi still touch.
    const plat::Rect left{150, 386, 263, 411}, right{263, 386, 374, 411};
    // The shared edge, 263, must land on one pixel for both controls. Scaling left and width
    // separately would break this: at 168 the left edge 150 becomes 263 and the width 113 becomes
    // 198, ending at 461, while the right control starts at 460.
    for (int ppi : {120, 144, 168, 192}) {
        EXPECT_EQ(vcl::ScaledBounds(left, ppi).right, vcl::ScaledBounds(right, ppi).left) << ppi;
    }
}

// The hover effect adds a point and later takes it away, so the trip has to end on the exact
// starting height. Converting points straight to pixels would not do that: 8 points at 144 is 8 *
// 144 / 72 = 16, not 17. The expected heights agree with taking the height at 96 first and scaling
// that: 8 points is 11 and gives 17, 9 points is 12 and gives 18.
TEST(Density, APointMoreAndLessComesBackToTheSamePixelHeight) {
    struct Case {
        int ppi, designHeight, scaledHeight, grownHeight;
    } cases[] = {{96, -11, -11, -12}, {120, -11, -14, -15}, {144, -11, -17, -18},
                 {168, -11, -19, -21}, {192, -11, -22, -24}, {72, -11, -8, -9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ppi);
        vcl::TFont font;
        font.SetPixelsPerInch(c.ppi);
        font.SetHeight(vcl::ScaledLength(c.designHeight, c.ppi));
        EXPECT_EQ(font.Height(), c.scaledHeight);
        EXPECT_EQ(font.Size(), 8);
        font.SetSize(font.Size() + 1);
        EXPECT_EQ(font.Height(), c.grownHeight);
        font.SetSize(font.Size() - 1);
        EXPECT_EQ(font.Height(), c.scaledHeight);
    }
}

// The whole window on the screen: the largest density at or below the
// screen's at which the scaled design fits the work area, but never below
// 96 dpi on a monitor that holds the design at 96.
TEST(Density, TheWindowIsScaledDownOnlyAsFarAsItMustToFitItsWorkArea) {
    // In each row the first rectangle is the whole monitor and the second the part left free by
    // panels. For 1366x768 at 192 the height decides: 473 at 155 is 764, which fits in 768, and at
    // 156 it is 769, which does not. With a 32-pixel panel only 736 rows remain, so the answer
    // drops to 149. An empty area leaves the density as it was.
    struct Case {
        const char* screen;
        int ppi;
        plat::WorkArea area;
        int fitting;
    } cases[] = {
        {"1366x768", 192, {{0, 0, 1366, 768}, {0, 0, 1366, 768}}, 155},
        {"1366x768, a 32-pixel panel", 192, {{0, 0, 1366, 768}, {0, 32, 1366, 768}}, 149},
        {"1280x800", 192, {{0, 0, 1280, 800}, {0, 0, 1280, 800}}, 162},
        {"1920x1080", 240, {{0, 0, 1920, 1080}, {0, 0, 1920, 1080}}, 219},
        {"1920x1080", 288, {{0, 0, 1920, 1080}, {0, 0, 1920, 1080}}, 219},
        {"1920x1080 beside, a 48-pixel panel", 144, {{1920, 0, 3840, 1080}, {1920, 0, 3840, 1032}}, 144},
        {"2560x1600", 288, {{0, 0, 2560, 1600}, {0, 0, 2560, 1600}}, 288},
        {"1024x768", 96, {{0, 0, 1024, 768}, {0, 0, 1024, 768}}, 96},
        {"800x480, a 40-pixel panel", 96, {{0, 0, 800, 480}, {0, 40, 800, 480}}, 96},
        {"800x480, a 40-pixel panel", 120, {{0, 0, 800, 480}, {0, 40, 800, 480}}, 96},
        {"492x473", 96, {{0, 0, 492, 473}, {0, 0, 492, 473}}, 96},
        {"400x300", 96, {{0, 0, 400, 300}, {0, 0, 400, 300}}, 60},
        {"1024x768", 72, {{0, 0, 1024, 768}, {0, 0, 1024, 768}}, 72},
        {"not told", 192, {}, 192},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + " at " + std::to_string(c.ppi));
        const int fitting = vcl::FittingPixelsPerInch(c.ppi, 492, 473, c.area);
        // Keeping 96 is judged by the monitor and not by the usable area: on 800x480 with a
        // 40-pixel panel only 440 rows are free, yet the monitor's 480 hold the design's 473, so
        // the result stays 96. On 400x300 the monitor is too small as well, and the result goes
        // down to 60.
        EXPECT_EQ(fitting, c.fitting);
        // It fits, unless it keeps the design's 96 dpi on a monitor that holds that.
        const bool kept = fitting == 96 && c.area.monitor.Width() >= 492 && c.area.monitor.Height() >= 473;
        if (!c.area.usable.Empty() && !kept) {
            EXPECT_LE(vcl::ScaledLength(492, fitting), c.area.usable.Width());
            EXPECT_LE(vcl::ScaledLength(473, fitting), c.area.usable.Height());
            // The result is the largest possible when it is the screen's own density, or when one
            // step more would overflow the width or the height. This checks the table's numbers
            // against the rule itself.
            EXPECT_TRUE(fitting == c.ppi || vcl::ScaledLength(473, fitting + 1) > c.area.usable.Height() ||
                        vcl::ScaledLength(492, fitting + 1) > c.area.usable.Width())
                << "the largest that fits";
        }
    }
}

// GoogleTest runs the fixture's constructor before SetUp, so the density and the work area are
// already set by then. The area is the 1366x768 screen with the 32-pixel panel, which gives 149 in
// the table above.
class FittedLauncher : public LauncherTest {
protected:
    FittedLauncher() {
        pixelsPerInch = 192;
        workArea = {{0, 0, 1366, 768}, {0, 32, 1366, 768}};
    }
};

// Two densities are kept apart: the one the form is laid out at, which may be reduced to fit, and
// the screen's own. Controls, fonts and client size follow the first: 492 at 149 is 763.6, so 764,
// and 473 is 734.1, so 734. Each move works the fit out again from the design, which is why the
// window can grow back to the full 192.
TEST_F(FittedLauncher, IsLaidOutSmallerWhereTheScreenIsTooSmallAndGrowsBackWhereItIsNot) {
    EXPECT_EQ(form->PixelsPerInch(), 149);
    EXPECT_EQ(form->ScreenPixelsPerInch(), 192);
    EXPECT_EQ(window->params.pixelsPerInch, 192) << "the window is on a screen of 192 dpi";
    EXPECT_EQ(window->params.clientWidth, 764);
    EXPECT_EQ(window->params.clientHeight, 734);
    EXPECT_EQ(form->B3->BoundsRect(), vcl::ScaledBounds({378, 386, 488, 411}, 149));
    EXPECT_EQ(form->B1->Font().Height(), vcl::ScaledLength(-11, 149));
    EXPECT_EQ(form->Image1->BoundsRect(), (plat::Rect{0, 0, 764, 734}));
    // On a large monitor of the same density the whole of it fits.
    window->MoveToDensity(192, {{0, 0, 2560, 1600}, {0, 0, 2560, 1600}});
    EXPECT_EQ(form->PixelsPerInch(), 192);
    EXPECT_EQ(window->params.clientWidth, 984);
    EXPECT_EQ(window->params.clientHeight, 946);
    // And back on a small one of another.
    window->MoveToDensity(240, {{0, 0, 1920, 1080}, {0, 0, 1920, 1080}});
    EXPECT_EQ(form->PixelsPerInch(), 219);
    EXPECT_EQ(form->ScreenPixelsPerInch(), 240);
    EXPECT_EQ(window->params.clientHeight, 1079);
}

// The launcher started on a screen of the parameter's density.
class ScaledLauncher : public LauncherTest, public testing::WithParamInterface<int> {
protected:
    // GoogleTest makes the parameter available before it constructs the fixture, so GetParam() can
    // be read here already.
    ScaledLauncher() { pixelsPerInch = GetParam(); }
    int Scaled(int length) const { return vcl::ScaledLength(length, GetParam()); }
    std::vector<TB*> ActionButtons() const { return {form->B1, form->B2, form->B3}; }
};

// The list mixes whole and fractional scales; 100 leaves hardly any edge on a whole pixel before
// rounding. The suffix keeps the test names readable, and it must stay unique and free of
// punctuation, as GoogleTest requires of parameter names. PictureIsMadeOnceForTheDensity needs a
// row in its own table for each density added here.
INSTANTIATE_TEST_SUITE_P(Densities, ScaledLauncher, testing::Values(96, 100, 120, 144, 168, 192),
                         [](const testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "dpi"; });

TEST_P(ScaledLauncher, WindowAndControlsAreTheDesignScaled) {
    EXPECT_EQ(form->PixelsPerInch(), GetParam());
    EXPECT_EQ(window->params.pixelsPerInch, GetParam());
    EXPECT_EQ(window->params.clientWidth, Scaled(492));
    EXPECT_EQ(window->params.clientHeight, Scaled(473));
    EXPECT_EQ(form->Image1->BoundsRect(), (plat::Rect{0, 0, Scaled(492), Scaled(473)}));
    const struct {
        vcl::TControl* control;
        plat::Rect design;
        int fontHeight;
    } expected[] = {
        {form->B1, {150, 386, 260, 411}, -11},
        {form->B2, {264, 386, 374, 411}, -11},
        {form->B3, {378, 386, 488, 411}, -11},
        {form->Button1, {472, 4, 490, 22}, -12},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.control->Name());
        // The four edges are scaled one by one here instead of through ScaledBounds, so the check
        // does not lean on the function that the other tests use.
        EXPECT_EQ(e.control->BoundsRect(), (plat::Rect{Scaled(e.design.left), Scaled(e.design.top),
                                                       Scaled(e.design.right), Scaled(e.design.bottom)}));
        EXPECT_EQ(e.control->Font().Height(), Scaled(e.fontHeight));
    }
}

TEST_P(ScaledLauncher, ActionButtonsStayAlignedAndEvenlySpaced) {
    const plat::Rect b1 = form->B1->BoundsRect(), b2 = form->B2->BoundsRect(), b3 = form->B3->BoundsRect();
    for (const plat::Rect& r : {b2, b3}) {
        EXPECT_EQ(r.top, b1.top);
        EXPECT_EQ(r.bottom, b1.bottom);
        // Rounding the edges separately lets equal widths differ by a pixel. At 120, B1 runs from
        // 188 to 325 and is 137 wide, while B2 runs from 330 to 468 and is 138 wide. The gaps are
        // allowed the same single pixel, but tops and bottoms must match exactly because all three
        // come from the same design values.
        EXPECT_LE(std::abs(r.Width() - b1.Width()), 1);
    }
    EXPECT_LE(std::abs((b2.left - b1.right) - (b3.left - b2.right)), 1);
    EXPECT_GT(b2.left - b1.right, 0);
    // The row ends as far from the window's right edge as the design's does, scaled.
    EXPECT_EQ(Scaled(492) - b3.right, Scaled(492) - Scaled(488));
}

TEST_P(ScaledLauncher, PictureIsMadeOnceForTheDensity) {
    // The recorded calls are cleared first, so that the drawing examined below comes from this one
    // repaint.
    window->dc.calls.clear();
    form->Invalidate();
    window->PaintPending();
    const std::vector<std::string> drawing = window->dc.Drawing();
    ASSERT_FALSE(drawing.empty());
    // As decoded at 96 dpi; resized from there at every other density, only
    // what the window shows.
    const struct {
        // At 96 the bitmap is larger than the 492x473 window because it is drawn as decoded. At
        // the other densities it is cut to the client area: at 100 the full picture would be about
        // 516x521, but only 513x493 is made.
        int ppi;
        const char* bitmap;
    } sizes[] = {{96, "495x500"}, {100, "513x493"}, {120, "615x591"}, {144, "738x710"}, {168, "861x828"},
                 {192, "984x946"}};
    const auto size = std::find_if(std::begin(sizes), std::end(sizes), [](const auto& s) { return s.ppi == GetParam(); });
    // Stops the test before size is dereferenced when a density has no row in the table.
    ASSERT_NE(size, std::end(sizes));
    EXPECT_EQ(drawing[0], std::string("DrawBitmap ") + size->bitmap + " at 0,0");
}

TEST_P(ScaledLauncher, HoverGrowsByDevicePixelsAndAPointAndRestoresExactly) {
    for (TB* button : ActionButtons()) {
        SCOPED_TRACE(button->Name());
        const plat::Rect rest = button->BoundsRect();
        const int height = button->Font().Height();
        events().MouseMove(rest.left + rest.Width() / 2, rest.top + rest.Height() / 2);
        ASSERT_TRUE(button->Enlarged());
        // The growth is 2 pixels on the left and right and 1 on the top and bottom at every
        // density; it is not scaled. The font does follow the density, as it goes from 8 to 9
        // points.
        EXPECT_EQ(button->BoundsRect(), (plat::Rect{rest.left - 2, rest.top - 1, rest.right + 2, rest.bottom + 1}));
        vcl::TFont grown;
        grown.SetPixelsPerInch(GetParam());
        grown.SetSize(9);
        EXPECT_EQ(button->Font().Height(), grown.Height());
        // Heights are negative, so the smaller number is the larger type: at 144 the font goes
        // from -17 to -18.
        EXPECT_LT(button->Font().Height(), height);
        // The point 1,1 lies outside the three action buttons at every density, so the button must
        // shrink back before the loop reaches the next one.
        events().MouseMove(1, 1);
        EXPECT_FALSE(button->Enlarged());
        EXPECT_EQ(button->BoundsRect(), rest);
        EXPECT_EQ(button->Font().Height(), height);
    }
}

TEST_P(ScaledLauncher, MovingToAnotherDensityRescalesFromTheDesign) {
    const plat::Rect b1 = form->B1->BoundsRect();
    const int height = form->B1->Font().Height();
    // With B2 grown under the pointer as the window moves.
    events().MouseMove(vcl::ScaledLength(300, GetParam()), vcl::ScaledLength(398, GetParam()));
    ASSERT_TRUE(form->B2->Enlarged());
    // The densities go up and down so that sizes worked out from the previous density, and not
    // from the design, would show. The height 473 is 710 at 144; taking 710 down to 120 gives 592,
    // while the design gives 591. The starting density is skipped, so the move back to it after
    // the loop is always a real change.
    for (int ppi : {144, 120, 192, 168, 96}) {
        if (ppi == GetParam()) continue;
        SCOPED_TRACE(ppi);
        window->MoveToDensity(ppi);
        // The growth has to be gone after the move, otherwise the bounds and font checked below
        // would carry the extra pixels and the extra point.
        EXPECT_FALSE(form->B2->Enlarged());
        EXPECT_EQ(window->params.clientWidth, vcl::ScaledLength(492, ppi));
        EXPECT_EQ(window->params.clientHeight, vcl::ScaledLength(473, ppi));
        EXPECT_EQ(form->B2->BoundsRect(), vcl::ScaledBounds({264, 386, 374, 411}, ppi));
        EXPECT_EQ(form->B2->Font().Height(), vcl::ScaledLength(-11, ppi));
        EXPECT_EQ(form->Button1->Font().Height(), vcl::ScaledLength(-12, ppi));
        EXPECT_EQ(form->Image1->BoundsRect(), (plat::Rect{0, 0, vcl::ScaledLength(492, ppi), vcl::ScaledLength(473, ppi)}));
    }
    window->MoveToDensity(GetParam());
    EXPECT_EQ(form->B1->BoundsRect(), b1);
    EXPECT_EQ(form->B1->Font().Height(), height);
    EXPECT_TRUE(form->B1->Font().Bold()) << "B1 keeps the focus look";
    // The whole window repaints at the new size.
    window->dc.calls.clear();
    window->PaintPending();
    const std::vector<std::string>& calls = window->dc.calls;
    // The clip must cover the new client size. A repaint limited to the area of the previous,
    // smaller window would leave the rest undrawn.
    const std::string whole = "clip (0,0," + std::to_string(Scaled(492)) + "," + std::to_string(Scaled(473)) + ")";
    EXPECT_NE(std::find(calls.begin(), calls.end(), whole), calls.end()) << "the picture, over the whole window";
    ASSERT_FALSE(window->dc.Drawing().empty());
    // rfind with position 0 can match only at the start of the string, so this tests the prefix.
    EXPECT_EQ(window->dc.Drawing()[0].rfind("DrawBitmap ", 0), 0u) << "the picture first, covering the form's colour";
}

TEST(Density, AFormMadeInCodeTakesItsLayoutAsTheDesign) {
    auto owned = std::make_unique<fake::FakePlatform>();
    // The raw pointer is taken before ownership moves to the application, since the test still
    // needs the fake to reach its window.
    fake::FakePlatform* platform = owned.get();
    ASSERT_TRUE(vcl::Application->Initialize(std::move(owned)));
    vcl::TForm form(nullptr);
    form.SetBounds(0, 0, 200, 100);
    form.Font().SetHeight(-11);
    vcl::TButton* button = form.Adopt(std::make_unique<vcl::TButton>(&form));
    button->SetParent(&form);
    // These are left, top, width and height, so the edges are 10, 20, 85 and 45. At 144 the right
    // edge is 127.5 and the bottom 67.5, which round to 128 and 68. Only the form's font is set,
    // yet the button is expected to show -17 and later -11, so it takes its font from its parent.
    button->SetBounds(10, 20, 75, 25);
    form.Show();
    ASSERT_NE(platform->window, nullptr);
    platform->window->MoveToDensity(144);
    EXPECT_EQ(platform->window->params.clientWidth, 300);
    EXPECT_EQ(platform->window->params.clientHeight, 150);
    EXPECT_EQ(button->BoundsRect(), (plat::Rect{15, 30, 128, 68}));
    EXPECT_EQ(button->Font().Height(), -17);
    platform->window->MoveToDensity(96);
    EXPECT_EQ(button->BoundsRect(), (plat::Rect{10, 20, 85, 45}));
    EXPECT_EQ(button->Font().Height(), -11);
}

// A test card: fine grain and hard edges, as a photograph's detail.
std::vector<std::uint8_t> Card(int width, int height) {
    std::vector<std::uint8_t> rgb(std::size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &rgb[(std::size_t(y) * width + x) * 3];
            // Red rises by 7 per pixel and wraps at 256, so two neighbours in a row never have the
            // same value; the count of equal neighbours in the resampling test depends on this.
            // Green has one hard edge in the middle, and blue is a pattern of blocks 3 wide and 5
            // high.
            p[0] = std::uint8_t((x * 7 + y * 3) % 256);
            p[1] = std::uint8_t(x < width / 2 ? 40 : 220);
            p[2] = std::uint8_t(((x / 3 + y / 5) % 2) ? 200 : 30);
        }
    return rgb;
}

vcl::PictureView Rgb(const std::vector<std::uint8_t>& rgb, int width, int height) {
    // The view points into the vector's own bytes, so the vector must outlive it. Rows are packed,
    // with no padding after the last pixel.
    return {width, height, rgb.data(), std::size_t(width) * 3, 3};
}

// The textbook bilinear resize, in floating point, pixel centres aligned.
double BilinearAt(const std::vector<std::uint8_t>& rgb, int width, int height, double scale, int x, int y, int c) {
    auto at = [&](int sx, int sy) {
        // Samples beyond the picture take the nearest edge pixel.
        sx = std::max(0, std::min(width - 1, sx));
        sy = std::max(0, std::min(height - 1, sy));
        return double(rgb[(std::size_t(sy) * width + sx) * 3 + c]);
    };
    const double fx = (x + 0.5) / scale - 0.5, fy = (y + 0.5) / scale - 0.5;
    // floor is needed because the position can be negative. At scale 2, x = 0 maps to -0.25, which
    // gives x0 = -1 and ax = 0.75; a plain cast would give 0 and a weight of -0.25.
    const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
    const double ax = fx - x0, ay = fy - y0;
    return (at(x0, y0) * (1 - ax) + at(x0 + 1, y0) * ax) * (1 - ay) + (at(x0, y0 + 1) * (1 - ax) + at(x0 + 1, y0 + 1) * ax) * ay;
}

TEST(Resampling, FollowsASmoothReferenceWithoutBlocksAndKeepsFlatAreasFlat) {
    const int width = 60, height = 40;
    const std::vector<std::uint8_t> card = Card(width, height);
    // With 60x40 each of these densities gives whole sizes, such as 75x50 at 120 and 45x30 at 72,
    // so the reference's scale is exact and no error comes from rounding the size.
    for (int ppi : {120, 144, 192, 72}) {
        SCOPED_TRACE(ppi);
        const double scale = ppi / 96.0;
        const int scaledWidth = vcl::ScaledLength(width, ppi), scaledHeight = vcl::ScaledLength(height, ppi);
        vcl::PixelBuffer out;
        vcl::ResamplePicture(Rgb(card, width, height), scaledWidth, scaledHeight, scaledWidth, scaledHeight, out);
        ASSERT_EQ(out.size(), std::size_t(scaledWidth) * scaledHeight * 3);
        double error = 0;
        int equalNeighbours = 0;
        for (int y = 0; y < scaledHeight; ++y)
            for (int x = 0; x < scaledWidth; ++x)
                for (int c = 0; c < 3; ++c) {
                    const int got = out[(std::size_t(y) * scaledWidth + x) * 3 + c];
                    error += std::fabs(got - BilinearAt(card, width, height, scale, x, y, c));
                    if (c == 0 && x > 0 && got == out[(std::size_t(y) * scaledWidth + x - 1) * 3]) ++equalNeighbours;
                }
        // A cubic filter is sharper than bilinear, but close to it on average.
        EXPECT_LT(error / (double(scaledWidth) * scaledHeight * 3), 8.0);
        // Nearest-neighbour would repeat most red values of the ramp side by side.
        EXPECT_LT(equalNeighbours, scaledWidth * scaledHeight / 10);
    }
    // A flat picture stays flat only if the filter's weights add up to one at every position, the
    // edges included.
    const std::vector<std::uint8_t> flat(std::size_t(width) * height * 3, 77);
    vcl::PixelBuffer out;
    vcl::ResamplePicture(Rgb(flat, width, height), 150, 100, 150, 100, out);
    for (std::uint8_t v : out) ASSERT_EQ(v, 77);
}

TEST(Resampling, KeepsOnlyTheTopLeftPartAsTheWholeResizeHasIt) {
    const int width = 50, height = 30;
    const std::vector<std::uint8_t> card = Card(width, height);
    vcl::PixelBuffer whole, part;
    vcl::ResamplePicture(Rgb(card, width, height), 100, 60, 100, 60, whole);
    // The first pair of sizes sets the scale and the second says how much of the top left is kept.
    // Cutting must not change the scale. Both results are packed, so their rows are 73 * 3 and 100
    // * 3 bytes long.
    vcl::ResamplePicture(Rgb(card, width, height), 100, 60, 73, 41, part);
    ASSERT_EQ(part.size(), std::size_t(73) * 41 * 3);
    for (int y = 0; y < 41; ++y)
        for (int x = 0; x < 73 * 3; ++x) ASSERT_EQ(part[std::size_t(y) * 73 * 3 + x], whole[std::size_t(y) * 100 * 3 + x]) << x / 3 << "," << y;
}

// Any area, made on its own (as a repaint asks for it), is what the whole
// resize has there, handed on top to bottom in runs of whole rows.
TEST(Resampling, AnyAreaComesOutAsTheWholeResizeHasIt) {
    const int width = 50, height = 30;
    const std::vector<std::uint8_t> card = Card(width, height);
    vcl::PixelBuffer whole;
    vcl::ResamplePicture(Rgb(card, width, height), 120, 70, 110, 66, whole);
    vcl::PictureResizer resizer(Rgb(card, width, height), 120, 70, 110, 66);
    // The areas are the whole kept part, a piece from its inside, one that runs past the kept
    // 110x66 and must be cut to 100,50 to 110,66, and a single pixel.
    for (const plat::Rect& area : {plat::Rect{0, 0, 110, 66}, plat::Rect{37, 20, 81, 61}, plat::Rect{100, 50, 200, 90},
                                   plat::Rect{5, 64, 6, 65}}) {
        SCOPED_TRACE(std::to_string(area.left) + "," + std::to_string(area.top));
        const plat::Rect kept = plat::Intersect(area, {0, 0, 110, 66});
        int next = kept.top;
        // Each run must start where the last one ended, and its first byte belongs to column
        // kept.left, not to column 0. An ASSERT in here leaves only the lambda, so the check of
        // next after the call also catches runs that stop short.
        resizer.Make(area, [&](int top, int rows, const std::uint8_t* pixels, std::size_t stride) {
            ASSERT_EQ(top, next);
            ASSERT_GT(rows, 0);
            next += rows;
            for (int r = 0; r < rows; ++r)
                for (int x = 0; x < kept.Width() * 3; ++x)
                    ASSERT_EQ(pixels[std::size_t(r) * stride + std::size_t(x)],
                              whole[(std::size_t(top + r) * 110 + std::size_t(kept.left)) * 3 + std::size_t(x)])
                        << "at " << kept.left + x / 3 << "," << top + r;
        });
        EXPECT_EQ(next, kept.bottom);
    }
}

// A screen's four-byte pixels, rows padded beyond the picture: each byte
// resized as its channel of the three-byte picture is, the unused one too.
TEST(Resampling, ScreenPixelsComeOutAsTheirThreeBytesWould) {
    // The 12 extra bytes make each row 176 bytes long instead of 164, so a resize that ignored the
    // stride would read every row after the first from the wrong place.
    const int width = 41, height = 27, stride = width * 4 + 12;
    const std::vector<std::uint8_t> card = Card(width, height);
    std::vector<std::uint8_t> bgrx(std::size_t(stride) * height, 0xEE);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                bgrx[std::size_t(y) * stride + x * 4 + c] = card[(std::size_t(y) * width + x) * 3 + c];
    for (int ppi : {192, 110, 80}) {
        SCOPED_TRACE(ppi);
        const int w = vcl::ScaledLength(width, ppi), h = vcl::ScaledLength(height, ppi);
        vcl::PixelBuffer three, four;
        // Three columns and two rows are left off so that the cut is tested for four-byte pixels
        // too.
        vcl::ResamplePicture(Rgb(card, width, height), w, h, w - 3, h - 2, three);
        vcl::ResamplePicture({width, height, bgrx.data(), std::size_t(stride), 4}, w, h, w - 3, h - 2, four);
        ASSERT_EQ(four.size(), std::size_t(w - 3) * (h - 2) * 4);
        for (std::size_t p = 0; p < four.size() / 4; ++p) {
            for (int c = 0; c < 3; ++c) ASSERT_EQ(four[p * 4 + c], three[p * 3 + c]) << "pixel " << p << ", byte " << c;
            // The fourth byte is 0xEE throughout the source, so as a flat channel it must come out
            // unchanged.
            ASSERT_EQ(four[p * 4 + 3], 0xEE) << "pixel " << p;
        }
    }
}

}  // namespace
