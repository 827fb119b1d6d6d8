// Every caption drawn whole inside its button, with its accelerator
// underlined, in every look a button takes: run once on the machine's fonts
// and again in private mount namespaces that hide them (with-fonts.sh), so
// that the captions are drawn in whatever font the system offers instead.
#include "LauncherFixture.h"

#include <algorithm>
#include <sstream>

namespace e2e {
namespace {

struct Look {
    const char* name;
    const Control* button;
    bool enlarged;  // under the pointer
    bool focused;
    bool underlined;  // has an accelerator
};

// The caption's ink, as the button shows it: inside the focus frame (four
// pixels in) and never on the band between the edges and that frame, where
// a caption too wide for its button would be cut off.
testing::AssertionResult CaptionFits(const Grab& grab, const Box& button, const Look& look) {
    // Where the text is solid; its smoothed rim blends into the face.
    const Rgb text = look.focused ? kCaptionText : kBlack;
    auto ink = [&](int x, int y) { return Near(grab.At(x, y), text, 32); };
    const Box inside{button.x + 5, button.y + 5, button.width - 10, button.height - 10};

    int inked = 0, lowest = -1;
    for (int y = inside.y; y < inside.y + inside.height; ++y)
        for (int x = inside.x; x < inside.x + inside.width; ++x)
            if (ink(x, y)) {
                ++inked;
                lowest = y;
            }
    if (inked < 12) return testing::AssertionFailure() << "only " << inked << " pixels of caption";

    // The band just inside the edges: columns and rows 3 in (4 too where no
    // focus frame is drawn there).
    const int deepest = look.focused ? 3 : 4;
    for (int in = 3; in <= deepest; ++in) {
        for (int y = button.y + in; y < button.y + button.height - in; ++y)
            for (int x : {button.x + in, button.x + button.width - 1 - in})
                if (ink(x, y)) return testing::AssertionFailure() << "caption ink at the edge, " << x << "," << y;
        for (int x = button.x + in; x < button.x + button.width - in; ++x)
            for (int y : {button.y + in, button.y + button.height - 1 - in})
                if (ink(x, y)) return testing::AssertionFailure() << "caption ink at the edge, " << x << "," << y;
    }

    // The underline is the lowest ink (the captions have no descenders): a
    // short stroke under one letter, not the foot of the whole caption.
    int first = -1, last = -1, longestRun = 0, run = 0;
    for (int x = inside.x; x < inside.x + inside.width; ++x) {
        if (ink(x, lowest)) {
            if (first < 0) first = x;
            last = x;
            longestRun = std::max(longestRun, ++run);
        } else {
            run = 0;
        }
    }
    const bool underline = longestRun >= 3 && last - first < 14;
    if (look.underlined != underline)
        return testing::AssertionFailure() << "lowest caption row " << lowest << " has ink " << first << ".." << last
                                           << (look.underlined ? ", no underline" : ", an underline");
    return testing::AssertionSuccess();
}

class CaptionTest : public LauncherTest {
protected:
    Box BoxOf(const Look& look) const {
        const Control& c = *look.button;
        const int grow = look.enlarged ? 1 : 0;
        return {ScreenX(c.left - 2 * grow), ScreenY(c.top - grow), c.width + 4 * grow, c.height + 2 * grow};
    }
    testing::AssertionResult Shows(const Look& look) {
        const Control& c = *look.button;
        // The look is on screen: the face in its colour, and the picture
        // beside the resting button covered exactly when it has grown.
        const int x = c.left - 2, y = c.top + c.height / 2;
        const bool painted = Eventually([&] {
            return FaceOf(c) == (look.focused ? kActiveCaption : kButtonFace) &&
                   Near(screen_.Pixel(ScreenX(x), ScreenY(y)), SplashAt(x, y), 6) != look.enlarged;
        });
        if (!painted) return testing::AssertionFailure() << look.name << " is not shown";
        const Box box = BoxOf(look);
        return CaptionFits(screen_.Read(box), box, look) << " (" << look.name << ")";
    }
};

TEST_F(CaptionTest, EveryCaptionFitsItsButtonInEveryLook) {
    ASSERT_TRUE(Start());
    const Look atRest[] = {
        {"B1 focused", &kB1, false, true, true},
        {"B2", &kB2, false, false, true},
        {"B3", &kB3, false, false, true},
    };
    for (const Look& look : atRest) EXPECT_TRUE(Shows(look));

    // Under the pointer: one point larger, and bold where focused.
    const Look hovered[] = {
        {"B1 focused, under the pointer", &kB1, true, true, true},
        {"B2 under the pointer", &kB2, true, false, true},
        {"B3 under the pointer", &kB3, true, false, true},
    };
    for (const Look& look : hovered) {
        MoveTo(look.button->left + look.button->width / 2, look.button->top + look.button->height / 2);
        EXPECT_TRUE(Shows(look));
    }
    // Each focused in turn while under the pointer.
    const Look focusedUnderPointer[] = {
        {"B2 focused, under the pointer", &kB2, true, true, true},
        {"B3 focused, under the pointer", &kB3, true, true, true},
    };
    for (const Look& look : focusedUnderPointer) {
        Keys({"Tab"});
        MoveTo(look.button->left + look.button->width / 2, look.button->top + look.button->height / 2);
        EXPECT_TRUE(Shows(look));
    }
}

// The close button's bold "X" on its own face.
TEST_F(CaptionTest, CloseButtonShowsItsCross) {
    ASSERT_TRUE(Start());
    const Box box{ScreenX(kClose.left), ScreenY(kClose.top), kClose.width, kClose.height};
    int inked = 0;
    Eventually(
        [&] {
            const Grab grab = screen_.Read(box);
            inked = 0;
            for (int y = box.y + 4; y < box.y + box.height - 4; ++y)
                for (int x = box.x + 4; x < box.x + box.width - 4; ++x)
                    if (!Near(grab.At(x, y), kButtonFace, 48)) ++inked;
            return inked >= 12;
        },
        3s);
    EXPECT_GE(inked, 12) << "the close button's X is missing";
}

// With no usable font at all the launcher says so and shows nothing.
TEST(NoFontTest, SaysWhyInOneLineAndShowsNoWindow) {
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const fs::path errors = folder.path() / "stderr";
    Screen screen;
    ASSERT_TRUE(screen.connected());
    Process launcher = Process::Start({AUTORUN_PROGRAM}, Environment({}), errors);
    ASSERT_TRUE(launcher.started());
    EXPECT_EQ(launcher.Wait(10s), 1);
    EXPECT_TRUE(screen.WindowsOf(launcher.pid()).empty());
    const std::string text = ReadText(errors);
    EXPECT_NE(text.find("font"), std::string::npos) << text;
    EXPECT_TRUE(OneLine(text));
}

}  // namespace
}  // namespace e2e
