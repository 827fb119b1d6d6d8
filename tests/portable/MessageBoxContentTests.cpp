// The message box of a layer without one (platform/MessageBoxContent): its
// OK button behaves and looks as the class library's push buttons do, and
// where no window manager frames it, it draws its own caption bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "FakePlatform.h"
#include "MessageBoxContent.h"
#include "SpaceKeys.h"

namespace {

using plat::MessageBoxContent;
using plat::MessageBoxFrame;
using Calls = std::vector<std::string>;

class MessageBoxContentTest : public testing::Test {
protected:
    // The box titled `caption`, shown and active.
    void Show(MessageBoxFrame frame = MessageBoxFrame::System, const std::string& caption = "Autorun") {
        const plat::MessageBoxFont lettering{platform.GetFont(MessageBoxContent::FontFor(96)), 13,
                                             [](const std::string& s) { return 6 * int(s.size()); },
                                             platform.GetFont(MessageBoxContent::CaptionFontFor(96))};
        window.reset();  // before the box it shows
        box = std::make_unique<MessageBoxContent>(platform, 96, 1024, lettering, caption,
                                                  "Missing file: /cdrom/ReadMe.txt", frame);
        window = platform.CreateWindow(box->Params(), *box);
        box->Attach(*window);
        box->Activated(true);
    }
    fake::FakeWindow& Window() { return *platform.window; }
    bool Dismissed() const { return box->doneFlag(); }
    bool Pushed() const { return box->States(kOk) & plat::AS_PRESSED; }
    plat::Rect Ok() const { return box->Bounds(kOk); }
    int OkX() const { return (Ok().left + Ok().right) / 2; }
    int OkY() const { return (Ok().top + Ok().bottom) / 2; }
    Calls Painted() const {
        fake::RecordingDC dc;
        box->Paint(dc, {0, 0, box->Params().clientWidth, box->Params().clientHeight});
        return dc.Drawing();
    }
    static bool Has(const Calls& calls, const std::string& call) {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
    static bool HasStarting(const Calls& calls, const std::string& start) {
        return std::any_of(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(start, 0) == 0; });
    }

