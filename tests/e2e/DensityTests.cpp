// The launcher on screens of several densities (Xft.dpi; 100 dpi is no step
// the decoder scales to, so the picture is resampled there): the window's size,
// every button where the scaled layout puts it, captions that fit in every
// state, the picture resampled smoothly, and the hover growth in device
// pixels.
#include "DensityChecks.h"

namespace e2e {
namespace {

class DensityTest : public LauncherTest, public testing::WithParamInterface<int> {
protected:
    int PixelsPerInch() const override { return GetParam(); }
    testing::AssertionResult EdgesAt(const Control& c, const Rgb& leftTop, const Rgb& rightBottom) const {
        return e2e::EdgesAt(screen_, Client(), c, leftTop, rightBottom);
    }
    testing::AssertionResult CaptionFits(const Control& c, const Rgb& text, const Rgb& face) const {
        return e2e::CaptionFits(screen_, Client(), c, text, face, GetParam());
    }
    Box Client() const { return {ScreenX(0), ScreenY(0), Scaled(kWindowWidth), Scaled(kWindowHeight)}; }
};

INSTANTIATE_TEST_SUITE_P(Densities, DensityTest, testing::Values(96, 100, 120, 144, 192),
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

TEST_P(DensityTest, MessageBoxIsScaledToo) {
    fs::remove(Installer());
    ASSERT_TRUE(Start());
    Keys({"Return"});
    const std::optional<WindowId> box = WaitForMessageBox();
    ASSERT_TRUE(box) << "no message box";
    const std::optional<Box> inside = screen_.Geometry(*box);
    ASSERT_TRUE(inside);
    // A line or two of 8-point text above the OK button, margins round it;
    // with no window manager, the box's own frame and caption bar as well.
    const int frameWidth = WithWindowManager() ? 0 : 2 * 3;
    const int frameHeight = WithWindowManager() ? 0 : 2 * 3 + Scaled(18) + 1;
    EXPECT_GE(inside->height, Scaled(70) + frameHeight);
    EXPECT_LE(inside->height, Scaled(95) + frameHeight);
    EXPECT_GE(inside->width, Scaled(120) + frameWidth);
    Keys({"Return"});
    EXPECT_TRUE(MessageBoxGone());
}

TEST_P(DensityTest, PictureIsResampledSmoothlyFromTheTopLeft) {
    ASSERT_TRUE(Start());
    const PictureComparison picture = ComparePicture(screen_, Client(), GetParam());
    ASSERT_GT(picture.compared, long(Scaled(kWindowWidth)) * Scaled(kWindowHeight) * 3 / 4);
    EXPECT_LT(picture.meanDifference, 3.0) << "mean difference from the bilinear reference";
    EXPECT_LT(double(picture.far) / double(picture.compared), 0.01) << "pixels far from the bilinear reference";
    if (GetParam() == 96) {
        EXPECT_EQ(picture.far, 0) << "at 96 dpi the picture is shown as decoded";
        return;
    }
    // Below 1.25 times, nearest-neighbour scaling repeats fewer than one
    // column in five, too few to tell from the picture's own grain.
    if (GetParam() * 4 < 96 * 5) return;
    // Repeated pixels side by side are what blocks are made of; a smooth
    // resize of a grainy picture has well under half as many as
    // nearest-neighbour scaling.
    EXPECT_LT(picture.repeatedNeighbours, picture.nearestNeighbourRepeats / 2)
        << picture.repeatedNeighbours << " repeated neighbours, nearest-neighbour would give "
        << picture.nearestNeighbourRepeats;
}

// The picture at densities the decoder would enlarge by itself (144, 192:
// 12 and 16 pixels a block), that it cannot (110) and beyond its 16/8 (240),
// on a display large enough for all (e2e_pictures): a Catmull-Rom
// enlargement of the 96-dpi picture, with no grid of blocks.
class PictureTest : public LauncherTest, public testing::WithParamInterface<int> {
protected:
    int PixelsPerInch() const override { return GetParam(); }
};

INSTANTIATE_TEST_SUITE_P(Pictures, PictureTest, testing::Values(110, 144, 192, 240),
                         [](const testing::TestParamInfo<int>& info) { return std::to_string(info.param) + "dpi"; });

TEST_P(PictureTest, IsACatmullRomEnlargementWithoutABlockGrid) {
    ASSERT_TRUE(Start());
    const int width = Scaled(kWindowWidth), height = Scaled(kWindowHeight);
    // From the top-left corner, the whole window its own.
    ASSERT_EQ(screen_.Geometry(window()), (Box{ScreenX(0), ScreenY(0), width, height}));
    const SmoothnessComparison picture = CompareSmoothness(screen_, {ScreenX(0), ScreenY(0), width, height}, GetParam());
    ASSERT_GT(picture.compared, long(width) * height * 3 / 4);
    ASSERT_GT(picture.blockEdges, 10000);
    // Two passes, each rounded to a whole level (half a level off at most),
    // with weights of 14 bits: less than a level off on average (0.3-0.8
    // here). Where the decoder enlarged the picture itself, each 8x8 block
    // on its own, it was 1.3 (144 dpi) and 1.4 (192 dpi) off.
    EXPECT_LT(picture.meanDifference, 1.0) << "mean difference from the Catmull-Rom reference";
    // The 96-dpi picture has its own blocks: across their edges even the
    // reference steps more than inside them (1.06 to 1.31 times as much).
    // An enlargement adds no step of its own there; the decoder's did (at
    // 192 dpi 2.1 times the step inside its 16-pixel blocks, at 144 1.5).
    const double edgesToInner = picture.blockEdgeStep / picture.innerStep;
    const double referenceEdgesToInner = picture.referenceBlockEdgeStep / picture.referenceInnerStep;
    EXPECT_LT(edgesToInner, referenceEdgesToInner + 0.05)
        << "across block edges " << picture.blockEdgeStep << ", inside " << picture.innerStep
        << "; the reference " << picture.referenceBlockEdgeStep << " and " << picture.referenceInnerStep;
}

}  // namespace
}  // namespace e2e
