// GDI's drawing worked out in pixels, on a surface in memory: where the
// rasteriser puts spans, inversions and strings, against the pictures Wine's
// GDI draws. The X11 layer's tests check the same on a real display.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "GdiPictures.h"
#include "Raster.h"

namespace {

using namespace plat;
using Grid = std::vector<std::string>;
using Legend = std::map<ColorRef, char>;

// Glyphs of a fixed advance, each a box on the base line.
struct TestFont final : Font {
    TestFont(int advance, int ascent, int descent) : advance(advance), ascent(ascent), descent(descent) {}
    int advance, ascent, descent;
};
// The cast is unchecked, so a Surface can draw and measure with a TestFont and nothing else.
const TestFont& Of(const Font& font) { return static_cast<const TestFont&>(font); }

// The colours the X11 layer draws with, which the pictures were taken in.
class ClassicColors final : public SystemColors {
public:
    ColorRef SysColor(SysColorIndex index) const override { return ClassicSysColor(int(index)); }
};
const ClassicColors kClassicColors;

constexpr ColorRef kBackground = Rgb(10, 20, 30), kRed = Rgb(255, 0, 0), kBlue = Rgb(0, 0, 255);

class Surface final : public RasterDeviceContext {
public:
    // The pixels are laid out row by row in one vector, filled with the background. Reset comes
    // last because ClipTo works out the surface's height from width_ and pixels_, which must exist
    // by then. clip_ is set only in ClipTo, and nothing is painted outside it.
    Surface(int width, int height, ColorRef background = kBackground)
        : RasterDeviceContext(kClassicColors), width_(width), pixels_(std::size_t(width * height), background) {
        Reset({0, 0, width, height});
    }

    void DrawBitmap(const Bitmap&, int, int) override {}

    // Each pixel by its letter in `legend`, '?' for a colour not listed.
    std::string Show(const Legend& legend) const {
        // The leading newline puts the first row on its own line in a failure message. The
        // expected picture has to be written in the same form, newline included.
        std::string out = "\n";
        for (std::size_t i = 0; i < pixels_.size(); ++i) {
            auto found = legend.find(pixels_[i]);
            out += found == legend.end() ? '?' : found->second;
            // With a width of 20, a row ends after indexes 19, 39 and so on.
            if ((i + 1) % std::size_t(width_) == 0) out += '\n';
        }
        return out;
    }

    // Counts calls of InvertPixels, not pixels, so a test can tell one inversion of a whole frame
    // from several partial ones.
    int inversions = 0;

private:
    // The clip test is also the bounds check for the index. In a surface 12 wide, the pixel (2,1)
    // is at 1 * 12 + 2 = 14.
    void Paint(int x, int y, ColorRef color) {
        if (clip_.Contains(x, y)) pixels_[std::size_t(y * width_ + x)] = color;
    }
    // Cutting the clip down to the surface keeps Paint and InvertPixels inside the vector,
    // whatever rectangle comes in. The height is not stored: 120 pixels at a width of 12 make 10
    // rows.
    void ClipTo(const Rect& r) override { clip_ = Intersect(r, {0, 0, width_, int(pixels_.size()) / width_}); }
    // Right and bottom are exclusive, so an empty or reversed rectangle paints nothing.
    void FillSpan(const Rect& r, ColorRef color) override {
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) Paint(x, y, color);
    }
    // Exclusive-or with white turns black to white and back. A point listed twice in one call
    // would cancel itself out and leave a hole in the picture, so a caller's repeated points show
    // up here.
    void InvertPixels(const std::vector<Point>& points) override {
        ++inversions;
        for (const Point& p : points)
            if (clip_.Contains(p.x, p.y)) pixels_[std::size_t(p.y * width_ + p.x)] ^= 0xFFFFFF;
    }
    // A glyph is a box one column narrower than the advance, so neighbours stay apart: with an
    // advance of 3 and x at 7, the boxes take columns 7 to 8 and 10 to 11. They end just above the
    // base line, and the descent stays empty.
    void DrawString(const Font& font, std::string_view utf8, int x, int baseline, ColorRef color) override {
        const TestFont& f = Of(font);
        for (int i = 0; i < Characters(utf8); ++i)
            FillSpan({x + i * f.advance, baseline - f.ascent, x + (i + 1) * f.advance - 1, baseline}, color);
    }
    // The gap after the last glyph counts too: two characters at an advance of 3 measure 6, though
    // the ink ends after 5.
    int TextWidth(const Font& font, std::string_view utf8) const override {
        return Characters(utf8) * Of(font).advance;
    }
    int Ascent(const Font& font) const override { return Of(font).ascent; }
    int CellHeight(const Font& font) const override { return Of(font).ascent + Of(font).descent; }

