// The colour button's drawing and the focus-highlighting button's states.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "B_Focus.h"
#include "ColorBtn.h"
#include "FakePlatform.h"
#include "Forms.h"
#include "LauncherFixture.h"

namespace {

using Calls = std::vector<std::string>;

// A 110 by 25 colour button alone on a form, drawn on a recording canvas.
class ColorBtnDrawing : public ::testing::Test {
protected:
    // The application needs its platform before it can create a form, and the form has to exist
    // before it can adopt the button. CreateWnd comes last, once parent and bounds are set.
    void SetUp() override {
        ASSERT_TRUE(vcl::Application->Initialize(std::make_unique<fake::FakePlatform>()));
        vcl::Application->CreateForm(form);
        button = form->Adopt(std::make_unique<TColorBtn>(form));
        button->SetParent(form);
        button->SetBounds(0, 0, 110, 25);
        button->SetCaption("&Exit");
        button->CreateWnd();
    }

    // Sends the button the notice that the focus has gone to itself. The focus does not really
    // move, so the active state can be tested apart from ODS_FOCUS.
    void MakeActive() { button->Perform(vcl::CM_FOCUSCHANGED, 0, reinterpret_cast<std::intptr_t>(button)); }

    // Plays the owner-draw request the button would get from its window and returns the drawing
    // calls in order. The state bits come from the test, so a combination can be drawn without
    // bringing the button into it.
    Calls Draw(unsigned itemState) {
        fake::RecordingDC dc;
        vcl::TDrawItemStruct item;
        item.hDC = &dc;
        item.itemState = itemState;
        button->Perform(vcl::CN_DRAWITEM, 0, reinterpret_cast<std::intptr_t>(&item));
        return dc.calls;
    }

    // Flags 37 are DT_CENTER (1), DT_VCENTER (4) and DT_SINGLELINE (32) together. The caption goes
    // to DrawText with its ampersand, which DrawText turns into the underline.
    static std::string Text(const char* rect, const char* colour = "clWindowText") {
        return std::string("DrawText '&Exit' ") + rect + " flags 37 colour " + colour +
               " transparent font MS Sans Serif -11";
    }

