// The drawing primitives, read back pixel by pixel from a picture the
// layer's device context painted, against what GDI draws
// (tests/support/GdiPictures.h).
#include "GdiPictures.h"
#include "TestSupport.h"
#include "X11DeviceContext.h"
#include "X11Fonts.h"

#include <X11/Xatom.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>

namespace x11test {
namespace {

using namespace plat;
using Grid = std::vector<std::string>;

constexpr ColorRef kBackground = Rgb(10, 20, 30);
constexpr ColorRef kRed = Rgb(255, 0, 0), kBlue = Rgb(0, 0, 255);

// Each call of Draw makes its own 160 by 60 picture, so nothing set on one device context reaches
// the next drawing. The result is text, one string per row and one character per pixel, with the
// legend naming the colours.
class DrawingTest : public X11Test {
protected:
    // Paints `draw` over a plain background and reads back `area`.
    Grid Draw(const std::function<void(DeviceContext&)>& draw, const Rect& area,
              const Legend& legend, ColorRef background = kBackground) {
        TestPicture picture(platform(), 160, 60);
        picture.Paint([&](DeviceContext& dc) {
            dc.FillRect({0, 0, 160, 60}, background);
            draw(dc);
        });
        return ReadGrid(display(), picture.pixmap(), area, legend);
    }
};

using testsupport::AreaOf;
using testsupport::Shown;

TEST_F(DrawingTest, RectangleMatchesGdiForPenWidthsOneToThree) {
    const Legend legend{{kBackground, '.'}, {kRed, 'R'}, {kBlue, 'B'}};
    for (const testsupport::RectanglePicture& c : testsupport::Rectangles()) {
        const Grid got = Draw(
            [&](DeviceContext& dc) {
                dc.SetPen(kRed, c.penWidth);
                // Blue is passed even with the clear brush, so a fill that ignored the style would
                // show up as 'B' in the grid.
                dc.SetBrush(kBlue, c.solidBrush ? BrushStyle::Solid : BrushStyle::Clear);
                dc.Rectangle(c.rect.left, c.rect.top, c.rect.right, c.rect.bottom);
            },
            AreaOf(c.expected), legend);
        EXPECT_EQ(Shown(got), Shown(c.expected)) << c.name;
    }
}

TEST_F(DrawingTest, RectangleFollowsTheOriginAndTheClip) {
    const Legend legend{{kBackground, '.'}, {kRed, 'R'}, {kBlue, 'B'}};
    const Grid got = Draw(
        [](DeviceContext& dc) {
            // The origin moves the rectangle but not the clip. The rectangle covers columns 2 to 7
            // and rows 1 to 4, and the clip ends before column 6, so columns 2 to 5 remain and the
            // right border at column 7 is cut off. A clip moved by the origin would reach column 7
            // and show that border.
            dc.SetOrigin(2, 1);
            dc.SetClip({0, 0, 6, 20});
            dc.SetPen(kRed, 1);
            dc.SetBrush(kBlue, BrushStyle::Solid);
            dc.Rectangle(0, 0, 6, 4);
        },
        {0, 0, 10, 6}, legend);
    EXPECT_EQ(Shown(got), Shown({"..........",
                                 "..RRRR....",
                                 "..RBBB....",
                                 "..RBBB....",
                                 "..RRRR....",
                                 ".........."}));
}

const Legend kFrameLegend = testsupport::FrameLegend(kBackground);

TEST_F(DrawingTest, DrawEdgeMatchesGdiForEveryKindAndSomeSides) {
    for (const testsupport::EdgePicture& c : testsupport::Edges()) {
        const Grid got = Draw([&](DeviceContext& dc) { dc.DrawEdge({1, 1, 10, 8}, c.edge, c.sides); },
                              AreaOf(c.expected), kFrameLegend);
        EXPECT_EQ(Shown(got), Shown(c.expected)) << c.name;
    }
}

TEST_F(DrawingTest, PushButtonFrameMatchesGdiUpAndPushed) {
    for (const testsupport::PushButtonPicture& c : testsupport::PushButtonFrames()) {
        const Grid got = Draw([&](DeviceContext& dc) { dc.DrawPushButtonFrame(c.rect, c.pushed); },
                              AreaOf(c.expected), kFrameLegend);
        EXPECT_EQ(Shown(got), Shown(c.expected)) << c.name;
    }
}

TEST_F(DrawingTest, FocusRectMatchesGdiDotForDot) {
    // Drawn on black, so each inverted pixel shows white.
    const Legend legend{{Rgb(0, 0, 0), '.'}, {Rgb(255, 255, 255), '~'}};
    for (const testsupport::FocusPicture& c : testsupport::FocusRectangles()) {
        const Grid got = Draw(
            [&](DeviceContext& dc) {
                // GDI's dots ignore these; they must not leak into ours.
                dc.SetTextColor(Rgb(0, 255, 0));
                dc.SetBkColor(Rgb(255, 0, 255));
                dc.SetOrigin(c.originX, 0);
                dc.DrawFocusRect(c.rect);
            },
            AreaOf(c.expected), legend, Rgb(0, 0, 0));
        EXPECT_EQ(Shown(got), Shown(c.expected))
            << "rect " << c.rect.left << "," << c.rect.top << "," << c.rect.right << ","
            << c.rect.bottom << " origin " << c.originX;
    }
}

TEST_F(DrawingTest, FocusRectInvertsSoDrawingItTwiceRestores) {
    const ColorRef face = platform().SysColor(SysColorIndex::ButtonFace);
    // The second colour is 212, 208, 200 inverted, so the legend fits only while the button face
    // is that grey: 255 - 212 = 43 and so on.
    const Legend legend{{face, 'F'}, {Rgb(255 - 212, 255 - 208, 255 - 200), 'x'}};
    const Grid once = Draw([&](DeviceContext& dc) { dc.DrawFocusRect({1, 1, 10, 8}); }, {0, 0, 12, 9},
                           legend, face);
    // Row 1 is the top edge of the rectangle, columns 1 to 9. Every second pixel from column 1 is
    // inverted, so 1, 3, 5, 7 and 9 show 'x'; column 10 is the exclusive right side and stays
    // plain.
    EXPECT_EQ(once[1], "FxFxFxFxFxFF");
    const Grid twice = Draw(
        [&](DeviceContext& dc) {
            dc.DrawFocusRect({1, 1, 10, 8});
            dc.DrawFocusRect({1, 1, 10, 8});
        },
        {0, 0, 12, 9}, legend, face);
    EXPECT_EQ(Shown(twice), Shown(Grid(9, std::string(12, 'F'))));
}

TEST_F(DrawingTest, FillRectAndDrawBitmapStayInsideTheClip) {
    const std::uint8_t rgb[] = {255, 0, 0, 0, 0, 255, 0, 0, 255, 255, 0, 0,
                                255, 0, 0, 0, 0, 255, 0, 0, 255, 255, 0, 0};
    std::unique_ptr<Bitmap> bitmap = platform().CreateBitmap(4, 2, rgb);
    ASSERT_EQ(bitmap->Width(), 4);
    ASSERT_EQ(bitmap->Height(), 2);
    const Legend legend{{kBackground, '.'}, {kRed, 'R'}, {kBlue, 'B'}, {Rgb(0, 255, 0), 'G'}};
    const Grid got = Draw(
        [&](DeviceContext& dc) {
            dc.SetClip({1, 0, 7, 6});
            dc.FillRect({0, 0, 9, 2}, Rgb(0, 255, 0));
            dc.SetOrigin(2, 3);
            // Origin 2, 3 plus the position 1, 0 puts the bitmap's corner at 3, 3, so it covers
            // columns 3 to 6 and rows 3 and 4. The fill above came before the origin was set and
            // starts at column 1 only because of the clip.
            dc.DrawBitmap(*bitmap, 1, 0);
        },
        {0, 0, 9, 6}, legend);
    EXPECT_EQ(Shown(got), Shown({".GGGGGG..",
                                 ".GGGGGG..",
                                 ".........",
                                 "...RBBR..",
                                 "...RBBR..",
                                 "........."}));
}

// A picture made as it is drawn: the source is asked for just the area the
// clip lets through, and that shows what the source made.
TEST_F(DrawingTest, ASourcedBitmapIsMadeOnlyWhereTheClipLetsItThrough) {
    // Records each area it is asked for and makes a pattern that depends on the picture's own
    // coordinates, so a piece made or placed one pixel off comes out with red and blue swapped.
    class Stripes final : public PictureSource {
    public:
        void Make(const Rect& area, const Rows& take) override {
            asked.push_back(area);
            // One row at a time, blue where x + y is even, red elsewhere.
            for (int y = area.top; y < area.bottom; ++y) {
                std::vector<std::uint8_t> row;
                for (int x = area.left; x < area.right; ++x) {
                    const bool blue = (x + y) % 2 == 0;
                    // Four bytes a pixel in the order blue, green, red and a zero, unlike the
                    // three bytes, red first, that CreateBitmap takes.
                    row.insert(row.end(), {std::uint8_t(blue ? 255 : 0), 0, std::uint8_t(blue ? 0 : 255), 0});
                }
                take(y, 1, row.data(), row.size());
            }
        }
        std::vector<Rect> asked;
    } stripes;
    std::unique_ptr<Bitmap> bitmap = platform().CreateSourcedBitmap(6, 4, stripes);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_TRUE(stripes.asked.empty()) << "nothing is made before it is drawn";
    const Legend legend{{kBackground, '.'}, {kRed, 'R'}, {kBlue, 'B'}};
    const Grid got = Draw(
        [&](DeviceContext& dc) {
            // The bitmap's corner lands at 1 + 1 = 2, so it covers columns 2 to 7 and rows 0 to 3.
            // The clip leaves columns 3 to 7 and rows 1 to 3, which in the bitmap's own
            // coordinates is 1 to 5 and 1 to 3. The first pixel there has x + y = 2, which is
            // even, so it is blue.
            dc.SetClip({3, 1, 8, 4});
            dc.SetOrigin(1, 0);
            dc.DrawBitmap(*bitmap, 1, 0);
        },
        {0, 0, 10, 5}, legend);
    EXPECT_EQ(Shown(got), Shown({"..........",
                                 "...BRBRB..",
                                 "...RBRBR..",
                                 "...BRBRB..",
                                 ".........."}));
    EXPECT_EQ(stripes.asked, (std::vector<Rect>{{1, 1, 6, 4}}));
}

// Text: where its ink falls, not how each glyph looks.
class TextTest : public DrawingTest {
protected:
    struct Ink {
        // The bounds start beyond any pixel of a 160 by 60 grid, so the first ink pixel replaces
        // all four. Without ink they stay as they are and count is 0.
        int left = 1000, top = 1000, right = -1, bottom = -1;  // inclusive
        int count = 0;
    };
    Ink InkOf(const Grid& grid) {
        Ink ink;
        for (int y = 0; y < int(grid.size()); ++y)
            for (int x = 0; x < int(grid[std::size_t(y)].size()); ++x)
                if (grid[std::size_t(y)][std::size_t(x)] != '.') {
                    ink.left = std::min(ink.left, x);
                    ink.right = std::max(ink.right, x);
                    ink.top = std::min(ink.top, y);
                    ink.bottom = std::max(ink.bottom, y);
                    ++ink.count;
                }
        return ink;
    }
    // Text in black on white: anything not white is ink.
    Grid DrawText(const std::string& text, const Rect& r, unsigned flags, const Rect& clip = {0, 0, 160, 60},
                  BkMode mode = BkMode::Transparent) {
        // Only white and the yellow background have characters here. Glyph edges may be smoothed
        // into shades of grey, so ink is told by not being '.' rather than by being black.
        const Legend legend{{Rgb(255, 255, 255), '.'}, {Rgb(255, 255, 0), 'o'}};
        return Draw(
            [&](DeviceContext& dc) {
                dc.SetClip(clip);
                dc.SetFont(font());
                dc.SetTextColor(Rgb(0, 0, 0));
                dc.SetBkColor(Rgb(255, 255, 0));
                dc.SetBkMode(mode);
                dc.DrawText(text, r, flags);
            },
            {0, 0, 160, 60}, legend, Rgb(255, 255, 255));
    }
    // The negative height asks for an em size of 11 pixels, without the font's internal leading,
    // as in a Windows LOGFONT; a positive one asks for the cell height.
    const x11::X11Font* font() { return platform().GetFont({"MS Sans Serif", -11, false}); }
    static constexpr unsigned kCentred = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
};

TEST_F(TextTest, CentresTheTextCellInTheRectangle) {
    const Rect r{20, 10, 130, 35};
    const Ink ink = InkOf(DrawText("Exit", r, kCentred));
    ASSERT_GT(ink.count, 0);
    const int width = font()->TextWidth("Exit");
    // The whole cell is centred, not the ink. With a cell 13 pixels high it would start at 10 +
    // (25 - 13) / 2 = 16.
    const int cellTop = r.top + (r.Height() - font()->CellHeight()) / 2;
    const int left = r.left + (r.Width() - width) / 2;
    EXPECT_NEAR(ink.left, left, 1);
    EXPECT_NEAR(ink.right + 1, left + width, 2);
    // Capitals stand on the baseline and reach about the cap height above it.
    EXPECT_EQ(ink.bottom, cellTop + font()->Ascent() - 1);
    EXPECT_GE(ink.top, cellTop);
}

TEST_F(TextTest, UnderlinesTheMnemonicLetterOnly) {
    const Rect r{20, 10, 130, 35};
    const Grid plain = DrawText("Exit", r, kCentred), marked = DrawText("&Exit", r, kCentred);
    const int cellTop = r.top + (r.Height() - font()->CellHeight()) / 2;
    // The letters end on row cellTop + Ascent - 1; one blank row follows, then the underline.
    const int underlineRow = cellTop + font()->Ascent() + 1;
    // Measured without the ampersand, which takes no room: the marked text must sit exactly where
    // the plain one does.
    const int left = r.left + (r.Width() - font()->TextWidth("Exit")) / 2;
    const int letter = font()->TextWidth("E");
    EXPECT_EQ(plain[std::size_t(underlineRow)], std::string(160, '.'));
    std::string expected(160, '.');
    expected.replace(std::size_t(left), std::size_t(letter), std::string(std::size_t(letter), 'x'));
    std::string row = marked[std::size_t(underlineRow)];
    std::replace_if(row.begin(), row.end(), [](char c) { return c != '.'; }, 'x');
    EXPECT_EQ(row, expected);
    // Apart from the underline, both show the same.
    for (std::size_t y = 0; y < plain.size(); ++y)
        if (int(y) != underlineRow) {
            EXPECT_EQ(plain[y], marked[y]) << "row " << y;
        }
}

TEST_F(TextTest, ClipsToTheRectangleAndToTheClip) {
    const std::string text = "A caption much wider than its box";
    const Ink inBox = InkOf(DrawText(text, {40, 10, 90, 35}, kCentred));
    EXPECT_GE(inBox.left, 40);
    EXPECT_LE(inBox.right, 89);
    // Here the rectangle is the whole picture and only the clip cuts. With a 13-pixel cell the
    // text would begin at row (60 - 13) / 2 = 23, two rows above the clip's top.
    const Ink inClip = InkOf(DrawText(text, {0, 0, 160, 60}, kCentred, {60, 25, 100, 60}));
    EXPECT_GE(inClip.left, 60);
    EXPECT_LE(inClip.right, 99);
    EXPECT_GE(inClip.top, 25);
    EXPECT_GT(inClip.count, 0);
}

TEST_F(TextTest, OpaqueModeFillsTheTextCellWithTheBackgroundColour) {
    const Rect r{20, 10, 130, 35};
    const Grid transparent = DrawText("Exit", r, kCentred, {0, 0, 160, 60}, BkMode::Transparent);
    const Grid opaque = DrawText("Exit", r, kCentred, {0, 0, 160, 60}, BkMode::Opaque);
    auto count = [](const Grid& g, char c) {
        int n = 0;
        for (const std::string& row : g) n += int(std::count(row.begin(), row.end(), c));
        return n;
    };
    EXPECT_EQ(count(transparent, 'o'), 0);
    const int width = font()->TextWidth("Exit"), cell = font()->CellHeight();
    const int cellTop = r.top + (r.Height() - cell) / 2, left = r.left + (r.Width() - width) / 2;
    // The corners of the cell are tested because the letters do not reach them: the first and last
    // pixels inside are yellow, and the pixels just above and to the left are still white.
    EXPECT_EQ(opaque[std::size_t(cellTop)][std::size_t(left)], 'o');
    EXPECT_EQ(opaque[std::size_t(cellTop + cell - 1)][std::size_t(left + width - 1)], 'o');
    EXPECT_EQ(opaque[std::size_t(cellTop - 1)][std::size_t(left)], '.');
    EXPECT_EQ(opaque[std::size_t(cellTop)][std::size_t(left - 1)], '.');
}

// What fontconfig matched for a font.
std::string Family(const x11::X11Font* f) {
    // The string belongs to the pattern, so it is copied before the function returns; name stays
    // null when the pattern has no family, which gives an empty string.
    FcChar8* name = nullptr;
    FcPatternGetString(f->xft->pattern, FC_FAMILY, 0, &name);
    return name ? reinterpret_cast<const char*>(name) : "";
}
double PixelSize(const x11::X11Font* f) {
    double size = 0;
    FcPatternGetDouble(f->xft->pattern, FC_PIXEL_SIZE, 0, &size);
    return size;
}
int Weight(const x11::X11Font* f) {
    int weight = 0;
    FcPatternGetInteger(f->xft->pattern, FC_WEIGHT, 0, &weight);
    return weight;
}

TEST_F(DrawingTest, FontsAreCachedAndSizedInPixelsLikeWindows) {
    const x11::X11Font* small = platform().GetFont({"MS Sans Serif", -11, false});
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(platform().GetFont({"MS Sans Serif", -11, false}), small);
    const x11::X11Font* bold = platform().GetFont({"MS Sans Serif", -11, true});
    ASSERT_NE(bold, nullptr);
    EXPECT_NE(bold, small);

    EXPECT_EQ(Family(small), "Liberation Sans");
    EXPECT_DOUBLE_EQ(PixelSize(small), 11.0);
    EXPECT_GE(Weight(bold), FC_WEIGHT_BOLD);
    EXPECT_LT(Weight(small), FC_WEIGHT_BOLD);

    // A positive height is the height of the whole cell, so this font is checked by its CellHeight
    // of 16, while the -11 above is checked by its pixel size of 11.
    const x11::X11Font* arial = platform().GetFont({"Arial", 16, false});
    ASSERT_NE(arial, nullptr);
    EXPECT_EQ(Family(arial), "Liberation Sans");
    EXPECT_EQ(arial->CellHeight(), 16);
}

TEST_F(DrawingTest, FontSizeIgnoresTheServersDpi) {
    // Xft takes the dpi from the resources on the root window when a display opens.
    Display* d = desktop_.display();
    const std::string resources = "Xft.dpi:\t192\n";
    XChangeProperty(d, DefaultRootWindow(d), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(resources.data()), int(resources.size()));
    // The property must be on the server before the next connection opens, as that one reads it
    // while opening.
    XSync(d, False);
    x11::X11Platform other;
    std::string error;
    // Kept rather than asserted at once: an ASSERT that fails leaves the test, and the property
    // would then stay on the root window for later displays.
    const bool opened = OpenPatiently(other, error);
    XDeleteProperty(d, DefaultRootWindow(d), XA_RESOURCE_MANAGER);
    XSync(d, False);
    ASSERT_TRUE(opened) << error;
    // Shows that the new connection did pick up the resources; without them the size below would
    // prove nothing about the dpi.
    ASSERT_NE(XResourceManagerString(other.connection().display()), nullptr);
    const x11::X11Font* f = other.GetFont({"MS Sans Serif", -11, false});
    ASSERT_NE(f, nullptr);
    // Taken as points at 192 dpi, 11 would be 11 * 192 / 72 = 29.3 pixels.
    EXPECT_DOUBLE_EQ(PixelSize(f), 11.0);
    EXPECT_EQ(f->CellHeight(), platform().GetFont({"MS Sans Serif", -11, false})->CellHeight());
}

}  // namespace
}  // namespace x11test
