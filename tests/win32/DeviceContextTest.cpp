// The drawing primitives of the Win32 device context, read back as pixels
// from the memory DC they draw on. The expected pictures are also the rules
// the X11 layer reproduces. Legend:
//   .  paper (a colour no system colour uses)   H  COLOR_BTNHIGHLIGHT (white)
//   F  COLOR_BTNFACE, which is also COLOR_3DLIGHT in "Windows Standard"
//   S  COLOR_BTNSHADOW   D  COLOR_3DDKSHADOW   R  red   B  blue   K  black
//   ~  paper inverted
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "DeviceContext.h"
#include "TestSupport.h"

namespace {

using Picture = std::vector<std::string>;

constexpr COLORREF kPaper = RGB(0, 255, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

char Symbol(COLORREF c) {
    if (c == kPaper) return '.';
    if (c == (kPaper ^ 0xFFFFFF)) return '~';
    if (c == kRed) return 'R';
    if (c == kBlue) return 'B';
    if (c == RGB(0, 0, 0)) return 'K';
    // Highlight before face: they would only clash in a scheme we do not use.
    if (c == GetSysColor(COLOR_BTNHIGHLIGHT)) return 'H';
    if (c == GetSysColor(COLOR_BTNFACE) && c == GetSysColor(COLOR_3DLIGHT)) return 'F';
    if (c == GetSysColor(COLOR_BTNSHADOW)) return 'S';
    if (c == GetSysColor(COLOR_3DDKSHADOW)) return 'D';
    return '?';
}

class DeviceContextTest : public ::testing::Test {
protected:
    DeviceContextTest() {
        const RECT all{0, 0, surface_.Width(), surface_.Height()};
        ::FillRect(surface_.Dc(), &all, cache_.BrushFor(kPaper));
    }

    // Window pixels, whatever origin the context is at.
    Picture Pixels(const plat::Rect& area) const {
        POINT origin{};
        SetViewportOrgEx(surface_.Dc(), 0, 0, &origin);
        Picture rows;
        for (int y = area.top; y < area.bottom; ++y) {
            std::string row;
            for (int x = area.left; x < area.right; ++x) row += Symbol(GetPixel(surface_.Dc(), x, y));
            rows.push_back(row);
        }
        SetViewportOrgEx(surface_.Dc(), origin.x, origin.y, nullptr);
        return rows;
    }
    std::string Row(int y, int left, int right) const { return Pixels({left, y, right, y + 1})[0]; }
    std::string Column(int x, int top, int bottom) const {
        std::string column;
        for (const auto& row : Pixels({x, top, x + 1, bottom})) column += row;
        return column;
    }

    testsupport::WindowDc screen_;
    win32::OffscreenSurface surface_{screen_.get(), 120, 40};
    win32::GdiCache cache_;
    win32::SavedState saved_{surface_.Dc()};
    win32::GdiDeviceContext dc_{surface_.Dc(), cache_};
};

struct EdgeCase {
    const char* name;
    unsigned edge, sides;
    Picture expected;  // of Rect{1, 1, 8, 7} and one pixel around it
};

// Names the case in test listings, instead of a dump of its bytes.
void PrintTo(const EdgeCase& c, std::ostream* out) { *out << c.name; }

class DrawEdgeTest : public DeviceContextTest, public ::testing::WithParamInterface<EdgeCase> {};

// Top and left lines stop short of the far corner; bottom and right lines run
// the full length. The inner border is inset only on the sides drawn.
TEST_P(DrawEdgeTest, PaintsTheBordersOfTheKindOnTheSidesAsked) {
    dc_.DrawEdge({1, 1, 8, 7}, GetParam().edge, GetParam().sides);
    EXPECT_EQ(Pixels({0, 0, 9, 8}), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DrawEdgeTest,
    ::testing::Values(
        EdgeCase{"RaisedRect", EDGE_RAISED, BF_RECT,
                 {".........", ".FFFFFFD.", ".FHHHHSD.", ".FH...SD.", ".FH...SD.", ".FSSSSSD.", ".DDDDDDD.",
                  "........."}},
        EdgeCase{"SunkenRect", EDGE_SUNKEN, BF_RECT,
                 {".........", ".SSSSSSH.", ".SDDDDFH.", ".SD...FH.", ".SD...FH.", ".SFFFFFH.", ".HHHHHHH.",
                  "........."}},
        EdgeCase{"RaisedOuter", BDR_RAISEDOUTER, BF_RECT,
                 {".........", ".FFFFFFD.", ".F.....D.", ".F.....D.", ".F.....D.", ".F.....D.", ".DDDDDDD.",
                  "........."}},
        EdgeCase{"SunkenOuter", BDR_SUNKENOUTER, BF_RECT,
                 {".........", ".SSSSSSH.", ".S.....H.", ".S.....H.", ".S.....H.", ".S.....H.", ".HHHHHHH.",
                  "........."}},
        EdgeCase{"RaisedInner", BDR_RAISEDINNER, BF_RECT,
                 {".........", ".HHHHHHS.", ".H.....S.", ".H.....S.", ".H.....S.", ".H.....S.", ".SSSSSSS.",
                  "........."}},
        EdgeCase{"SunkenInner", BDR_SUNKENINNER, BF_RECT,
                 {".........", ".DDDDDDF.", ".D.....F.", ".D.....F.", ".D.....F.", ".D.....F.", ".FFFFFFF.",
                  "........."}},
        EdgeCase{"RaisedTopLeft", EDGE_RAISED, BF_TOPLEFT,
                 {".........", ".FFFFFFF.", ".FHHHHHH.", ".FH......", ".FH......", ".FH......", ".FH......",
                  "........."}},
        EdgeCase{"RaisedBottomRight", EDGE_RAISED, BF_BOTTOMRIGHT,
                 {".........", "......SD.", "......SD.", "......SD.", "......SD.", ".SSSSSSD.", ".DDDDDDD.",
                  "........."}},
        EdgeCase{"SunkenOuterRaisedInner", BDR_SUNKENOUTER | BDR_RAISEDINNER, BF_RECT,
                 {".........", ".SSSSSSH.", ".SHHHHSH.", ".SH...SH.", ".SH...SH.", ".SSSSSSH.", ".HHHHHHH.",
                  "........."}}),
    [](const auto& info) { return std::string(info.param.name); });

struct PenCase {
    int width;
    Picture expected;  // of Rectangle(2, 2, 12, 9) and two pixels around it
};

void PrintTo(const PenCase& c, std::ostream* out) { *out << "width " << c.width; }

class RectangleTest : public DeviceContextTest, public ::testing::WithParamInterface<PenCase> {};

// The pen is centred on the outline through the left/top pixels and the
// right-1/bottom-1 pixels: it covers [edge - width/2, edge + (width-1)/2].
// Wide pens round the corners.
TEST_P(RectangleTest, OutlinesInThePenAndFillsInTheBrush) {
    dc_.SetPen(kRed, GetParam().width);
    dc_.SetBrush(kBlue, plat::BrushStyle::Solid);
    dc_.Rectangle(2, 2, 12, 9);
    EXPECT_EQ(Pixels({0, 0, 14, 11}), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(PenWidths, RectangleTest,
                         ::testing::Values(PenCase{1,
                                                   {"..............", "..............", "..RRRRRRRRRR..",
                                                    "..RBBBBBBBBR..", "..RBBBBBBBBR..", "..RBBBBBBBBR..",
                                                    "..RBBBBBBBBR..", "..RBBBBBBBBR..", "..RRRRRRRRRR..",
                                                    "..............", ".............."}},
                                           PenCase{2,
                                                   {"..............", ".RRRRRRRRRRR..", ".RRRRRRRRRRR..",
                                                    ".RRBBBBBBBRR..", ".RRBBBBBBBRR..", ".RRBBBBBBBRR..",
                                                    ".RRBBBBBBBRR..", ".RRRRRRRRRRR..", ".RRRRRRRRRRR..",
                                                    "..............", ".............."}},
                                           PenCase{3,
                                                   {"..............", "..RRRRRRRRRR..", ".RRRRRRRRRRRR.",
                                                    ".RRRRRRRRRRRR.", ".RRRBBBBBBRRR.", ".RRRBBBBBBRRR.",
                                                    ".RRRBBBBBBRRR.", ".RRRRRRRRRRRR.", ".RRRRRRRRRRRR.",
                                                    "..RRRRRRRRRR..", ".............."}}),
                         [](const auto& info) { return "Width" + std::to_string(info.param.width); });

TEST_F(DeviceContextTest, ButtonSizedRectangleWithTwoPixelPen) {
    dc_.SetPen(kRed, 2);
    dc_.SetBrush(kBlue, plat::BrushStyle::Solid);
    dc_.Rectangle(2, 2, 108, 23);
    EXPECT_EQ(Row(10, 0, 110), "." + std::string(2, 'R') + std::string(103, 'B') + std::string(2, 'R') + "..");
    EXPECT_EQ(Column(50, 0, 25), "." + std::string(2, 'R') + std::string(18, 'B') + std::string(2, 'R') + "..");
}

TEST_F(DeviceContextTest, ClearBrushLeavesTheInside) {
    dc_.SetPen(kRed, 1);
    dc_.SetBrush(kBlue, plat::BrushStyle::Clear);
    dc_.Rectangle(1, 1, 5, 4);
    EXPECT_EQ(Pixels({0, 0, 6, 5}), (Picture{"......", ".RRRR.", ".R..R.", ".RRRR.", "......"}));
}

TEST_F(DeviceContextTest, OriginMovesDrawingAndClipStaysInWindowPixels) {
    dc_.SetOrigin(3, 2);
    dc_.SetClip({4, 2, 20, 20});
    dc_.FillRect({0, 0, 3, 2}, kRed);
    dc_.SetPen(kBlue, 1);
    dc_.SetBrush(kBlue, plat::BrushStyle::Solid);
    dc_.Rectangle(0, 3, 2, 4);
    EXPECT_EQ(Pixels({2, 1, 8, 7}), (Picture{"......", "..RR..", "..RR..", "......", "..B...", "......"}));
}

TEST_F(DeviceContextTest, EachPenAndBrushIsMadeOncePerColour) {
    const auto current = [&](UINT type) { return GetCurrentObject(surface_.Dc(), type); };
    dc_.SetPen(kRed, 1);
    const HGDIOBJ thinRed = current(OBJ_PEN);
    dc_.SetPen(kRed, 2);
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
    Picture rows(std::size_t(area.Height()), std::string(std::size_t(area.Width()), '.'));
    const auto invert = [&](int x, int y) { rows[y - area.top][x - area.left] = '~'; };
    int step = 0;
    const auto walk = [&](int x, int y) {
        if (step++ % 2 == 0) invert(x, y);
    };
    for (int x = r.right - 1; x >= r.left; --x) walk(x, r.top);
    for (int y = r.top + 1; y < r.bottom; ++y) walk(r.left, y);
    for (int x = r.left + 1; x < r.right; ++x) walk(x, r.bottom - 1);
    for (int y = r.bottom - 2; y > r.top; --y) walk(r.right - 1, y);
    return rows;
}

TEST_F(DeviceContextTest, FocusRectangleInvertsAlternatePixelsFromTheTopRight) {
    dc_.SetTextColor(kRed);
    dc_.SetBkColor(kBlue);
    const plat::Rect area{0, 0, 30, 20};
    const plat::Rect cases[] = {{1, 1, 9, 7}, {1, 1, 8, 6}, {2, 1, 9, 7}, {1, 2, 8, 8}, {2, 2, 13, 9}, {4, 1, 10, 12}};
    for (const auto& r : cases) {
        SCOPED_TRACE(::testing::Message() << "rect " << r.left << "," << r.top << "," << r.right << "," << r.bottom);
        dc_.DrawFocusRect(r);
        EXPECT_EQ(Pixels(area), ExpectedFocus(r, area));
        dc_.DrawFocusRect(r);
        EXPECT_EQ(Pixels(area), ExpectedFocus({}, area));
    }
}

TEST_F(DeviceContextTest, FocusRectangleFollowsTheOrigin) {
    dc_.SetOrigin(5, 3);
    dc_.DrawFocusRect({1, 1, 9, 7});
    EXPECT_EQ(Pixels({0, 0, 30, 20}), ExpectedFocus({6, 4, 14, 10}, {0, 0, 30, 20}));
}

TEST_F(DeviceContextTest, PushButtonFrameRaisedAndPushed) {
    dc_.DrawPushButtonFrame({1, 1, 9, 8}, false);
    dc_.DrawPushButtonFrame({11, 1, 19, 8}, true);
    EXPECT_EQ(Pixels({0, 0, 20, 9}), (Picture{
                                          "....................",
                                          ".HHHHHHHD..DDDDDDDH.",
                                          ".HFFFFFSD..DSSSSSFH.",
                                          ".HFFFFFSD..DSFFFFFH.",
                                          ".HFFFFFSD..DSFFFFFH.",
                                          ".HFFFFFSD..DSFFFFFH.",
                                          ".HSSSSSSD..DFFFFFFH.",
                                          ".DDDDDDDD..HHHHHHHH.",
                                          "....................",
                                      }));
}

TEST_F(DeviceContextTest, BitmapKeepsColoursAndRowsOfAnOddWidth) {
    // Three pixels a row: DIB rows are padded, ours are not.
    const std::uint8_t rgb[] = {255, 0, 0, 0, 0, 255, 0, 0, 0,  //
                                0, 0, 0, 255, 0, 0, 0, 0, 255};
    win32::DibBitmap bitmap(3, 2, rgb);
    dc_.SetOrigin(2, 1);
    dc_.DrawBitmap(bitmap, 1, 1);
    EXPECT_EQ(Pixels({2, 1, 8, 5}), (Picture{"......", ".RBK..", ".KRB..", "......"}));
}

class TextTest : public DeviceContextTest {
protected:
    // The box around the pixels of `ink` in `area`.
    plat::Rect Ink(const plat::Rect& area, char ink) const {
        plat::Rect box{area.right, area.bottom, area.left, area.top};
        const Picture rows = Pixels(area);
        for (int y = 0; y < area.Height(); ++y) {
            for (int x = 0; x < area.Width(); ++x) {
                if (rows[y][x] != ink) continue;
                box = {std::min(box.left, area.left + x), std::min(box.top, area.top + y),
                       std::max(box.right, area.left + x + 1), std::max(box.bottom, area.top + y + 1)};
            }
        }
        return box;
    }

    std::unique_ptr<plat::Platform> platform_ = plat::CreatePlatform();
};

TEST_F(TextTest, CentredSingleLineWithAnUnderlinedAccelerator) {
    dc_.SetFont(platform_->GetFont({"MS Sans Serif", -11, false}));
    dc_.SetTextColor(kRed);
    dc_.SetBkMode(plat::BkMode::Transparent);
    const plat::Rect plain{0, 0, 60, 20}, accelerated{60, 0, 120, 20};
    const unsigned flags = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    dc_.DrawText("Exit", plain, flags);
    dc_.DrawText("&Exit", accelerated, flags);

    const plat::Rect a = Ink(plain, 'R'), b = Ink(accelerated, 'R');
    ASSERT_FALSE(a.Empty());
    // Centred but for the letters' side bearings.
    EXPECT_LE(std::abs((a.left - plain.left) - (plain.right - a.right)), 2);
    EXPECT_LE(std::abs((a.top - plain.top) - (plain.bottom - a.bottom)), 2);
    // The same letters in the same place; the "&" is gone and underlines the E.
    EXPECT_EQ(b.left - accelerated.left, a.left - plain.left);
    EXPECT_EQ(b.right - accelerated.left, a.right - plain.left);
    EXPECT_EQ(b.top, a.top);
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
    EXPECT_FALSE(Ink({0, 0, 40, 20}, 'B').Empty());
    EXPECT_TRUE(Ink({50, 0, 90, 20}, 'B').Empty());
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
    DrawTextW(surface_.Dc(), L"\u0218\u021A\u0103\u5B89", 4, &rc, DT_SINGLELINE);
    const Picture a = Pixels(ours), b = Pixels(reference);
    ASSERT_FALSE(Ink(ours, 'R').Empty());
    EXPECT_EQ(a, b);
}