    // Both are plain pointers; the form owns the button through Adopt.
    vcl::TForm* form = nullptr;
    TColorBtn* button = nullptr;
};

// The tests compare whole lists, so the order counts as much as the rectangles: a later call
// paints over an earlier one. Sides 3 are left and top and sides 12 right and bottom, by the
// Windows numbering.
const char* const kRaisedEdges[] = {
    "DrawEdge (0,0,110,25) edge 1 sides 12",
    "DrawEdge (0,0,109,24) edge 4 sides 3",
    "DrawEdge (1,1,109,24) edge 4 sides 12",
    "Rectangle (2,2,108,23) pen clBtnFace/2 brush clBtnFace",
    "Rectangle (3,3,108,23) pen clBtnFace/2 brush clBtnFace",
};

// The raised edges moved in by the outline of the focused button.
const char* const kOutlinedEdges[] = {
    "Rectangle (0,0,110,25) pen clWindowFrame/1 brush clear",
    "DrawEdge (1,1,109,24) edge 1 sides 12",
    "DrawEdge (1,1,108,23) edge 4 sides 3",
    "DrawEdge (2,2,108,23) edge 4 sides 12",
    "Rectangle (3,3,107,22) pen clBtnFace/2 brush clBtnFace",
    "Rectangle (4,4,107,22) pen clBtnFace/2 brush clBtnFace",
};

// The caption's rectangle ends two pixels short of the button's right and bottom edges but starts
// only one in, which sets the centred text slightly up and left.
TEST_F(ColorBtnDrawing, NormalButtonIsTheWorkedExample) {
    Calls expected(std::begin(kRaisedEdges), std::end(kRaisedEdges));
    expected.push_back(Text("(1,1,108,23)"));
    EXPECT_EQ(Draw(0), expected);
}

// The focus frame lies 4 pixels inside the button on each side: 110 - 4 = 106 and 25 - 4 = 21.
TEST_F(ColorBtnDrawing, ActiveButtonHasOutlineAndFocusFrame) {
    MakeActive();
    Calls expected(std::begin(kOutlinedEdges), std::end(kOutlinedEdges));
    expected.push_back(Text("(1,1,109,24)"));
    expected.push_back("DrawFocusRect (4,4,106,21) text clWindowText bk clBtnFace opaque");
    EXPECT_EQ(Draw(vcl::ODS_FOCUS), expected);
}

// ODS_FOCUS alone brings the outline. The focus frame needs the button to be the active one as
// well, and the caption's rectangle differs between the two cases.
TEST_F(ColorBtnDrawing, FocusedButNotActiveHasOutlineOnly) {
    Calls expected(std::begin(kOutlinedEdges), std::end(kOutlinedEdges));
    expected.push_back(Text("(2,2,107,22)"));
    EXPECT_EQ(Draw(vcl::ODS_FOCUS), expected);
}

TEST_F(ColorBtnDrawing, PressedButtonIsSunkenWithTheCaptionMoved) {
    // A face colour other than the default shows that the brush follows Color while the pen stays
    // at clBtnFace.
    button->SetColor(vcl::clActiveCaption);
    Calls expected = {
        "DrawEdge (0,0,110,25) edge 2 sides 12",
        "DrawEdge (0,0,110,25) edge 2 sides 3",
        "Rectangle (2,2,108,23) pen clBtnFace/3 brush clActiveCaption",
        Text("(3,3,110,25)"),
    };
    EXPECT_EQ(Draw(vcl::ODS_SELECTED), expected);
}

// The sunken edges move one pixel in to make room for the outline, and the caption's rectangle
// starts at 2 instead of 3.
TEST_F(ColorBtnDrawing, ActiveAndPressed) {
    MakeActive();
    Calls expected = {
        "Rectangle (0,0,110,25) pen clWindowFrame/1 brush clear",
        "DrawEdge (1,1,109,24) edge 2 sides 12",
        "DrawEdge (1,1,109,24) edge 2 sides 3",
        "Rectangle (3,3,107,22) pen clBtnFace/3 brush clBtnFace",
        Text("(2,2,110,25)"),
        "DrawFocusRect (4,4,106,21) text clWindowText bk clBtnFace opaque",
    };
    EXPECT_EQ(Draw(vcl::ODS_SELECTED | vcl::ODS_FOCUS), expected);
}

TEST_F(ColorBtnDrawing, DisabledCaptionIsEmbossed) {
    // The request below carries no state bits, so the embossed look has to come from the button's
    // own enabled state.
    button->SetEnabled(false);
    Calls expected(std::begin(kRaisedEdges), std::end(kRaisedEdges));
    // The light copy goes first, one pixel down and to the right, and the shadow copy over it. In
    // the other order the highlight would cover the shadow.
    expected.push_back(Text("(2,2,109,24)", "clBtnHighlight"));
    expected.push_back(Text("(1,1,108,23)", "clBtnShadow"));
    EXPECT_EQ(Draw(0), expected);
    // The button's own font keeps its colour.
    EXPECT_EQ(button->Font().Color(), vcl::clWindowText);
}

TEST_F(ColorBtnDrawing, IsOwnerDrawnWhateverTheActiveState) {
    EXPECT_EQ(button->WindowStyle() & vcl::BS_TYPEMASK, vcl::BS_OWNERDRAW);
    MakeActive();
    // Creating the window a second time must neither drop the owner-draw type nor forget that the
    // button is active.
    button->CreateWnd();
    EXPECT_EQ(button->WindowStyle() & vcl::BS_TYPEMASK, vcl::BS_OWNERDRAW);
    EXPECT_TRUE(button->IsActive());
}

// The button answers by filling in the structure it is sent, with its current width and height.
TEST_F(ColorBtnDrawing, MeasureRequestAnswersTheButtonSize) {
    vcl::TMeasureItemStruct item;
    button->Perform(vcl::CN_MEASUREITEM, 0, reinterpret_cast<std::intptr_t>(&item));
    EXPECT_EQ(item.itemWidth, 110u);
    EXPECT_EQ(item.itemHeight, 25u);
}

TEST_F(ColorBtnDrawing, DefaultsAndRefusedMargin) {
    EXPECT_EQ(button->Color(), vcl::clBtnFace);
    EXPECT_EQ(button->Style(), bsNew);
    EXPECT_EQ(button->Spacing(), 4);
    EXPECT_EQ(button->Margin(), -1);
    // -1 is the lowest margin accepted. Anything below is dropped without an error and the old
    // value stays; 0 is a real margin, distinct from -1.
    button->SetMargin(-2);
    EXPECT_EQ(button->Margin(), -1);
    button->SetMargin(0);
    EXPECT_EQ(button->Margin(), 0);
}

// ---- the focus-highlighting buttons on the launcher window ----------------

struct Look {
    vcl::TColor face, text;
    bool bold;
};
const Look kNormal{vcl::clBtnFace, vcl::clBtnText, false};
const Look kFocused{vcl::clActiveCaption, vcl::clCaptionText, true};
// Still bold: a window in the background changes the colours of its focused button, not the weight
// of the font.
const Look kFocusedInactive{vcl::clInactiveCaption, vcl::clInactiveCaptionText, true};

::testing::AssertionResult Looks(const TB* button, const Look& look) {
    if (button->Color() == look.face && button->Font().Color() == look.text && button->Font().Bold() == look.bold)
        return ::testing::AssertionSuccess();
    // Built apart: AssertionResult starts a new stream at each <<, losing the hex.
    ::testing::Message why;
    why << button->Name() << " face " << std::hex << button->Color() << " text " << button->Font().Color() << " bold "
        << button->Font().Bold();
    return ::testing::AssertionFailure() << why;
}

// `lit`, or none of the action buttons when null, is the active button and
// shows the focus colours; the others look normal.
::testing::AssertionResult OnlyLit(const TForm1* form, const TB* lit) {
    for (const TB* b : {form->B1, form->B2, form->B3}) {
        ::testing::AssertionResult looks = Looks(b, b == lit ? kFocused : kNormal);
        // Passes on the first mismatch with its description.
        if (!looks) return looks;
        if (b->IsActive() != (b == lit))
            return ::testing::AssertionFailure() << b->Name() << (b == lit ? " is not" : " is") << " the active button";
    }
    return ::testing::AssertionSuccess();
}

using FocusColours = LauncherTest;

TEST_F(FocusColours, StartUpShowsB1Focused) { EXPECT_TRUE(OnlyLit(form, form->B1)); }

TEST_F(FocusColours, TabMovesTheHighlight) {
    Press(plat::VK_TAB);
    EXPECT_TRUE(OnlyLit(form, form->B2));
}

// The focus stays with B2 while the window is in the background, so coming back needs no new
// choice: the same button changes from the inactive colours to the active ones.
TEST_F(FocusColours, SwitchingWindowsShowsTheInactiveColours) {
    Press(plat::VK_TAB);
    events().Activated(false);
    EXPECT_TRUE(Looks(form->B2, kFocusedInactive));
    EXPECT_TRUE(Looks(form->B1, kNormal));
    events().Activated(true);
    EXPECT_TRUE(Looks(form->B2, kFocused));
    EXPECT_EQ(Focus(), form->B2);
}

// Shown but not made active (a window manager that does not focus new
// windows, another window active): the focus is where FormShow put it, in
// the inactive colours, and becomes the active one with the window.
class InactiveStart : public LauncherTest {
protected:
    // Set in the constructor because googletest runs that before SetUp.
    InactiveStart() { activated = false; }
};

TEST_F(InactiveStart, B1HoldsTheFocusInTheInactiveColours) {
    EXPECT_EQ(Focus(), form->B1);
    EXPECT_TRUE(Looks(form->B1, kFocusedInactive));
    // Being the active button is a matter within the form and holds even while the window itself
    // is inactive.
    EXPECT_TRUE(form->B1->IsActive()) << "B1 is not the active button";
    EXPECT_TRUE(Looks(form->B2, kNormal));
    EXPECT_TRUE(Looks(form->B3, kNormal));
    events().Activated(true);
    EXPECT_TRUE(OnlyLit(form, form->B1));
}

// Moving the focus in a background window must take the highlight off the old button at once and
// must not bring out the active colours early. The second half repeats this in a window that was
// active before.
TEST_F(InactiveStart, TheFocusMovedMeanwhileTakesTheInactiveColoursAlong) {
    form->B3->SetFocus();
    EXPECT_EQ(Focus(), form->B3);
    EXPECT_TRUE(Looks(form->B3, kFocusedInactive));
    EXPECT_TRUE(Looks(form->B1, kNormal));
    EXPECT_FALSE(form->B1->IsActive());
    events().Activated(true);
    EXPECT_TRUE(OnlyLit(form, form->B3));
    events().Activated(false);
    form->B2->SetFocus();
    EXPECT_TRUE(Looks(form->B2, kFocusedInactive));
    EXPECT_TRUE(Looks(form->B3, kNormal));
}

TEST_F(FocusColours, AcceleratorFocusesBeforeTheActionRuns) {
    bool focusedDuringAction = false;
    TB* b3 = form->B3;
    // Replaces the button's own handler and looks at the button from inside the click, the one
    // moment at which the order can be seen.
    form->B3->OnClick = [&](vcl::TObject*) { focusedDuringAction = Looks(b3, kFocused) && b3->IsActive(); };
    // Typed without Alt: on this window the bare letter is enough.
    Type('e');
    EXPECT_TRUE(focusedDuringAction);
    EXPECT_TRUE(Looks(form->B1, kNormal));
}

// The character typed is compared with the character drawn underlined, not
// with the first byte of its UTF-8: "&\xC8\x98tergere" answers Ș and ș,
// and not È (U+00C8, the value of that byte).
TEST(Accelerator, IsTheUnderlinedCharacterInEitherCase) {
    struct Case {
        const char* caption;
        char32_t typed;
        bool answers;
    };
    // "Salt && pepper" has no accelerator, so its first letter must not answer, and "end&" has an
    // ampersand with nothing after it to mark. In the captions that begin with C3 8E the same
    // letter is once plain and once marked.
    const Case cases[] = {
        {"&Exit", U'e', true},
        {"&Exit", U'E', true},
        {"I&nformatii", U'N', true},
        {"I&nformatii", U'i', false},
        {"&\xC8\x98tergere", U'\u0219', true},
        {"&\xC8\x98tergere", U'\u0218', true},
        {"&\xC8\x98tergere", U'\u00C8', false},
        {"\xC3\x8E&nchide", U'n', true},
        {"&\xC3\x8Enchide", U'\u00EE', true},
        {"Salt && pepper", U's', false},
        {"Salt && &pepper", U'p', true},
        {"end&", U'd', false},
        {"", U'a', false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vcl::IsAccel(c.typed, c.caption), c.answers) << c.caption << " " << unsigned(c.typed);
}

TEST_F(FocusColours, ArrowOntoTheCloseButtonLeavesNoActionButtonHighlighted) {
    // B1 to B2 to B3 to the close button; the arrows include it where Tab does not.
    for (int i = 0; i < 3; ++i) Press(plat::VK_RIGHT);
    ASSERT_EQ(Focus(), form->Button1);
    EXPECT_TRUE(OnlyLit(form, nullptr));
    EXPECT_TRUE(form->Button1->IsActive());
}

// The close button draws the system's classic push button: the frame, a
// black outline while it is the active button (flat inside it while held
// down), the caption one pixel down and right while pressed, embossed while
// disabled, and the focus frame while it has the focus.
using ClassicButton = LauncherTest;

// The steps build on one another: each drawing shows the state left by the key or window event
// before it.
TEST_F(ClassicButton, TheCloseButtonDrawsTheClassicLookInEveryState) {
    const std::string caption = " flags 37 colour ";
    const auto text = [&](const char* rect, const char* colour = "clWindowText") {
        return std::string("DrawText 'X' ") + rect + caption + colour + " transparent font Arial -12 bold";
    };
    const char* const outline = "Rectangle (0,0,18,18) pen clWindowFrame/1 brush clear";
    // 4 pixels in from each side of an 18 by 18 button: 18 - 4 = 14.
    const char* const focusFrame = "DrawFocusRect (4,4,14,14) text clBtnText bk clBtnFace transparent";
    // Paints on a fresh canvas each time, so a list holds the calls of one state only.
    const auto drawn = [&] {
        fake::RecordingDC dc;
        form->Button1->PaintControl(dc);
        return dc.Drawing();
    };
    EXPECT_EQ(drawn(), (Calls{"DrawPushButtonFrame (0,0,18,18)", text("(0,0,18,18)")})) << "normal";
    form->Button1->SetEnabled(false);
    // The highlight copy is moved by a pixel and so reaches 19, one beyond the button's own edge.
    EXPECT_EQ(drawn(), (Calls{"DrawPushButtonFrame (0,0,18,18)", text("(1,1,19,19)", "clBtnHighlight"),
                              text("(0,0,18,18)", "clBtnShadow")}))
        << "disabled";
    form->Button1->SetEnabled(true);
    // From B1 the left arrow wraps round to the close button. It had to be enabled again first, or
    // it could not take the focus.
    Press(plat::VK_LEFT);
    ASSERT_EQ(Focus(), form->Button1);
    EXPECT_EQ(drawn(), (Calls{outline, "DrawPushButtonFrame (1,1,17,17)", text("(1,1,17,17)"), focusFrame}))
        << "active with the focus";
    events().KeyDown(plat::VK_SPACE, 0);
    // While held down, the flat rectangle takes the place of the push button frame. The caption
    // moves by one pixel, but the focus frame stays where it was.
    EXPECT_EQ(drawn(), (Calls{outline, "Rectangle (1,1,17,17) pen clBtnShadow/1 brush clBtnFace",
                              text("(2,2,18,18)"), focusFrame}))
        << "active and pressed";
    // Losing the activation ends the press as well, so the raised frame is back without a key
    // release. The focus frame goes and the outline stays, because the button is still the form's
    // active one.
    events().Activated(false);
    EXPECT_EQ(drawn(), (Calls{outline, "DrawPushButtonFrame (1,1,17,17)", text("(1,1,17,17)")}))
        << "active in an inactive window";
}

// Where the action buttons sit, and where the pointer grows them to.
const plat::Rect kB1{150, 386, 260, 411}, kB1Grown{148, 385, 262, 412};
const plat::Rect kB2{264, 386, 374, 411};
const plat::Rect kB3{378, 386, 488, 411}, kB3Grown{376, 385, 490, 412};

using Hover = LauncherTest;

TEST_F(Hover, PointerOverAButtonGrowsItAndLeavingRestoresItExactly) {
    events().MouseMove(200, 398);
    EXPECT_TRUE(form->B1->Enlarged());
    EXPECT_EQ(form->B1->BoundsRect(), kB1Grown);
    // The height goes from -11 to -12. At 96 pixels to the inch that is 12 * 72 / 96 = 9 points.
    EXPECT_EQ(form->B1->Font().Height(), -12);
    EXPECT_EQ(form->B1->Font().Size(), 9);
    // Moving inside, and onto the grown fringe, does not grow it again.
    events().MouseMove(210, 400);
    // Outside the original bounds, which begin at (150,386), but inside the grown ones. If the
    // button tested the pointer against its old size, it would flicker here.
    events().MouseMove(149, 385);
    EXPECT_EQ(form->B1->BoundsRect(), kB1Grown);
    events().MouseMove(100, 100);
    EXPECT_FALSE(form->B1->Enlarged());
    // The shrinking has to undo the growth to the pixel, or a button would creep with every visit
    // of the pointer.
    EXPECT_EQ(form->B1->BoundsRect(), kB1);
    EXPECT_EQ(form->B1->Font().Height(), -11);
}

TEST_F(Hover, GrowthPaintsAtOnceAndShrinkingRepaintsTheUncoveredPicture) {
    int before = window->immediatePaints;
    events().MouseMove(200, 398);
    EXPECT_GT(window->immediatePaints, before);
    // Clears away what the growth left to repaint, so that the rectangles collected below come
    // from the shrinking alone.
    window->PaintPending();
    window->invalidated.clear();
    events().MouseMove(100, 100);
    plat::Rect covered{};
    for (const plat::Rect& r : window->invalidated) covered = plat::Union(covered, r);
    // The intersection equals the grown bounds only if the repainted area covers them completely,
    // including the fringe where the picture shows again.
    EXPECT_EQ(plat::Intersect(covered, kB1Grown), kB1Grown);
}

// No point between the two buttons is visited, so the move onto B2 alone has to shrink B1.
TEST_F(Hover, MovingBetweenButtonsHandsTheGrowthOver) {
    events().MouseMove(200, 398);
    events().MouseMove(300, 398);
    EXPECT_FALSE(form->B1->Enlarged());
    EXPECT_TRUE(form->B2->Enlarged());
    EXPECT_EQ(form->B1->BoundsRect(), kB1);
    events().MouseLeftWindow();
    EXPECT_FALSE(form->B2->Enlarged());
    EXPECT_EQ(form->B2->BoundsRect(), kB2);
}

TEST_F(Hover, DisabledButtonNeitherGrowsNorShrinks) {
    form->B2->SetEnabled(false);
    events().MouseMove(300, 398);
    EXPECT_EQ(form->B2->BoundsRect(), kB2);
    events().MouseMove(100, 100);
    // Disabled while enlarged: keeps the grown bounds until enabled and left.
    events().MouseMove(400, 398);
    // Now the pointer leaves a disabled button, which ignores that and stays large.
    form->B3->SetEnabled(false);
    events().MouseMove(100, 100);
    EXPECT_EQ(form->B3->BoundsRect(), kB3Grown);
    form->B3->SetEnabled(true);
    // Being enabled does not shrink it by itself. The pointer has to come back and leave again,
    // and this second visit must not make it grow further.
    events().MouseMove(400, 398);
    events().MouseMove(100, 100);
    EXPECT_EQ(form->B3->BoundsRect(), kB3);
}

using Repaints = LauncherTest;

TEST_F(Repaints, OnlyRealChangesRepaint) {
    // Finishes the painting left over from start-up, so that what is counted next belongs to the
    // setters.
    window->PaintPending();
    window->invalidated.clear();
    int painted = window->immediatePaints;
    // A refused margin and three values the button already has: none of them may mark anything for
    // repainting or paint at once.
    form->B2->SetMargin(-2);
    form->B2->SetColor(form->B2->Color());
    form->B2->SetSpacing(4);
    form->B2->SetStyle(bsNew);
    EXPECT_TRUE(window->invalidated.empty());
    EXPECT_EQ(window->immediatePaints, painted);
    // A real change marks exactly one rectangle, the button's own.
    form->B2->SetColor(vcl::clBtnHighlight);
    ASSERT_EQ(window->invalidated.size(), 1u);
    EXPECT_EQ(window->invalidated[0], form->B2->BoundsRect());
}

TEST_F(Repaints, RealChangesOfStyleSpacingAndMarginRepaintTheButton) {
    const struct {
        const char* name;
        std::function<void()> change;
    } changes[] = {
        {"Style", [&] { form->B2->SetStyle(bsWin31); }},
        {"Spacing", [&] { form->B2->SetSpacing(6); }},
        {"Margin", [&] { form->B2->SetMargin(2); }},
    };
    // The changes add up on the same button, but the record is emptied before each, so one setter
    // cannot pass on the repaint of another.
    for (const auto& c : changes) {
        window->PaintPending();
        window->invalidated.clear();
        c.change();
        EXPECT_EQ(window->invalidated, std::vector<plat::Rect>{form->B2->BoundsRect()}) << c.name;
    }
}

using Clicks = LauncherTest;

TEST_F(Clicks, DoubleClickGivesTwoClicks) {
    int clicks = 0;
    form->B2->OnClick = [&](vcl::TObject*) { ++clicks; };
    ClickAt(300, 398);
    // The second press arrives flagged as a double click and must still count as a click of its
    // own.
    ClickAt(300, 398, true);
    EXPECT_EQ(clicks, 2);
}

// Leaving with the button held down raises it, and a release out there clicks nothing. Coming back
// before the release sinks it again, and the click then counts, so the press is only suspended
// while the pointer is away.
TEST_F(Clicks, PressShowsSunkenOnlyWhileThePointerIsOnTheButton) {
    int clicks = 0;
    form->B2->OnClick = [&](vcl::TObject*) { ++clicks; };
    events().MouseMove(300, 398);
    events().MouseDown(300, 398, false);
    EXPECT_TRUE(form->B2->Pressed());
    events().MouseMove(300, 300);
    EXPECT_FALSE(form->B2->Pressed());
    events().MouseUp(300, 300);
    EXPECT_EQ(clicks, 0);
    events().MouseMove(300, 398);
    events().MouseDown(300, 398, false);
    events().MouseMove(30, 30);
    events().MouseMove(300, 398);
    EXPECT_TRUE(form->B2->Pressed());
    events().MouseUp(300, 398);
    EXPECT_EQ(clicks, 1);
}

TEST_F(Clicks, ReleaseOutsideTheWindowEndsTheHover) {
    events().MouseMove(200, 398);
    events().MouseDown(200, 398, false);
    // The window is 492 wide, so 700 lies outside it. No move or leave event comes in between: the
    // release itself has to end both the press and the hover.
    events().MouseUp(700, 398);
    EXPECT_FALSE(form->B1->Enlarged());
    EXPECT_FALSE(form->B1->Pressed());
    EXPECT_EQ(form->B1->BoundsRect(), kB1);
}

TEST_F(Clicks, AHoverEndedUnderAMessageBoxStaysEnded) {
    // With no installer on the disc, B1's click opens a message box, and the pointer leaves while
    // the handler is still running. When the handler returns, the button must not be grown again
    // from what was true before the click.
    platform->duringMessageBox = [&] { events().MouseLeftWindow(); };
    ClickAt(200, 398);
    ASSERT_EQ(platform->messages.size(), 1u);
    EXPECT_FALSE(form->B1->Enlarged());
    EXPECT_EQ(form->B1->BoundsRect(), kB1);
}

TEST_F(Clicks, OwnerDrawRequestCarriesPressAndFocus) {
    // Forgets the earlier drawing, so that what is found below comes from this press.
    window->dc.calls.clear();
    events().MouseMove(300, 398);
    events().MouseDown(300, 398, false);
    window->PaintPending();
    const Calls drawing = window->dc.Drawing();
    // B2 now has the focus and is held down: outline, sunken edges, focus frame.
    EXPECT_NE(std::find(drawing.begin(), drawing.end(), "DrawEdge (1,1,113,26) edge 2 sides 12"), drawing.end());
    EXPECT_TRUE(std::any_of(drawing.begin(), drawing.end(),
                            [](const std::string& call) { return call.rfind("DrawFocusRect (4,4,110,23)", 0) == 0; }));
}

// A left press is followed by its release wherever it happens: the window
// holds the mouse from the press to the release, so that a release outside
// still reaches the pressed button and the next click goes where it is made.
class Capture : public LauncherTest {
protected:
    void SetUp() override {
        // The fixture's own set-up has to run first: the handlers below are set on the form's
        // buttons.
        LauncherTest::SetUp();
        form->B1->OnClick = [&](vcl::TObject*) { ++b1Clicks; };
        form->B2->OnClick = [&](vcl::TObject*) { ++b2Clicks; };
    }
    // Checks the press in three places that have to agree: the button, the window that holds the
    // mouse, and the form that knows for whom. A failed ASSERT leaves only this helper, so callers
    // wrap it in ASSERT_NO_FATAL_FAILURE to stop the test too.
    void PressB1() {
        events().MouseMove(200, 398);
        events().MouseDown(200, 398, false);
        ASSERT_TRUE(form->B1->Pressed());
        ASSERT_TRUE(window->captured);
        ASSERT_EQ(form->Capture(), form->B1);
    }
    // After whatever ended the press: nothing holds the mouse, B1 did not
    // click, and a click on B2 is B2's.
    void ExpectTheNextClickOnB2() {
        EXPECT_FALSE(form->B1->Pressed());
        EXPECT_FALSE(window->captured);
        EXPECT_EQ(form->Capture(), nullptr);
        ClickAt(300, 398);
        EXPECT_EQ(b2Clicks, 1);
        EXPECT_EQ(b1Clicks, 0);
        EXPECT_FALSE(window->captured);
    }
    int b1Clicks = 0, b2Clicks = 0;
};

TEST_F(Capture, AClickHoldsTheMouseFromPressToRelease) {
    ASSERT_NO_FATAL_FAILURE(PressB1());
    events().MouseUp(200, 398);
    EXPECT_EQ(b1Clicks, 1);
    EXPECT_FALSE(window->captured);
    EXPECT_EQ(form->Capture(), nullptr);
}

TEST_F(Capture, APressReleasedOutsideTheWindowClicksNothing) {
    ASSERT_NO_FATAL_FAILURE(PressB1());
    // Beyond the window's 492 by 473. Thanks to the hold the move still reaches B1, which rises,
    // and so the release finds it no longer pressed.
    events().MouseMove(700, 600);
    EXPECT_FALSE(form->B1->Pressed());
    events().MouseUp(700, 600);
    ExpectTheNextClickOnB2();
}

// One way for a press to end early: a name for the test and the step that brings it about.
struct PressEnd {
    const char* name;
    std::function<void(TForm1*, fake::FakeWindow*)> end;
};
// Lets googletest print a parameter by its name instead of by its bytes.
void PrintTo(const PressEnd& p, std::ostream* out) { *out << p.name; }

class CaptureEnd : public Capture, public ::testing::WithParamInterface<PressEnd> {};

// The press ends without a click when the system takes the mouse away, or
// when the pressed button can no longer be clicked; its release, wherever
// it comes, then clicks nothing either.
TEST_P(CaptureEnd, EndsThePressWithoutAClick) {
    ASSERT_NO_FATAL_FAILURE(PressB1());
    GetParam().end(form, window);
    EXPECT_FALSE(form->B1->Pressed());
    // The release comes while B1 is still disabled or hidden, as it would for a user. Only then is
    // B1 brought back, so it cannot be the restored button that lets the click through or stops
    // it.
    events().MouseUp(200, 398);
    form->B1->SetVisible(true);
    form->B1->SetEnabled(true);
    ExpectTheNextClickOnB2();
}

// Each way runs as a test of its own, named after its PressEnd. Googletest takes only letters,
// digits and underscores in such names, and no name twice.
INSTANTIATE_TEST_SUITE_P(
    Ways, CaptureEnd,
    ::testing::Values(PressEnd{"CaptureLost",
                               [](TForm1* f, fake::FakeWindow* w) {
                                   // The fake window keeps its flag until told otherwise, so the
                                   // test clears it by hand before reporting the loss, in the
                                   // order the system would.
                                   w->captured = false;  // the system took it
                                   f->Events().MouseCaptureLost();
                               }},
                      PressEnd{"Disabled", [](TForm1* f, fake::FakeWindow*) { f->B1->SetEnabled(false); }},
                      PressEnd{"Hidden", [](TForm1* f, fake::FakeWindow*) { f->B1->SetVisible(false); }},
                      PressEnd{"Deactivated", [](TForm1* f, fake::FakeWindow*) { f->Events().Activated(false); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Only the captured control loses the mouse by being disabled or hidden.
TEST_F(Capture, DisablingAnotherControlKeepsThePress) {
    ASSERT_NO_FATAL_FAILURE(PressB1());
    // One control is disabled and another hidden, which are two of the ways that would end the
    // press if they happened to B1.
    form->B3->SetEnabled(false);
    form->B2->SetVisible(false);
    EXPECT_TRUE(form->B1->Pressed());
    EXPECT_TRUE(window->captured);
    events().MouseUp(200, 398);
    EXPECT_EQ(b1Clicks, 1);
}

}  // namespace