    // Counts the bytes that don't have the form 10xxxxxx, which in UTF-8 only continue a
    // character. The two bytes C8 98 therefore count as one.
    static int Characters(std::string_view utf8) {
        int n = 0;
        for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
        return n;
    }

    int width_;
    std::vector<ColorRef> pixels_;
    // In surface pixels, with the origin already applied by the caller.
    Rect clip_;
};

// A surface of a picture's own size.
Surface SurfaceFor(const Grid& picture, ColorRef background = kBackground) {
    const Rect area = testsupport::AreaOf(picture);
    return Surface(area.Width(), area.Height(), background);
}

using testsupport::Shown;

const Legend kPenAndBrush{{kBackground, '.'}, {kRed, 'R'}, {kBlue, 'B'}};
const Legend kFrames = testsupport::FrameLegend(kBackground);

// How many pixels GDI's round join leaves out of each outer row of a wide
// pen's corner, outermost row first, as measured for widths 1 to 20.
TEST(CornerCut, MatchesGdiRoundJoinsUpToWidthTwenty) {
    // Entry width - 1 belongs to a pen of that width. Widths 1 and 2 have empty lists because
    // their corners stay square.
    const std::vector<std::vector<int>> measured = {
        {}, {}, {1}, {1}, {1}, {2, 1}, {2, 1}, {2, 1}, {3, 1, 1}, {3, 2, 1},
        {3, 2, 1}, {4, 2, 1, 1}, {4, 3, 2, 1}, {5, 3, 2, 1, 1}, {5, 3, 2, 1, 1},
        {5, 4, 2, 2, 1}, {6, 4, 3, 2, 1, 1}, {6, 4, 3, 2, 1, 1}, {7, 5, 3, 2, 2, 1, 1},
        {7, 5, 4, 3, 2, 1, 1}};
    for (int width = 1; width <= 20; ++width) {
        std::vector<int> cuts;
        // Walks the pen's whole width, but keeps only the rows with something left out. For width
        // 6, rows 0 and 1 give 2 and 1, and rows 2 to 5 must give 0, or the list would grow too
        // long.
        for (int row = 0; row < width; ++row)
            if (int cut = CornerCut(width, row)) cuts.push_back(cut);
        EXPECT_EQ(cuts, measured[std::size_t(width - 1)]) << "pen width " << width;
    }
}

// The origin moves the rectangle to (2,2,10,8), whose outline runs along columns 2 to 9 and rows 2
// to 7. A pen of 3 reaches one pixel to either side, which gives columns 1 to 10 and rows 1 to 8,
// less one pixel at each corner.
TEST(Raster, WidePenCentresOnTheOutlineFromTheOriginAndRoundsItsCorners) {
    Surface s(12, 10);
    s.SetOrigin(1, 1);
    s.SetPen(kRed, 3);
    // With a clear brush the inside keeps the background, so the colour given here must not
    // appear; it would show as '?'.
    s.SetBrush(0, BrushStyle::Clear);
    s.Rectangle(1, 1, 9, 7);
    EXPECT_EQ(s.Show({{kBackground, '.'}, {kRed, 'R'}}), Shown({"............",
                                                                "..RRRRRRRR..",
                                                                ".RRRRRRRRRR.",
                                                                ".RRRRRRRRRR.",
                                                                ".RRR....RRR.",
                                                                ".RRR....RRR.",
                                                                ".RRRRRRRRRR.",
                                                                ".RRRRRRRRRR.",
                                                                "..RRRRRRRR..",
                                                                "............"}));
}

TEST(Raster, RectangleMatchesGdi) {
    for (const testsupport::RectanglePicture& c : testsupport::Rectangles()) {
        // A new surface for each picture, so that nothing is left from the case before.
        Surface s = SurfaceFor(c.expected);
        s.SetPen(kRed, c.penWidth);
        s.SetBrush(kBlue, c.solidBrush ? BrushStyle::Solid : BrushStyle::Clear);
        s.Rectangle(c.rect.left, c.rect.top, c.rect.right, c.rect.bottom);
        EXPECT_EQ(s.Show(kPenAndBrush), Shown(c.expected)) << c.name;
    }
}

