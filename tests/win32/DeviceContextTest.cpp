// The drawing primitives of the Win32 device context, read back as pixels
// from the memory DC they draw on, against what GDI draws
// (tests/support/GdiPictures.h, whose legend this follows; K is black).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "DeviceContext.h"
#include "GdiPictures.h"
#include "TestSupport.h"

namespace {

using testsupport::Picture;

// Green, so that untouched pixels stand apart from the red and blue the tests draw with and from
// the system's greys.
constexpr COLORREF kPaper = RGB(0, 255, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// The first match wins, so the order decides where two system colours are equal. A colour outside
// the legend becomes '?', which shows up in the comparison as a mismatch.
char Symbol(COLORREF c) {
    if (c == kPaper) return '.';
    // Paper with all its bits inverted: 0x00FF00 becomes 0xFF00FF, which is what the focus
    // rectangle leaves behind.
    if (c == (kPaper ^ 0xFFFFFF)) return '~';
    if (c == kRed) return 'R';
    if (c == kBlue) return 'B';
    if (c == RGB(0, 0, 0)) return 'K';
    // Highlight before light: they would only clash in a scheme we do not use.
    if (c == GetSysColor(COLOR_BTNHIGHLIGHT)) return 'h';
    // One letter stands for two system colours, so it is given only where the scheme has them
    // equal.
    if (c == GetSysColor(COLOR_BTNFACE) && c == GetSysColor(COLOR_3DLIGHT)) return 'l';
    if (c == GetSysColor(COLOR_BTNSHADOW)) return 's';
    if (c == GetSysColor(COLOR_3DDKSHADOW)) return 'd';
    return '?';
}

// Draws through dc_ on a memory surface of 120 by 40 and reads the pixels back as letters. Each
// test starts on clean paper with its own surface.
class DeviceContextTest : public ::testing::Test {
protected:
    DeviceContextTest() { Clear(); }

    // Paper all over, in window pixels.
    void Clear() {
        // Passing `origin` saves the one in force, so a test that has moved it goes on drawing
        // where it was.
        POINT origin{};
        SetViewportOrgEx(surface_.Dc(), 0, 0, &origin);
        const RECT all{0, 0, surface_.Width(), surface_.Height()};
        ::FillRect(surface_.Dc(), &all, cache_.BrushFor(kPaper));
        SetViewportOrgEx(surface_.Dc(), origin.x, origin.y, nullptr);
    }

    // Window pixels, whatever origin the context is at.
    Picture Pixels(const plat::Rect& area) const {
        // GetPixel takes logical coordinates, so the origin is set to 0,0 for reading and put back
        // below. The method is const for the fixture, though the DC changes for that time.
        POINT origin{};
        SetViewportOrgEx(surface_.Dc(), 0, 0, &origin);
        Picture rows;
        // Right and bottom are exclusive, as in the rectangles GDI takes.
        for (int y = area.top; y < area.bottom; ++y) {
            std::string row;
            for (int x = area.left; x < area.right; ++x) row += Symbol(GetPixel(surface_.Dc(), x, y));
            rows.push_back(row);
        }
        SetViewportOrgEx(surface_.Dc(), origin.x, origin.y, nullptr);
        return rows;
    }
    // What a picture shows: from the corner, its own size.
    Picture PixelsLike(const Picture& picture) const { return Pixels(testsupport::AreaOf(picture)); }
    std::string Row(int y, int left, int right) const { return Pixels({left, y, right, y + 1})[0]; }
    // Each row of an area one pixel wide is a single letter; joined, they read from top to bottom.
    std::string Column(int x, int top, int bottom) const {
        std::string column;
        for (const auto& row : Pixels({x, top, x + 1, bottom})) column += row;
        return column;
    }

    // The order of these members matters. The surface is made from the screen DC, and destruction
    // runs backwards: saved_ goes while the surface and the cache still exist, which counts
    // because GDI objects must not be deleted while a DC has them selected.
    testsupport::WindowDc screen_;
    win32::OffscreenSurface surface_{screen_.get(), 120, 40};
    win32::GdiCache cache_;
    win32::SavedState saved_{surface_.Dc()};
    win32::GdiDeviceContext dc_{surface_.Dc(), cache_};
};

}  // namespace

namespace testsupport {
// Names the cases in test listings, instead of a dump of their bytes.
void PrintTo(const EdgePicture& c, std::ostream* out) { *out << c.name; }
// GoogleTest finds PrintTo through the namespace of the argument, so both overloads have to stand
// in testsupport, where the types are.
void PrintTo(const RectanglePicture& c, std::ostream* out) { *out << c.name; }
}  // namespace testsupport

namespace {

// Names each instance after its case. GoogleTest wants such names unique and made of letters,
// digits and underscores, so a new case must keep to that.
template <class Case>
std::string NameOf(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

class DrawEdgeTest : public DeviceContextTest, public ::testing::WithParamInterface<testsupport::EdgePicture> {};

TEST_P(DrawEdgeTest, PaintsTheBordersOfTheKindOnTheSidesAsked) {
    // The same rectangle for all kinds. It begins at 1,1, so a border drawn a pixel too far up or
    // left lands on paper that the picture shows.
    dc_.DrawEdge({1, 1, 10, 8}, GetParam().edge, GetParam().sides);
    EXPECT_EQ(PixelsLike(GetParam().expected), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DrawEdgeTest, ::testing::ValuesIn(testsupport::Edges()), NameOf<testsupport::EdgePicture>);

class RectangleTest : public DeviceContextTest,
                      public ::testing::WithParamInterface<testsupport::RectanglePicture> {};

TEST_P(RectangleTest, OutlinesInThePenAndFillsInTheBrush) {
    const testsupport::RectanglePicture& c = GetParam();
    dc_.SetPen(kRed, c.penWidth);
    // The brush is blue in both styles, so a clear brush that painted after all would show as B.
    dc_.SetBrush(kBlue, c.solidBrush ? plat::BrushStyle::Solid : plat::BrushStyle::Clear);
    dc_.Rectangle(c.rect.left, c.rect.top, c.rect.right, c.rect.bottom);
    EXPECT_EQ(PixelsLike(c.expected), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Pens, RectangleTest, ::testing::ValuesIn(testsupport::Rectangles()),
                         NameOf<testsupport::RectanglePicture>);

TEST_F(DeviceContextTest, ButtonSizedRectangleWithTwoPixelPen) {
    dc_.SetPen(kRed, 2);
    dc_.SetBrush(kBlue, plat::BrushStyle::Solid);
    dc_.Rectangle(2, 2, 108, 23);
    // The two-pixel pen lies across the left edge but inside the right one: red at x 1 and 2, blue
    // from 3 to 105, red at 106 and 107. That makes 1 + 2 + 103 + 2 + 2 = 110 letters.
    EXPECT_EQ(Row(10, 0, 110), "." + std::string(2, 'R') + std::string(103, 'B') + std::string(2, 'R') + "..");
    // The same downwards for 2 to 23: red at 1 and 2, blue from 3 to 20, red at 21 and 22.
    EXPECT_EQ(Column(50, 0, 25), "." + std::string(2, 'R') + std::string(18, 'B') + std::string(2, 'R') + "..");
}

TEST_F(DeviceContextTest, ClearBrushLeavesTheInside) {
    dc_.SetPen(kRed, 1);
    dc_.SetBrush(kBlue, plat::BrushStyle::Clear);
    dc_.Rectangle(1, 1, 5, 4);
    // Right and bottom are exclusive: the outline covers columns 1 to 4 and rows 1 to 3, and the
    // two pixels inside stay paper.
    EXPECT_EQ(Pixels({0, 0, 6, 5}), (Picture{"......", ".RRRR.", ".R..R.", ".RRRR.", "......"}));
}

TEST_F(DeviceContextTest, OriginMovesDrawingAndClipStaysInWindowPixels) {
    dc_.SetOrigin(3, 2);
    // Set after the origin, yet not moved by it: the clip's left edge is window column 4.
    dc_.SetClip({4, 2, 20, 20});
    // Lands on window columns 3 to 5 and rows 2 to 3. The clip cuts column 3, which leaves two
    // reds in each row.
    dc_.FillRect({0, 0, 3, 2}, kRed);
    dc_.SetPen(kBlue, 1);
    dc_.SetBrush(kBlue, plat::BrushStyle::Solid);
    dc_.Rectangle(0, 3, 2, 4);
    // The picture starts at column 2, so its third letter is column 4, the first one inside the
    // clip.
    EXPECT_EQ(Pixels({2, 1, 8, 7}), (Picture{"......", "..RR..", "..RR..", "......", "..B...", "......"}));
}

TEST_F(DeviceContextTest, EachPenAndBrushIsMadeOncePerColour) {
    // Asks the DC what is selected, so the test compares GDI handles and not pixels.
    const auto current = [&](UINT type) { return GetCurrentObject(surface_.Dc(), type); };
    dc_.SetPen(kRed, 1);
    const HGDIOBJ thinRed = current(OBJ_PEN);
    dc_.SetPen(kRed, 2);
    // The width counts as well as the colour: the same red at two pixels is another pen, and going
    // back to one pixel finds the first again.
    EXPECT_NE(current(OBJ_PEN), thinRed);
    dc_.SetPen(kRed, 1);
    EXPECT_EQ(current(OBJ_PEN), thinRed);

    dc_.SetBrush(kRed, plat::BrushStyle::Solid);
    const HGDIOBJ red = current(OBJ_BRUSH);
    dc_.SetBrush(kBlue, plat::BrushStyle::Solid);
    EXPECT_NE(current(OBJ_BRUSH), red);
    dc_.SetBrush(kRed, plat::BrushStyle::Solid);
    EXPECT_EQ(current(OBJ_BRUSH), red);
}

// The focus rectangle inverts every other pixel of its outline, walking it
// counter-clockwise from the top-right pixel, which is inverted. Under Wine
// the text and background colours do not matter; drawing it again undoes it.
Picture ExpectedFocus(const plat::Rect& r, const plat::Rect& area) {
    // An empty rectangle passes none of the four loops below, so ExpectedFocus({}, area) is plain
    // paper.
    Picture rows(std::size_t(area.Height()), std::string(std::size_t(area.Width()), '.'));
    const auto invert = [&](int x, int y) { rows[y - area.top][x - area.left] = '~'; };
    // Counts on across the sides, so the alternation runs round the corners instead of starting
    // anew on each side.
    int step = 0;
    const auto walk = [&](int x, int y) {
        if (step++ % 2 == 0) invert(x, y);
    };
    // Top, left, bottom, right; each side leaves out the corner already walked. For {1,1,8,6} that
    // is 7 + 4 + 6 + 3 = 20 steps, of which the 10 even ones invert: x 7, 5, 3, 1 on top, then y 3
    // and 5 on the left, and so on.
    for (int x = r.right - 1; x >= r.left; --x) walk(x, r.top);
    for (int y = r.top + 1; y < r.bottom; ++y) walk(r.left, y);
    for (int x = r.left + 1; x < r.right; ++x) walk(x, r.bottom - 1);
    for (int y = r.bottom - 2; y > r.top; --y) walk(r.right - 1, y);
    return rows;
}

TEST_F(DeviceContextTest, FocusRectangleInvertsAlternatePixelsFromTheTopRight) {
    // Colours that would show as R or B if the drawing made use of them.
    dc_.SetTextColor(kRed);
    dc_.SetBkColor(kBlue);
    const plat::Rect area{0, 0, 30, 20};
    // Odd and even widths, heights and corners. The pattern must start at each rectangle's own
    // corner and not follow fixed pixel positions.
    const plat::Rect cases[] = {{1, 1, 9, 7}, {1, 1, 8, 6}, {2, 1, 9, 7}, {1, 2, 8, 8}, {2, 2, 13, 9}, {4, 1, 10, 12}};
    for (const auto& r : cases) {
        SCOPED_TRACE(::testing::Message() << "rect " << r.left << "," << r.top << "," << r.right << "," << r.bottom);
        dc_.DrawFocusRect(r);
        EXPECT_EQ(Pixels(area), ExpectedFocus(r, area));
        // Inverting twice restores the paper, which also leaves the surface ready for the next
        // case.
        dc_.DrawFocusRect(r);
        EXPECT_EQ(Pixels(area), ExpectedFocus({}, area));
    }
}

TEST_F(DeviceContextTest, FocusRectangleMatchesTheMeasuredPictures) {
    for (const testsupport::FocusPicture& c : testsupport::FocusRectangles()) {
        SCOPED_TRACE(::testing::Message() << "rect " << c.rect.left << "," << c.rect.top << "," << c.rect.right
                                          << "," << c.rect.bottom << " origin " << c.originX);
        dc_.SetOrigin(c.originX, 0);
        dc_.DrawFocusRect(c.rect);
        EXPECT_EQ(PixelsLike(c.expected), c.expected);
        // Needed between cases, as each is drawn once here and its inverted pixels would stay. The
        // origin does not matter to Clear.
        Clear();
    }
}

TEST_F(DeviceContextTest, FocusRectangleFollowsTheOrigin) {
    dc_.SetOrigin(5, 3);
    dc_.DrawFocusRect({1, 1, 9, 7});
    // The rectangle moved by 5 and 3: {1,1,9,7} becomes {6,4,14,10}, and the pattern starts at the
    // moved corner.
    EXPECT_EQ(Pixels({0, 0, 30, 20}), ExpectedFocus({6, 4, 14, 10}, {0, 0, 30, 20}));
}

TEST_F(DeviceContextTest, PushButtonFrameUpAndPushed) {
    for (const testsupport::PushButtonPicture& c : testsupport::PushButtonFrames()) {
        Clear();
        dc_.DrawPushButtonFrame(c.rect, c.pushed);
        EXPECT_EQ(PixelsLike(c.expected), c.expected) << c.name;
    }
}

TEST_F(DeviceContextTest, BitmapKeepsColoursAndRowsOfAnOddWidth) {
    // Three pixels a row: DIB rows are padded, ours are not.
    const std::uint8_t rgb[] = {255, 0, 0, 0, 0, 255, 0, 0, 0,  //
                                0, 0, 0, 255, 0, 0, 0, 0, 255};
    // Three pixels of three bytes make 9 bytes a row, while DIB rows are padded to a multiple of
    // four. Copying the block in one piece would shift the second row, which is why the two rows
    // differ in their order of colours.
    win32::DibBitmap bitmap(3, 2, rgb);
    dc_.SetOrigin(2, 1);
    dc_.DrawBitmap(bitmap, 1, 1);
    // The origin 2,1 and the place 1,1 add up to 3,2, one pixel in from the corner of the picture.
    // R first in the upper row shows that neither the rows nor red and blue are swapped.
    EXPECT_EQ(Pixels({2, 1, 8, 5}), (Picture{"......", ".RBK..", ".KRB..", "......"}));
}

class TextTest : public DeviceContextTest {
protected:
    // The box around the pixels of `ink` in `area`.
    plat::Rect Ink(const plat::Rect& area, char ink) const {
        // Starts inside out, so the first inked pixel sets all four sides. Without any ink it
        // stays that way, and the tests rely on Empty() being true for it.
        plat::Rect box{area.right, area.bottom, area.left, area.top};
        const Picture rows = Pixels(area);
        for (int y = 0; y < area.Height(); ++y) {
            for (int x = 0; x < area.Width(); ++x) {
                if (rows[y][x] != ink) continue;
                // The + 1 keeps right and bottom exclusive, as in the areas passed in.
                box = {std::min(box.left, area.left + x), std::min(box.top, area.top + y),
                       std::max(box.right, area.left + x + 1), std::max(box.bottom, area.top + y + 1)};
            }
        }
        return box;
    }

    std::unique_ptr<plat::Platform> platform_ = plat::CreateWin32Platform();
};

TEST_F(TextTest, CentredSingleLineWithAnUnderlinedAccelerator) {
    dc_.SetFont(platform_->GetFont({"MS Sans Serif", -11, false}));
    dc_.SetTextColor(kRed);
    dc_.SetBkMode(plat::BkMode::Transparent);
    // Two halves of equal size on one surface, so positions can be compared once each half's left
    // edge is subtracted.
    const plat::Rect plain{0, 0, 60, 20}, accelerated{60, 0, 120, 20};
    const unsigned flags = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    dc_.DrawText("Exit", plain, flags);
    dc_.DrawText("&Exit", accelerated, flags);

    const plat::Rect a = Ink(plain, 'R'), b = Ink(accelerated, 'R');
    // Without ink the box is inside out and the distances below would mean nothing, so the test
    // stops here.
    ASSERT_FALSE(a.Empty());
    // Centred but for the letters' side bearings.
    EXPECT_LE(std::abs((a.left - plain.left) - (plain.right - a.right)), 2);
    EXPECT_LE(std::abs((a.top - plain.top) - (plain.bottom - a.bottom)), 2);
    // The same letters in the same place; the "&" is gone and underlines the E.
    EXPECT_EQ(b.left - accelerated.left, a.left - plain.left);
    EXPECT_EQ(b.right - accelerated.left, a.right - plain.left);
    EXPECT_EQ(b.top, a.top);
    // None of the letters in "Exit" reaches below the baseline, so the underline alone makes the
    // second box deeper.
    EXPECT_GT(b.bottom, a.bottom);
}

TEST_F(TextTest, OpaqueTextFillsItsCellWithTheBackground) {
    dc_.SetFont(platform_->GetFont({"MS Sans Serif", -11, true}));
    dc_.SetTextColor(kRed);
    dc_.SetBkColor(kBlue);
    dc_.SetBkMode(plat::BkMode::Opaque);
    dc_.DrawText("Ok", {0, 0, 40, 20}, DT_SINGLELINE);
    dc_.SetBkMode(plat::BkMode::Transparent);
    dc_.DrawText("Ok", {50, 0, 90, 20}, DT_SINGLELINE);
    // Blue is used for nothing but the background, so any of it in the first half comes from the
    // opaque mode.
    EXPECT_FALSE(Ink({0, 0, 40, 20}, 'B').Empty());
    EXPECT_TRUE(Ink({50, 0, 90, 20}, 'B').Empty());
    // Without this, text that was not drawn at all would pass as transparent.
    EXPECT_FALSE(Ink({50, 0, 90, 20}, 'R').Empty());
}

}  // namespace

// Captions are UTF-8: each character draws as itself, not as the bytes that
// encode it (which the ANSI call would show as "È˜" and friends).
TEST_F(TextTest, Utf8CaptionsDrawTheirOwnCharacters) {
    dc_.SetFont(platform_->GetFont({"Arial", -12, false}));
    dc_.SetTextColor(kRed);
    dc_.SetBkMode(plat::BkMode::Transparent);
    const plat::Rect ours{0, 0, 60, 20}, reference{60, 0, 120, 20};
    dc_.DrawText(u8"ȘȚă安", ours, DT_SINGLELINE);
    RECT rc = win32::ToRect(reference);
    // Drawn straight through GDI on the same DC, so font, colour and mode are those just set
    // through dc_. The 4 counts UTF-16 units; each of these characters takes one.
    DrawTextW(surface_.Dc(), L"\u0218\u021A\u0103\u5B89", 4, &rc, DT_SINGLELINE);
    const Picture a = Pixels(ours), b = Pixels(reference);
    // Two blank halves would be equal as well, so there has to be ink before the comparison says
    // anything.
    ASSERT_FALSE(Ink(ours, 'R').Empty());
    EXPECT_EQ(a, b);
}
