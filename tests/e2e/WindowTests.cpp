// The window as it comes up: where it is, what frames it, what it shows.
#include "LauncherFixture.h"

#include <sstream>

namespace e2e {
namespace {

using WindowTest = LauncherTest;

// Starts the launcher on a live screen and judges it from outside, by the properties its window
// carries and the pixels read back from the screen. Start() has to succeed before window() is
// used, so each test asserts it before its first reading. Positions are counted from the window's
// top left corner and turned into screen positions by ScreenX and ScreenY. Where the launcher
// draws nothing of its own the splash picture says what colour to expect, with a small tolerance;
// for the close button fixed colours do.
TEST_F(WindowTest, IsCentredUndecoratedAndManaged) {
    ASSERT_TRUE(Start());
    const Box centred{(screen_.width() - kWindowWidth) / 2, (screen_.height() - kWindowHeight) / 2,
                      kWindowWidth, kWindowHeight};
    EXPECT_EQ(centred, (Box{394, 275, 492, 473})) << "the suite wants a 1280x1024 screen";
    EXPECT_EQ(screen_.Geometry(window()), centred);
    // With a window manager the frame it puts round us has no border or title.
    EXPECT_EQ(screen_.OuterGeometry(window()), centred);
    if (WithWindowManager()) {
        EXPECT_EQ(screen_.Cardinals(window(), "_NET_FRAME_EXTENTS"), (std::vector<long>{0, 0, 0, 0}));
    }

    // An override-redirect window would have no frame either, but the window manager would leave
    // it alone. The bare look has to come from the hints checked below, with the window still
    // managed.
    EXPECT_FALSE(screen_.OverrideRedirect(window()));
    const std::vector<long> motif = screen_.Cardinals(window(), "_MOTIF_WM_HINTS");
    ASSERT_GE(motif.size(), 3u) << "no _MOTIF_WM_HINTS";
    // Word 0 holds flags and word 2 the decorations. The value 2 in the flags says that word 2
    // counts; without it a zero there would mean nothing, so both are checked.
    EXPECT_TRUE(motif[0] & 2) << "the hints do not speak of decorations";
    EXPECT_EQ(motif[2], 0) << "decorations asked for";
}

TEST_F(WindowTest, LeavesTheScreenAroundItUntouched) {
    ASSERT_TRUE(Start());
    // A frame, shadow or border would show in a ring round the window.
    const Box ring{ScreenX(-3), ScreenY(-3), kWindowWidth + 6, kWindowHeight + 6};
    const Grab now = screen_.Read(ring);
    int changed = 0;
    for (int y = ring.y; y < ring.y + ring.height; ++y) {
        for (int x = ring.x; x < ring.x + ring.width; ++x) {
            // The grab is the whole rectangle, window included, so the window's own pixels are
            // skipped and only the band three pixels wide is compared.
            const bool inside = x >= ScreenX(0) && x < ScreenX(kWindowWidth) && y >= ScreenY(0) &&
                                y < ScreenY(kWindowHeight);
            if (!inside && now.At(x, y) != before_->At(x, y)) ++changed;
        }
    }
    EXPECT_EQ(changed, 0) << "pixels changed round the window";
}

TEST_F(WindowTest, IsTitledAfterTheProgramFile) {
    ASSERT_TRUE(Start());
    EXPECT_EQ(screen_.NetTitle(window()), "Autorun");
    EXPECT_EQ(screen_.LegacyTitle(window()), "Autorun");
}

// Every character after the first in lower case, whatever its script.
class TitleTest : public LauncherTest, public testing::WithParamInterface<ProgramName> {};

TEST_P(TitleTest, LowersEveryLetterAfterTheFirst) {
    const fs::path program = medium() / fs::u8path(GetParam().file);
    // The title comes from the file's name, so the file is renamed before the start. AȘA.RUN gives
    // Așa: the extension goes too.
    fs::rename(medium() / "Autorun", program);
    ASSERT_TRUE(Start({}, {program.string()}));
    EXPECT_EQ(screen_.NetTitle(window()), GetParam().title);
}

INSTANTIATE_TEST_SUITE_P(Names, TitleTest,
                         testing::Values(ProgramName{"CommaBelow", u8"AȘA.RUN", u8"Așa"},
                                         ProgramName{"Circumflex", u8"ÎNCEPUT", u8"Început"},
                                         ProgramName{"Umlauts", u8"ÄÖÜ.sh", u8"Äöü"}),
                         [](const auto& info) { return std::string(info.param.test); });

TEST_F(WindowTest, TakesTheFocus) {
    ASSERT_TRUE(Start());
    EXPECT_TRUE(TakesKeys(window()));
}

TEST_F(WindowTest, ShowsThePictureUnscaledFromItsTopLeft) {
    ASSERT_TRUE(Start());
    // A smaller picture would have no pixel to compare at the window's far edges.
    ASSERT_GE(Splash().width, kWindowWidth);
    ASSERT_GE(Splash().height, kWindowHeight);
    const Grab shown = screen_.Read({ScreenX(0), ScreenY(0), kWindowWidth, kWindowHeight});
    // Everything but the buttons (with room for the grown one) and the close
    // button; the picture's grain makes any shift or scaling show.
    const Box buttons{ScreenX(kB1.left - 4), ScreenY(kB1.top - 3), 345, 32};
    const Box close{ScreenX(kClose.left - 2), ScreenY(kClose.top - 2), kClose.width + 4, kClose.height + 4};
    int compared = 0, different = 0;
    std::ostringstream first;
    for (int y = 0; y < kWindowHeight; ++y) {
        for (int x = 0; x < kWindowWidth; ++x) {
            if (buttons.Contains(ScreenX(x), ScreenY(y)) || close.Contains(ScreenX(x), ScreenY(y))) continue;
            ++compared;
            const Rgb got = shown.At(ScreenX(x), ScreenY(y));
            if (Near(got, SplashAt(x, y), 6)) continue;
            if (different++ == 0) first << "at " << x << "," << y << ": " << got << " for " << SplashAt(x, y);
        }
    }
    // The window has 492 x 473 = 232716 pixels and the button strip takes up to 345 x 32 = 11040
    // of them. The floor makes the test fail if the areas left out grow so large that little is
    // compared.
    EXPECT_GT(compared, 200000);
    EXPECT_EQ(different, 0) << "first: " << first.str();
}

TEST_F(WindowTest, ShowsTheCloseButtonAtTheTopRight) {
    ASSERT_TRUE(Start());
    const int left = kClose.left, top = kClose.top, right = left + kClose.width - 1,
              bottom = top + kClose.height - 1, middle = top + kClose.height / 2;
    const struct {
        const char* where;
        int x, y;
        Rgb colour;
    } frame[] = {
        {"left edge", left, middle, kHighlight},
        {"top edge", left + 9, top, kHighlight},
        {"right edge", right, middle, kDarkShadow},
        {"bottom edge", left + 9, bottom, kDarkShadow},
        {"face", left + 3, top + 3, kButtonFace},
    };
    for (const auto& p : frame)
        EXPECT_EQ(screen_.Pixel(ScreenX(p.x), ScreenY(p.y)), p.colour) << p.where;

    // The picture goes on right round it.
    const struct {
        int x, y;
    } outside[] = {{left - 1, middle}, {right + 1, middle}, {left + 9, top - 1}, {left + 9, bottom + 1}};
    for (const auto& p : outside)
        EXPECT_TRUE(Near(screen_.Pixel(ScreenX(p.x), ScreenY(p.y)), SplashAt(p.x, p.y), 6))
            << "at " << p.x << "," << p.y;

    // The dark "X" in the middle.
    const Grab inside = screen_.Read({ScreenX(left + 4), ScreenY(top + 4), kClose.width - 8, kClose.height - 8});
    int dark = 0;
    // bottom is the last row of the button, so bottom - 3 is top + height - 4 and the loop ends at
    // the grab's last row; the columns do likewise.
    for (int y = top + 4; y < bottom - 3; ++y)
        for (int x = left + 4; x < right - 3; ++x) {
            const Rgb c = inside.At(ScreenX(x), ScreenY(y));
            if (c.r < 60 && c.g < 60 && c.b < 60) ++dark;
        }
    EXPECT_GE(dark, 10) << "no X drawn";
}

TEST_F(WindowTest, StartsWithTheFocusOnTheInstallButton) {
    ASSERT_TRUE(Start());
    EXPECT_TRUE(ShowsFocusOn(Focus::B1));
}

}  // namespace
}  // namespace e2e
