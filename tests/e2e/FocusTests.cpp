// Which button shows the focus, as keys move it, the pointer hovers and the
// window loses and regains the activation.
#include "KeySteps.h"

namespace e2e {
namespace {

class KeyFocusTest : public LauncherTest, public testing::WithParamInterface<KeySteps> {};

TEST_P(KeyFocusTest, MovesTheFocusRound) {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(ShowsFocusOn(Focus::B1));
    ASSERT_TRUE(FocusFollows(
        GetParam(), [this](const char* key) { Keys({key}); }, [this](Focus focus) { return ShowsFocusOn(focus); }));
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyFocusTest, testing::ValuesIn(kKeySteps), KeyStepsName);

class NumLockTest : public LauncherTest, public testing::WithParamInterface<LockedKeys> {
protected:
    void TearDown() override {
        screen_.SetNumLock(false);
        LauncherTest::TearDown();
    }
};

TEST_P(NumLockTest, MovesTheFocusOnlyByTheKeysThatNameAMove) {
    ASSERT_TRUE(screen_.SetNumLock(GetParam().numLock));
    ASSERT_TRUE(Start());
    ASSERT_TRUE(ShowsFocusOn(Focus::B1));
    Keys(GetParam().keys);
    EXPECT_TRUE(ShowsFocusOn(GetParam().after));
}

INSTANTIATE_TEST_SUITE_P(Keys, NumLockTest, testing::ValuesIn(kNumLockKeys),
                         [](const auto& info) { return std::string(info.param.name); });

struct Hover {
    const Control* button;
    Rgb outerLeft, oneIn;  // the grown button's left edge, outside in
    bool leaveWindow;      // leave it for outside the window, or for the picture
};
void PrintTo(const Hover& h, std::ostream* out) { *out << h.button->name; }

class HoverTest : public LauncherTest, public testing::WithParamInterface<Hover> {};

TEST_P(HoverTest, GrowsUnderThePointerAndShrinksWhenItLeaves) {
    const Control& b = *GetParam().button;
    ASSERT_TRUE(Start());
    const int middle = b.top + b.height / 2, centre = b.left + b.width / 2;
    // The grown button's outline: one pixel round the resting one and a
    // second to the left and right.
    const struct {
        const char* where;
        int x, y;
    } ring[] = {{"left", b.left - 2, middle},
                {"right", b.left + b.width + 1, middle},
                {"top", centre, b.top - 1},
                {"bottom", centre, b.top + b.height}};
    auto showsPicture = [&](int x, int y) { return Near(screen_.Pixel(ScreenX(x), ScreenY(y)), SplashAt(x, y), 6); };
    for (const auto& p : ring) EXPECT_TRUE(showsPicture(p.x, p.y)) << p.where << " before hovering";

    MoveTo(centre, middle);
    for (const auto& p : ring)
        EXPECT_TRUE(Eventually([&] { return !showsPicture(p.x, p.y); })) << p.where << " while hovering";
    EXPECT_EQ(screen_.Pixel(ScreenX(b.left - 2), ScreenY(middle)), GetParam().outerLeft);
    EXPECT_EQ(screen_.Pixel(ScreenX(b.left - 1), ScreenY(middle)), GetParam().oneIn);

    if (GetParam().leaveWindow)
        ParkPointer();
    else
        MoveTo(60, 300);
    for (const auto& p : ring)
        EXPECT_TRUE(Eventually([&] { return showsPicture(p.x, p.y); })) << p.where << " after leaving";
}

INSTANTIATE_TEST_SUITE_P(Buttons, HoverTest,
                         testing::Values(Hover{&kB1, kBlack, kHighlight, false},
                                         Hover{&kB2, kHighlight, kButtonFace, true},
                                         Hover{&kB3, kHighlight, kButtonFace, false}),
                         [](const auto& info) { return std::string(info.param.button->name); });

class HoverUnderABoxTest : public LauncherTest, public testing::WithParamInterface<HoverUnderABox> {};

TEST_P(HoverUnderABoxTest, TheButtonStaysGrownWhileThePointerRestsOnIt) {
    fs::remove(Installer());
    fs::remove(ReadMe());
    ASSERT_TRUE(Start());
    const HoverUnderABox& h = GetParam();
    const Box client{ScreenX(0), ScreenY(0), kWindowWidth, kWindowHeight};
    const Control& b = *h.hovered;
    // Until the key, B1 has the focus.
    const bool b1 = &b == &kB1;
    MoveTo(b.left + b.width / 2, b.top + b.height / 2);
    ASSERT_TRUE(Eventually([&] {
        return bool(EdgesAt(screen_, client, Grown(b), b1 ? kBlack : kHighlight, b1 ? kBlack : kDarkShadow));
    })) << "the button does not grow";

    Keys({h.key});
    const std::optional<WindowId> box = WaitForMessageBox();
    ASSERT_TRUE(box) << "no message box";
    ASSERT_TRUE(TakesKeys(*box));
    EXPECT_TRUE(ShowsFocusOn(h.focus, false));
    EXPECT_FALSE(Eventually([&] { return !EdgesAt(screen_, client, Grown(b), h.leftTop, h.rightBottom); }, kHoverWatch))
        << "the button shrank while the box was up";

    Keys({"Return"});
    ASSERT_TRUE(MessageBoxGone());
    ASSERT_TRUE(ShowsFocusOn(h.focus));
    EXPECT_TRUE(EdgesAt(screen_, client, Grown(b), h.leftTop, h.rightBottom)) << "once the box has gone";
    MoveTo(60, 300);
    EXPECT_TRUE(Eventually([&] { return bool(EdgesAt(screen_, client, b, h.leftTop, h.rightBottom)); }))
        << "the button does not shrink back";
}

INSTANTIATE_TEST_SUITE_P(Hovers, HoverUnderABoxTest, testing::ValuesIn(kHoversUnderABox),
                         [](const auto& info) { return std::string(info.param.name); });

// How many pixels inside a button's focus rectangle have colour `c`.
int CountInside(const Screen& screen, int screenLeft, int screenTop, const Control& b, const Rgb& c) {
    const Box inner{screenLeft + b.left + 5, screenTop + b.top + 5, b.width - 10, b.height - 10};
    const Grab grab = screen.Read(inner);
    int n = 0;
    for (int y = inner.y; y < inner.y + inner.height; ++y)
        for (int x = inner.x; x < inner.x + inner.width; ++x) n += grab.At(x, y) == c;
    return n;
}

using ActivationTest = LauncherTest;

TEST_F(ActivationTest, AnInactiveWindowGreysTheFocusedButton) {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(ShowsFocusOn(Focus::B1));
    auto captionPixels = [&](const Rgb& c) { return CountInside(screen_, ScreenX(0), ScreenY(0), kB1, c); };
    EXPECT_GT(captionPixels(kCaptionText), 20);

    screen_.Activate(screen_.ShowOwnWindow({20, 20, 200, 100}));
    EXPECT_TRUE(ShowsFocusOn(Focus::B1, false));
    EXPECT_GT(captionPixels(kInactiveCaptionText), 20) << "the caption is not in the inactive caption colour";
    EXPECT_EQ(captionPixels(kCaptionText), 0);

    screen_.Activate(window());
    EXPECT_TRUE(ShowsFocusOn(Focus::B1));
    EXPECT_GT(captionPixels(kCaptionText), 20);
}

TEST_F(ActivationTest, TheFocusMovedByKeysSurvivesADeactivation) {
    ASSERT_TRUE(Start());
    Keys({"Tab"});
    ASSERT_TRUE(ShowsFocusOn(Focus::B2));
    screen_.Activate(screen_.ShowOwnWindow({20, 20, 200, 100}));
    EXPECT_TRUE(ShowsFocusOn(Focus::B2, false));
    screen_.Activate(window());
    EXPECT_TRUE(ShowsFocusOn(Focus::B2));
}

// Under a window manager that gives new windows no focus (openbox with
// focusNew off, in a ctest entry of its own), another window active: B1
// holds the focus FormShow gave it in the inactive colours, and a click
// makes the window active.
class UnfocusedStartTest : public LauncherTest {
protected:
    bool StartsActive() const override { return false; }
};

TEST_F(UnfocusedStartTest, ShowsTheFocusOnB1InTheInactiveColours) {
    ASSERT_TRUE(WithWindowManager()) << "run by the ctest entry that starts its window manager";
    const WindowId other = screen_.ShowOwnWindow({20, 20, 200, 100});
    screen_.Activate(other);
    ASSERT_TRUE(TakesKeys(other));
    ASSERT_TRUE(Start());
    EXPECT_TRUE(ShowsFocusOn(Focus::B1, false));
    EXPECT_TRUE(screen_.HasFocus(other)) << "the window manager gave the launcher the focus";
    Click(60, 300);
    EXPECT_TRUE(ShowsFocusOn(Focus::B1));
    Keys({"Tab"});
    EXPECT_TRUE(ShowsFocusOn(Focus::B2));
}

// Activation regained by a click, with or without a window manager.
class ReactivationTest : public LauncherTest, public testing::WithParamInterface<Reactivation> {};

TEST_P(ReactivationTest, AClickInTheWindowMakesItActiveAgain) {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(ShowsFocusOn(Focus::B1));
    screen_.Activate(screen_.ShowOwnWindow({20, 20, 200, 100}));
    ASSERT_TRUE(ShowsFocusOn(Focus::B1, false));

    if (GetParam().click)
        Click(*GetParam().click);
    else
        Click(60, 300);
    EXPECT_TRUE(ShowsFocusOn(GetParam().focus)) << "the window did not become active";
    EXPECT_TRUE(TakesKeys(window()));
    Keys({"Tab"});
    EXPECT_TRUE(ShowsFocusOn(GetParam().afterTab));
}

INSTANTIATE_TEST_SUITE_P(Clicks, ReactivationTest, testing::ValuesIn(kReactivations),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