    static constexpr int kOk = 2;
    fake::FakePlatform platform;
    std::unique_ptr<MessageBoxContent> box;
    std::unique_ptr<plat::Window> window;
};

class BoxSpaceTest : public MessageBoxContentTest, public testing::WithParamInterface<testsupport::SpaceKey> {};

TEST_P(BoxSpaceTest, PushesOkAndClicksOnRelease) {
    const testsupport::SpaceKey& key = GetParam();
    Show();
    box->KeyDown(plat::VK_SPACE, key.modifiers);
    box->KeyDown(plat::VK_SPACE, key.modifiers);
    EXPECT_EQ(Pushed(), key.presses);
    EXPECT_FALSE(Dismissed());
    box->KeyUp(plat::VK_SPACE, key.modifiers);
    EXPECT_FALSE(Pushed());
    EXPECT_EQ(Dismissed(), key.presses);
}

INSTANTIATE_TEST_SUITE_P(Keys, BoxSpaceTest, testing::ValuesIn(testsupport::kSpaceKeys),
                         [](const auto& info) { return std::string(info.param.name); });

// OK is the box's default and its cancel button: Enter and Esc click it, as
// they click the launcher's buttons, without a modifier only. A Space
// released that was pressed before the box came up is not the box's.
TEST_F(MessageBoxContentTest, EnterAndEscClickOkWithoutModifiers) {
    const struct {
        const char* name;
        int key;
        unsigned modifiers;
        bool dismisses;
    } cases[] = {
        {"Enter", plat::VK_RETURN, 0, true},
        {"Esc", plat::VK_ESCAPE, 0, true},
        {"AltEnter", plat::VK_RETURN, plat::AltKey, false},
        {"CtrlEnter", plat::VK_RETURN, plat::CtrlKey, false},
        {"ShiftEsc", plat::VK_ESCAPE, plat::ShiftKey, false},
        {"A", 'A', 0, false},
    };
    for (const auto& c : cases) {
        Show();
        box->KeyDown(c.key, c.modifiers);
        box->KeyUp(c.key, c.modifiers);
        EXPECT_EQ(Dismissed(), c.dismisses) << c.name;
    }
    Show();
    box->KeyUp(plat::VK_SPACE, 0);
    EXPECT_FALSE(Dismissed()) << "a Space from before the box";
}

// A press on OK holds the mouse until its release, is shown pushed while
// the pointer is on OK, and clicks only where it is released on OK.
TEST_F(MessageBoxContentTest, APressClicksOkOnlyWhenReleasedOnIt) {
    Show();
    box->MouseDown(5, 5, false);
    EXPECT_FALSE(Pushed());
    EXPECT_FALSE(Window().captured) << "a press beside OK";
    box->MouseUp(5, 5);

    box->MouseDown(OkX(), OkY(), false);
    EXPECT_TRUE(Pushed());
    EXPECT_TRUE(Window().captured);
    box->MouseMove(OkX(), Ok().bottom + 30);
    EXPECT_FALSE(Pushed());
    // Space changes nothing while the mouse holds OK.
    box->KeyDown(plat::VK_SPACE, 0);
    box->KeyUp(plat::VK_SPACE, 0);
    EXPECT_FALSE(Dismissed());
    box->MouseMove(OkX(), OkY());
    EXPECT_TRUE(Pushed());
    box->MouseMove(-40, -40);
    box->MouseUp(-40, -40);
    EXPECT_FALSE(Dismissed());
    EXPECT_FALSE(Window().captured);

    box->MouseDown(OkX(), OkY(), false);
    box->MouseUp(OkX(), OkY());
    EXPECT_TRUE(Dismissed());
    EXPECT_FALSE(Window().captured);
}

// The system taking the mouse, or the box losing the activation, ends a
// press without a click.
TEST_F(MessageBoxContentTest, APressEndsWithoutAClickWhenTheMouseOrTheFocusGoes) {
    Show();
    box->MouseDown(OkX(), OkY(), false);
    box->MouseCaptureLost();
    EXPECT_FALSE(Pushed());
    box->MouseUp(OkX(), OkY());
    EXPECT_FALSE(Dismissed());

    box->KeyDown(plat::VK_SPACE, 0);
    box->Activated(false);
    EXPECT_FALSE(Pushed());
    box->Activated(true);
    box->KeyUp(plat::VK_SPACE, 0);
    EXPECT_FALSE(Dismissed());
}

// OK is drawn as the class library's default push button: outlined, its
// face flat in the outline while held down, its focus frame only while the
// box is active.
TEST_F(MessageBoxContentTest, OkLooksAsTheDefaultPushButton) {
    Show();
    const plat::Rect ok = Ok();
    const auto rect = [](int l, int t, int r, int b) {
        return "(" + std::to_string(l) + "," + std::to_string(t) + "," + std::to_string(r) + "," +
               std::to_string(b) + ")";
    };
    const std::string outline =
        "Rectangle " + rect(ok.left, ok.top, ok.right, ok.bottom) + " pen clWindowFrame/1 brush clear";
    const std::string focus = "DrawFocusRect " + rect(ok.left + 4, ok.top + 4, ok.right - 4, ok.bottom - 4) +
                              " text clBtnText bk clBtnFace transparent";
    const std::string text = " flags 37 colour clBtnText transparent font MS Sans Serif -11";
    const Calls up = Painted();
    EXPECT_TRUE(Has(up, outline));
    EXPECT_TRUE(Has(up, "DrawPushButtonFrame " + rect(ok.left + 1, ok.top + 1, ok.right - 1, ok.bottom - 1)));
    EXPECT_TRUE(Has(up, "DrawText 'OK' " + rect(ok.left + 1, ok.top + 1, ok.right - 1, ok.bottom - 1) + text));
    EXPECT_TRUE(Has(up, focus));

    box->KeyDown(plat::VK_SPACE, 0);
    const Calls pushed = Painted();
    EXPECT_TRUE(Has(pushed, outline));
    EXPECT_TRUE(Has(pushed, "Rectangle " + rect(ok.left + 1, ok.top + 1, ok.right - 1, ok.bottom - 1) +
                                " pen clBtnShadow/1 brush clBtnFace"));
    EXPECT_TRUE(Has(pushed, "DrawText 'OK' " + rect(ok.left + 2, ok.top + 2, ok.right, ok.bottom) + text));
    EXPECT_FALSE(HasStarting(pushed, "DrawPushButtonFrame"));

    box->Activated(false);
    const Calls inactive = Painted();
    EXPECT_TRUE(Has(inactive, outline));
    EXPECT_FALSE(HasStarting(inactive, "DrawFocusRect"));
}

// Framed by a window manager the box is its client area alone; where none
// runs it frames itself: a raised edge round it and, inside, a caption bar
// with its title (an "&" shown as written) in the caption colours of an
// active or an inactive window, repainted as the activation changes.
TEST_F(MessageBoxContentTest, FramesItselfWithACaptionBarWhereNoWindowManagerDoes) {
    Show(MessageBoxFrame::System);
    const plat::WindowParams framed = box->Params();
    const plat::Rect framedOk = Ok();
    const Calls byTheSystem = Painted();
    ASSERT_FALSE(byTheSystem.empty());
    EXPECT_EQ(byTheSystem[0], "FillRect (0,0," + std::to_string(framed.clientWidth) + "," +
                                  std::to_string(framed.clientHeight) + ") clBtnFace");
    EXPECT_FALSE(HasStarting(byTheSystem, "DrawEdge"));
    EXPECT_FALSE(HasStarting(byTheSystem, "DrawText 'Autorun'"));

    Show(MessageBoxFrame::Own, "R&D setup");
    const plat::WindowParams own = box->Params();
    const int w = own.clientWidth, h = own.clientHeight;
    EXPECT_EQ(w, framed.clientWidth + 2 * 3);
    EXPECT_EQ(h, framed.clientHeight + 3 + 18 + 1 + 3);
    EXPECT_EQ(Ok().left, framedOk.left + 3);
    EXPECT_EQ(Ok().top, framedOk.top + 3 + 18 + 1);
    const std::string bar = "(3,3," + std::to_string(w - 3) + ",21)";
    const std::string title = "DrawText 'R&&D setup' (5,3," + std::to_string(w - 3) + ",21) flags 36 colour ";
    const std::string font = " transparent font MS Sans Serif -11 bold";
    const Calls active = Painted();
    EXPECT_TRUE(Has(active, "DrawEdge (0,0," + std::to_string(w) + "," + std::to_string(h) + ") edge 5 sides 15"));
    EXPECT_TRUE(Has(active, "FillRect " + bar + " clActiveCaption"));
    EXPECT_TRUE(Has(active, title + "clCaptionText" + font));

    Window().invalidated.clear();
    box->Activated(false);
    const plat::Rect barRect{3, 3, w - 3, 21};
    EXPECT_TRUE(std::find(Window().invalidated.begin(), Window().invalidated.end(), barRect) !=
                Window().invalidated.end());
    const Calls inactive = Painted();
    EXPECT_TRUE(Has(inactive, "FillRect " + bar + " clInactiveCaption"));
    EXPECT_TRUE(Has(inactive, title + "clInactiveCaptionText" + font));
}

}  // namespace
