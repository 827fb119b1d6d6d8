// What screen readers are shown of the launcher window, and what they hear
// as it changes.
#include <gtest/gtest.h>

#include <algorithm>

#include "LauncherFixture.h"

namespace {

using plat::AccessibleRole;

class AccessibilityTest : public LauncherTest {
protected:
    // Dereferences without a check; the first test asserts that the pointer is set.
    plat::AccessibleContent& content() { return *window->params.accessible; }
    // What the layer heard of one kind ("focus", "active", ...), oldest first.
    std::vector<std::string> Heard(std::initializer_list<const char*> kinds) const {
        std::vector<std::string> heard;
        for (const std::string& event : window->accessibleEvents) {
            for (const char* kind : kinds) {
                if (event.rfind(std::string(kind) + " ", 0) == 0) heard.push_back(event);
            }
        }
        return heard;
    }
    // Drops events of every kind, so that a later Heard reports only what the test does from here
    // on.
    void Forget() { window->accessibleEvents.clear(); }
};

struct ExpectedChild {
    const char* name;
    const char* description;
    char32_t accessKey;
    plat::Rect bounds;
};

// Element 0 is the window and its children count from 1. The bounds are in the window's
// coordinates with right and bottom exclusive: (150,386,260,411) is a button of 110 by 25.
TEST_F(AccessibilityTest, WindowAndItsFourButtonsAreDescribed) {
    ASSERT_NE(window->params.accessible, nullptr);
    EXPECT_EQ(content().Role(0), AccessibleRole::Frame);
    EXPECT_EQ(content().Name(0), "Autorun");
    EXPECT_EQ(content().Bounds(0), (plat::Rect{0, 0, 492, 473}));
    // The picture has no role, so it is not shown; the buttons in tab order.
    const ExpectedChild expected[] = {
        {"Instalare Velmora", "Instalare program Velmora vs.5", 'I', {150, 386, 260, 411}},
        {"Informatii", "Informatii", 'N', {264, 386, 374, 411}},
        {"Exit", "Iesire", 'E', {378, 386, 488, 411}},
        {"Close", "", 0, {472, 4, 490, 22}},
    };
    // Asserted, not just expected, because the loop below relies on four children.
    ASSERT_EQ(content().ChildCount(), 4);
    for (int element = 1; element <= 4; ++element) {
        // The elements count from 1, the table from 0.
        const ExpectedChild& child = expected[element - 1];
        SCOPED_TRACE(child.name);
        EXPECT_EQ(content().Role(element), AccessibleRole::PushButton);
        EXPECT_EQ(content().Name(element), child.name);
        EXPECT_EQ(content().Description(element), child.description);
        EXPECT_EQ(content().AccessKey(element), child.accessKey);
        EXPECT_EQ(content().Bounds(element), child.bounds);
        EXPECT_TRUE(content().HasAction(element));
    }
    // The close button keeps its caption; only what it is called differs.
    EXPECT_EQ(form->Button1->Caption(), "X");
    // One past the last child is answered with an empty name and rectangle, not with a failure.
    EXPECT_EQ(content().Name(5), "");
    EXPECT_EQ(content().Bounds(5), plat::Rect{});
}

TEST_F(AccessibilityTest, StatesFollowFocusEnabledAndActivation) {
    using namespace plat;
    const unsigned shown = AS_ENABLED | AS_VISIBLE;
    // The window is active but not focused; the focus belongs to the button inside it.
    EXPECT_EQ(content().States(0), shown | AS_FOCUSABLE | AS_ACTIVE);
    EXPECT_EQ(content().States(1), shown | AS_FOCUSABLE | AS_FOCUSED | AS_DEFAULT);
    EXPECT_EQ(content().States(2), shown | AS_FOCUSABLE);
    // Not in the tab round, but the arrows and the mouse still focus it.
    EXPECT_EQ(content().States(4), shown | AS_FOCUSABLE);

    Forget();
    form->B2->SetEnabled(false);
    // Disabling takes away AS_ENABLED and AS_FOCUSABLE together and leaves the button visible. One
    // change of state gives one event, although two flags went.
    EXPECT_EQ(content().States(2), unsigned(AS_VISIBLE));
    EXPECT_FALSE(content().HasAction(2));
    EXPECT_EQ(Heard({"states"}), std::vector<std::string>{"states 2"});

    events().Activated(false);
    EXPECT_EQ(content().States(0) & AS_ACTIVE, 0u);
    EXPECT_EQ(content().States(1) & AS_FOCUSED, 0u);
    // While the window is inactive no element has the focus for a screen reader, and 0 says so.
    EXPECT_EQ(content().FocusedElement(), 0);
}

TEST_F(AccessibilityTest, FocusIsAnnouncedAsItMoves) {
    // Start-up: the window's activation, then B1, which showing focused.
    EXPECT_EQ(Heard({"active", "focus"}), (std::vector<std::string>{"active 1", "focus 0>1"}));
    EXPECT_EQ(content().FocusedElement(), 1);

    Forget();
    // Three tabs from B1 go 2, 3 and back to 1, passing over the close button, which only the
    // arrows reach.
    for (int i = 0; i < 3; ++i) Press(plat::VK_TAB);
    Press(plat::VK_LEFT);  // from B1 back round to the close button
    Press(plat::VK_RIGHT);
    EXPECT_EQ(Heard({"focus"}), (std::vector<std::string>{"focus 1>2", "focus 2>3", "focus 3>1", "focus 1>4",
                                                           "focus 4>1"}));

    // The accelerator focuses the button before its handler runs.
    Forget();
    // With the file there, the handler makes a shell request instead of opening a message box.
    AddFile("/media/disc/ReadMe.txt");
    Type('n', plat::AltKey);
    EXPECT_EQ(Heard({"focus"}), std::vector<std::string>{"focus 1>2"});
    EXPECT_EQ(platform->shellRequests.size(), 1u);

    // Another window takes the activation, and gives it back.
    Forget();
    events().Activated(false);
    events().Activated(true);
    // The accelerator left the focus on B2, so that is the button which loses it and gets it back.
    // The focus goes after the window is announced inactive and returns after it is active again.
    EXPECT_EQ(Heard({"active", "focus"}),
              (std::vector<std::string>{"active 0", "focus 2>0", "active 1", "focus 0>2"}));
}

TEST_F(AccessibilityTest, ActionTakesTheFocusThenRunsTheHandler) {
    Forget();
    bool focusedFirst = false;
    // Runs while the handler is still inside its message box, so it sees what a screen reader knew
    // at that moment. Checking after DoAction would not show which came first.
    platform->duringMessageBox = [&] {
        focusedFirst = Focus() == form->B2 && Heard({"focus"}) == std::vector<std::string>{"focus 1>2"};
    };
    // True means that the click was made, even though the handler only found its file missing.
    EXPECT_TRUE(content().DoAction(2));  // no read-me
    ASSERT_EQ(platform->messages.size(), 1u);
    EXPECT_EQ(platform->messages[0].text, "Missing file: /media/disc/ReadMe.txt");
    EXPECT_TRUE(focusedFirst);
    // Shown pressed and released, as by the mouse, but not hovered.
    const std::vector<std::string> states = Heard({"states"});
    // At least two, one for the press and one for the release; further events for the same element
    // do no harm.
    EXPECT_GE(std::count(states.begin(), states.end(), "states 2"), 2);
    EXPECT_EQ(content().States(2) & plat::AS_PRESSED, 0u);
    // Growing belongs to the pointer, and an action moves no pointer.
    EXPECT_FALSE(form->B2->Enlarged());

    AddFile("/media/disc/Velmora/Setup.exe");
    EXPECT_TRUE(content().DoAction(1));
    ASSERT_EQ(platform->shellRequests.size(), 1u);
    EXPECT_EQ(platform->shellRequests[0].file, "/media/disc/Velmora/Setup.exe");
    EXPECT_EQ(Focus(), form->B1);

    // The close button, too, takes the focus before it closes.
    Forget();
    EXPECT_TRUE(content().DoAction(4));
    EXPECT_EQ(Heard({"focus"}), std::vector<std::string>{"focus 1>4"});
    EXPECT_TRUE(Closed());
}

TEST_F(AccessibilityTest, WhereAClickIsIgnoredSoIsTheAction) {
    // The installer is there, so a click that slipped through would leave a shell request behind.
    AddFile("/media/disc/Velmora/Setup.exe");
    form->B1->SetEnabled(false);
    Forget();
    EXPECT_FALSE(content().DoAction(1));
    EXPECT_FALSE(content().GrabFocus(1));
    // The window itself and the number past the last child are refused just as the disabled button
    // is.
    EXPECT_FALSE(content().DoAction(0));
    EXPECT_FALSE(content().DoAction(5));
    EXPECT_FALSE(content().GrabFocus(0));
    EXPECT_TRUE(platform->shellRequests.empty());
    EXPECT_TRUE(Heard({"focus"}).empty());
}

TEST_F(AccessibilityTest, GrabbingTheFocusMovesItWithoutClicking) {
    Forget();
    // Element 3 is the exit button, chosen because a click would close the window and so could not
    // go unnoticed.
    EXPECT_TRUE(content().GrabFocus(3));
    EXPECT_EQ(Focus(), form->B3);
    EXPECT_EQ(Heard({"focus"}), std::vector<std::string>{"focus 1>3"});
    EXPECT_FALSE(Closed());
}

TEST_F(AccessibilityTest, BoundsFollowTheButtonUnderThePointer) {
    Forget();
    events().MouseMove(160, 390);
    // The button grows by 2 pixels at the left and right and by 1 at the top and bottom: 150
    // becomes 148 and 260 becomes 262. The move and the resize are heard as a single event.
    EXPECT_EQ(content().Bounds(1), (plat::Rect{148, 385, 262, 412}));
    EXPECT_EQ(Heard({"bounds"}), std::vector<std::string>{"bounds 1"});
    EXPECT_EQ(content().ElementAt(160, 390), 1);
    EXPECT_EQ(content().ElementAt(480, 10), 4);
    // A point on no button belongs to the window.
    EXPECT_EQ(content().ElementAt(5, 5), 0);
    events().MouseLeftWindow();
    EXPECT_EQ(content().Bounds(1), (plat::Rect{150, 386, 260, 411}));
}

TEST_F(AccessibilityTest, PressedAndDefaultStatesAreAnnounced) {
    Forget();
    // Space presses on the way down and clicks on the way up, so the pressed state can be looked
    // at in between.
    events().KeyDown(plat::VK_SPACE, 0);
    EXPECT_NE(content().States(1) & plat::AS_PRESSED, 0u);
    EXPECT_EQ(Heard({"states"}), std::vector<std::string>{"states 1"});
    events().KeyUp(plat::VK_SPACE, 0);  // B1 clicks: no installer, a message
    EXPECT_EQ(content().States(1) & plat::AS_PRESSED, 0u);

    // Enter presses the focused button: the default moves with the focus.
    Forget();
    Press(plat::VK_TAB);
    EXPECT_EQ(content().States(1) & plat::AS_DEFAULT, 0u);
    EXPECT_NE(content().States(2) & plat::AS_DEFAULT, 0u);
    // Both buttons change, and the one losing the default is announced before the one gaining it.
    EXPECT_EQ(Heard({"states"}), (std::vector<std::string>{"states 1", "states 2"}));
}

TEST_F(AccessibilityTest, RenamingIsAnnounced) {
    Forget();
    form->B3->SetCaption("&Iesire");
    EXPECT_EQ(content().Name(3), "Iesire");
    // The access key follows the new caption, so the E of "&Exit" gives way to I.
    EXPECT_EQ(content().AccessKey(3), U'I');
    EXPECT_EQ(Heard({"name"}), std::vector<std::string>{"name 3"});
}

TEST_F(AccessibilityTest, NameAndKeyAreTheCaptionAsDrawn) {
    // A doubled ampersand is a plain character and marks no key, so "&&Co" has key 0, while in
    // "Fish && &Chips" the single one after it still marks the C.
    const struct {
        const char* caption;
        const char* name;
        char32_t key;
    } cases[] = {
        {"Fish && &Chips", "Fish & Chips", 'C'},
        {"&&Co", "&Co", 0},
        {"&1st", "1st", '1'},
        {"&\xC8\x98tergere", "\xC8\x98tergere", U'\u0218'},  // Ș, as drawn
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        form->B3->SetCaption(c.caption);
        EXPECT_EQ(content().Name(3), c.name);
        EXPECT_EQ(content().AccessKey(3), c.key);
    }
}

}  // namespace