TEST(Raster, EdgesMatchGdi) {
    for (const testsupport::EdgePicture& c : testsupport::Edges()) {
        Surface s = SurfaceFor(c.expected);
        // The rectangle starts one pixel in, so a line drawn too far up or left would show in the
        // margin.
        s.DrawEdge({1, 1, 10, 8}, c.edge, c.sides);
        EXPECT_EQ(s.Show(kFrames), Shown(c.expected)) << c.name;
    }
}

TEST(Raster, PushButtonFramesMatchGdi) {
    for (const testsupport::PushButtonPicture& c : testsupport::PushButtonFrames()) {
        Surface s = SurfaceFor(c.expected);
        s.DrawPushButtonFrame(c.rect, c.pushed);
        EXPECT_EQ(s.Show(kFrames), Shown(c.expected)) << c.name;
    }
}

TEST(Raster, FocusFramesMatchGdiAndUndoThemselves) {
    const Legend inverted{{Rgb(0, 0, 0), '.'}, {Rgb(255, 255, 255), '~'}};
    for (const testsupport::FocusPicture& c : testsupport::FocusRectangles()) {
        // Starting from black makes an inverted pixel exactly white, the only other colour in the
        // legend.
        Surface s = SurfaceFor(c.expected, Rgb(0, 0, 0));
        // Set before drawing, since the dots of the frame are compared for this origin.
        s.SetOrigin(c.originX, 0);
        s.DrawFocusRect(c.rect);
        EXPECT_EQ(s.Show(inverted), Shown(c.expected)) << "origin " << c.originX;
        // One inversion of each pixel, whatever the walk visits twice, so a
        // second frame takes the first away.
        s.DrawFocusRect(c.rect);
        // One call for each of the two frames.
        EXPECT_EQ(s.inversions, 2);
        EXPECT_EQ(s.Show(inverted), Shown(Grid(c.expected.size(), std::string(c.expected.front().size(), '.'))));
    }
}

class RasterText : public ::testing::Test {
protected:
    // An advance of 3, 4 rows above the base line and 1 below: a cell 5 rows high.
    const TestFont font{3, 4, 1};
    const Legend legend{{kBackground, '.'}, {kRed, 'T'}, {Rgb(0, 0, 255), 'o'}, {Rgb(0, 255, 0), 'G'}};
    Surface s{20, 9};

    void SetUp() override {
        s.SetFont(&font);
        s.SetTextColor(kRed);
        s.SetBkColor(Rgb(0, 0, 255));
    }
};

TEST_F(RasterText, CentresTheShownTextAndUnderlinesItsMnemonic) {
    // "Ab" is 6 wide and 5 high, so it starts at column (20 - 6) / 2 = 7 and row (9 - 5) / 2 = 2.
    // The base line is then row 6, the last of the opaque background, and the underline lies one
    // row below it, as wide as the full advance of the A.
    s.DrawText("&Ab", {0, 0, 20, 9}, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    EXPECT_EQ(s.Show(legend), Shown({"....................",
                                     "....................",
                                     ".......TToTTo.......",
                                     ".......TToTTo.......",
                                     ".......TToTTo.......",
                                     ".......TToTTo.......",
                                     ".......oooooo.......",
                                     ".......TTT..........",
                                     "...................."}));
}

TEST_F(RasterText, StaysInItsRectangleAndThenGivesTheClipBack) {
    s.SetBkMode(BkMode::Transparent);
    s.SetOrigin(2, 1);
    // The rectangle covers columns 2 to 6 and rows 1 to 7 of the surface. The z would start at
    // column 8 and is cut off whole; the underline of the y would reach column 7 and loses its
    // last pixel.
    s.DrawText("x&yz", {0, 0, 5, 7}, 0);
    // Lands on columns 10 and 11 of row 0, above and to the right of the text's rectangle, so it
    // shows only if DrawText has put the wider clip back.
    s.FillRect({8, -1, 10, 0}, Rgb(0, 255, 0));
    EXPECT_EQ(s.Show(legend), Shown({"..........GG........",
                                     "..TT.TT.............",
                                     "..TT.TT.............",
                                     "..TT.TT.............",
                                     "..TT.TT.............",
                                     "....................",
                                     ".....TT.............",
                                     "....................",
                                     "...................."}));
}

}  // namespace
