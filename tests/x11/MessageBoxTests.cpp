// The message box: placed and named like a dialog, dismissed the Windows
// ways, and modal to its owner.
#include "TestSupport.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace x11test {
namespace {

using namespace plat;

// What the desktop saw of the box, gathered from another thread while the
// box's own loop runs.
struct Sighting {
    ::Window box = None;
    int x = 0, y = 0, width = 0, height = 0;
    ::Window transientFor = None;
    std::vector<unsigned long> type;
    bool hasMotifHints = false;
    bool ownerRepainted = false;
    bool stayedUp = false;
    bool dismissedInTime = false;
};

class MessageBoxTest : public X11Test {
protected:
    static constexpr const char* kCaption = "Autorun notice";
    void SetUp() override {
        X11Test::SetUp();
        if (HasFatalFailure()) return;
        owner = MakeWindow("owner", 300, 200);
        owner.events->onPaint = [](DeviceContext& dc, const Rect& r) { dc.FillRect(r, Rgb(0, 128, 0)); };
        owner.window->Show();
        desktop_.WaitForFocus(owner.xid());
        RunUntilClosed(owner);
        owner.events->log.clear();
    }

    // Shows the box; meanwhile, on another connection, `act` does what a user
    // would once the box is up.
    Sighting ShowBox(const std::string& text, const std::function<void(Desktop&, Sighting&)>& act) {
        Sighting seen;
        std::thread user([&] {
            Desktop desk;
            seen.box = desk.WaitForTitle(kCaption);
            if (!seen.box) return;
            XWindowAttributes attributes;
            XGetWindowAttributes(desk.display(), seen.box, &attributes);
            seen.width = attributes.width;
            seen.height = attributes.height;
            desk.RootPosition(seen.box, seen.x, seen.y);
            XGetTransientForHint(desk.display(), seen.box, &seen.transientFor);
            seen.type = desk.CardinalProperty(seen.box, "_NET_WM_WINDOW_TYPE", XA_ATOM);
            const Atom motif = XInternAtom(desk.display(), "_MOTIF_WM_HINTS", False);
            seen.hasMotifHints = !desk.CardinalProperty(seen.box, "_MOTIF_WM_HINTS", motif).empty();
            desk.WaitForFocus(seen.box);
            act(desk, seen);
            seen.dismissedInTime = desk.WaitForDismissal(seen.box, kCaption);
        });
        platform().MessageBox(owner.window.get(), kCaption, text);
        user.join();
        return seen;
    }

    TestWindow owner;
};

TEST_F(MessageBoxTest, AppearsCentredAsAnOwnedDialog) {
    const Sighting seen = ShowBox("Missing file: /media/cdrom/Velmora/Setup.exe",
                                  [](Desktop&, Sighting&) { Xdotool({"key", "Return"}); });
    ASSERT_NE(seen.box, None);
    EXPECT_TRUE(seen.dismissedInTime);
    const Rect monitor = connection().PlacementMonitor();
    EXPECT_NEAR(seen.x + seen.width / 2, monitor.left + monitor.Width() / 2, 1);
    EXPECT_NEAR(seen.y + seen.height / 2, monitor.top + monitor.Height() / 2, 1);
    EXPECT_EQ(seen.transientFor, owner.xid());
    ASSERT_EQ(seen.type.size(), 1u);
    EXPECT_EQ(Atom(seen.type[0]), XInternAtom(display(), "_NET_WM_WINDOW_TYPE_DIALOG", False));
    EXPECT_FALSE(seen.hasMotifHints) << "the box keeps its frame";
    EXPECT_GT(seen.width, 75);
}

TEST_F(MessageBoxTest, LongTextWrapsWithinTwoThirdsOfTheScreen) {
    std::string text = "Can not open this file:";
    for (int i = 0; i < 40; ++i) text += " /media/cdrom/folder" + std::to_string(i);
    text += " /" + std::string(400, 'x');
    const Sighting seen = ShowBox(text, [](Desktop&, Sighting&) { Xdotool({"key", "Escape"}); });
    ASSERT_NE(seen.box, None);
    const Rect monitor = connection().PlacementMonitor();
    EXPECT_LE(seen.width, monitor.Width() * 2 / 3);
    EXPECT_GT(seen.height, 100) << "several lines";
}

// The raw pixel values of `area` of a drawable, row by row.
std::vector<unsigned long> RawPixels(Display* display, Drawable drawable, const Rect& area) {
    std::vector<unsigned long> pixels;
    XImage* image = XGetImage(display, drawable, area.left, area.top, unsigned(area.Width()),
                              unsigned(area.Height()), AllPlanes, ZPixmap);
    if (!image) return pixels;
    for (int y = 0; y < area.Height(); ++y)
        for (int x = 0; x < area.Width(); ++x) pixels.push_back(XGetPixel(image, x, y));
    XDestroyImage(image);
    return pixels;
}

// How two pictures of the same size, `width` pixels a row, differ: "" where
// they do not, else how many pixels do and where the first is.
std::string Differences(const std::vector<unsigned long>& shown, const std::vector<unsigned long>& drawn, int width) {
    std::size_t differing = 0, first = drawn.size();
    for (std::size_t i = 0; i < drawn.size(); ++i)
        if (shown[i] != drawn[i]) {
            ++differing;
            first = std::min(first, i);
        }
    if (!differing) return "";
    return std::to_string(differing) + " pixels, the first at " + std::to_string(first % std::size_t(width)) + "," +
           std::to_string(first / std::size_t(width));
}

// With no window manager, as here, the box frames itself: a frame 3 pixels
// wide, and inside it at the top a caption bar 18 pixels high over a line of
// the face.
constexpr int kOwnFrame = 3, kOwnCaptionBar = 18 + 1;
constexpr int kContentLeft = kOwnFrame, kContentTop = kOwnFrame + kOwnCaptionBar;

// The box's text, against the same lines drawn by the test in the same font
// at the same places: each "&" shown as written, and a path too long for one
// line broken between characters, down to its last piece.
TEST_F(MessageBoxTest, ShowsTheTextAsWrittenLineByLine) {
    std::string path = "/media/R&D_kit";
    for (int i = 0; i < 20; ++i) path += "/folder-" + std::to_string(i) + "&more";
    path += "/ReadMe.txt";
    const std::string opening = "Can not open this", word = "file:" + path;
    const std::string text = opening + " " + word;

    const x11::X11Font* font = platform().GetFont({"MS Sans Serif", -11, false});
    ASSERT_NE(font, nullptr);
    // Lines as wide as two thirds of the screen allow, less the margins and
    // the frame. The last word is wider than that: it starts a line of its
    // own and breaks between two characters wherever the next one would not
    // fit.
    const int maxWidth = std::max(75, connection().PlacementMonitor().Width() * 2 / 3 - 2 * 12 - 2 * kOwnFrame);
    std::vector<std::string> lines{opening, ""};
    for (char c : word) {
        if (!lines.back().empty() && font->TextWidth(lines.back() + c) > maxWidth) lines.emplace_back();
        lines.back() += c;
    }
    ASSERT_GE(lines.size(), 3u);
    const int lineHeight = font->CellHeight();
    // The lines and the gap below them, down to the button, inside the frame.
    const int textBottom = 12 + int(lines.size()) * lineHeight + 14;

    std::vector<unsigned long> shown;
    int contentWidth = 0;
    const Sighting seen = ShowBox(text, [&](Desktop& d, Sighting& s) {
        contentWidth = s.width - 2 * kOwnFrame;
        const Rect area{kContentLeft, kContentTop, kContentLeft + contentWidth,
                        std::min(kContentTop + textBottom, s.height)};
        // Painted once two looks in a row agree and show more than the face.
        std::vector<unsigned long> last;
        for (int i = 0; i < 250; ++i) {
            shown = RawPixels(d.display(), s.box, area);
            const bool inked = std::any_of(shown.begin(), shown.end(),
                                           [&](unsigned long p) { return p != shown.front(); });
            if (inked && shown == last) break;
            last = shown;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        Xdotool({"key", "Return"});
    });
    ASSERT_NE(seen.box, None);
    ASSERT_GE(seen.height, kContentTop + textBottom);

    TestPicture expected(platform(), contentWidth, textBottom);
    expected.Paint([&](DeviceContext& dc) {
        dc.FillRect({0, 0, contentWidth, textBottom}, platform().SysColor(SysColorIndex::ButtonFace));
        dc.SetFont(font);
        dc.SetBkMode(BkMode::Transparent);
        dc.SetTextColor(platform().SysColor(SysColorIndex::WindowText));
        int y = 12;
        for (const std::string& line : lines) {
            std::string literal;  // "&&" draws one "&"
            for (char c : line) literal += c == '&' ? std::string("&&") : std::string(1, c);
            dc.DrawText(literal, {12, y, contentWidth - 12, y + lineHeight}, DT_SINGLELINE);
            y += lineHeight;
        }
    });
    const std::vector<unsigned long> drawn = RawPixels(display(), expected.pixmap(), {0, 0, contentWidth, textBottom});
    ASSERT_EQ(shown.size(), drawn.size());
    EXPECT_EQ(Differences(shown, drawn, contentWidth), "") << "in " << lines.size() << " lines";
}

// Nobody else shows the title here: the box draws a caption bar of its own
// inside a raised frame, in the active caption's colours while it has the
// focus and in the inactive caption's once another window has taken it,
// the title in bold. Against the same drawn by the test.
TEST_F(MessageBoxTest, DrawsItsOwnCaptionBarInTheColoursOfItsActivation) {
    Rect top;  // the frame's top and the caption bar, with the line below it
    std::vector<unsigned long> active, inactive;
    const Sighting seen = ShowBox("Missing file: /cdrom/ReadMe.txt", [&](Desktop& d, Sighting& s) {
        top = {0, 0, s.width, kContentTop};
        const auto shownIn = [&](SysColorIndex caption, std::vector<unsigned long>& pixels) {
            for (int i = 0; i < 250; ++i) {
                if (ReadPixel(d.display(), s.box, s.width - kOwnFrame - 1, kOwnFrame) ==
                    platform().SysColor(caption)) {
                    pixels = RawPixels(d.display(), s.box, top);
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        };
        shownIn(SysColorIndex::ActiveCaption, active);
        const ::Window other = d.MakeWindow(0, 0, 40, 40);
        XSetInputFocus(d.display(), other, RevertToParent, CurrentTime);
        d.WaitForFocus(other);
        shownIn(SysColorIndex::InactiveCaption, inactive);
        d.SendClose(s.box);
    });
    ASSERT_NE(seen.box, None);
    EXPECT_TRUE(seen.dismissedInTime);
    ASSERT_FALSE(active.empty()) << "no caption bar in the active caption's colour";
    ASSERT_FALSE(inactive.empty()) << "no caption bar in the inactive caption's colour";

    const x11::X11Font* bold = platform().GetFont({"MS Sans Serif", -11, true});
    ASSERT_NE(bold, nullptr);
    bool activeLook = true;
    TestPicture expected(platform(), seen.width, seen.height);
    const auto paint = [&](DeviceContext& dc) {
        const Rect bar{kOwnFrame, kOwnFrame, seen.width - kOwnFrame, kOwnFrame + 18};
        dc.FillRect({0, 0, seen.width, seen.height}, platform().SysColor(SysColorIndex::ButtonFace));
        dc.DrawEdge({0, 0, seen.width, seen.height}, BDR_RAISEDOUTER | BDR_RAISEDINNER, BF_RECT);
        using Role = SysColorIndex;
        dc.FillRect(bar, platform().SysColor(activeLook ? Role::ActiveCaption : Role::InactiveCaption));
        dc.SetFont(bold);
        dc.SetBkMode(BkMode::Transparent);
        dc.SetTextColor(platform().SysColor(activeLook ? Role::CaptionText : Role::InactiveCaptionText));
        dc.DrawText(kCaption, {bar.left + 2, bar.top, bar.right, bar.bottom}, DT_VCENTER | DT_SINGLELINE);
    };
    for (const std::vector<unsigned long>* shown : {&active, &inactive}) {
        activeLook = shown == &active;
        expected.Paint(paint);
        const std::vector<unsigned long> drawn = RawPixels(display(), expected.pixmap(), top);
        ASSERT_EQ(shown->size(), drawn.size());
        EXPECT_EQ(Differences(*shown, drawn, seen.width), "") << (activeLook ? "active" : "inactive");
    }
}

TEST_F(MessageBoxTest, DismissedByEnterEscapeSpaceOrClickingOk) {
    struct Case {
        const char* name;
        std::function<void(Desktop&, Sighting&)> act;
    };
    const Case cases[] = {
        {"Return", [](Desktop&, Sighting&) { Xdotool({"key", "Return"}); }},
        {"KP_Enter", [](Desktop&, Sighting&) { Xdotool({"key", "KP_Enter"}); }},
        {"Escape", [](Desktop&, Sighting&) { Xdotool({"key", "Escape"}); }},
        {"space", [](Desktop&, Sighting&) { Xdotool({"key", "space"}); }},
        {"click on OK",
         [](Desktop&, Sighting& s) {
             Xdotool({"mousemove", std::to_string(s.x + s.width / 2),
                      std::to_string(s.y + s.height - 12 - 11), "click", "1"});
         }},
        {"close from the window manager", [](Desktop& d, Sighting& s) { d.SendClose(s.box); }},
    };
    for (const Case& c : cases) {
        const Sighting seen = ShowBox("Missing file: /cdrom/ReadMe.txt", c.act);
        ASSERT_NE(seen.box, None) << c.name;
        EXPECT_TRUE(seen.dismissedInTime) << c.name;
    }
}

TEST_F(MessageBoxTest, ClickingOutsideOkOrTypingLettersKeepsItUp) {
    const Sighting seen = ShowBox("Missing file: /cdrom/ReadMe.txt", [this](Desktop& d, Sighting& s) {
        // Space held down after them pushes OK in, the default button's flat
        // look, its edge inside the outline turning from the highlight to the
        // shadow: the box has then taken the click and the letter, and it is
        // still up. Its release is OK's click.
        Xdotool({"mousemove", std::to_string(s.x + 5), std::to_string(s.y + 5), "click", "1", "key", "a",
                 "keydown", "space"});
        const int okLeftEdge = (s.width - 75) / 2 + 1, okMiddle = s.height - 12 - 23 / 2;
        for (int i = 0; i < 500 && !s.stayedUp; ++i) {
            s.stayedUp = ReadPixel(d.display(), s.box, okLeftEdge, okMiddle) ==
                         platform().SysColor(SysColorIndex::ButtonShadow);
            if (!s.stayedUp) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        Xdotool({"keyup", "space"});
    });
    ASSERT_NE(seen.box, None);
    EXPECT_TRUE(seen.stayedUp);
    EXPECT_TRUE(seen.dismissedInTime);
}

TEST_F(MessageBoxTest, OwnerRepaintsButGetsNoInputAndThenTheFocusBack) {
    int ownerX, ownerY;
    desktop_.RootPosition(owner.xid(), ownerX, ownerY);
    const Sighting seen = ShowBox("Missing file: /cdrom/Velmora/Setup.exe", [&](Desktop& d, Sighting& s) {
        Xdotool({"mousemove", std::to_string(ownerX + 10), std::to_string(ownerY + 10), "click", "1"});
        // Uncover a corner of the owner: only its own loop can put the picture back.
        const ::Window cover = d.MakeWindow(ownerX, ownerY, 40, 40);
        XDestroyWindow(d.display(), cover);
        XSync(d.display(), False);
        for (int i = 0; i < 200 && !s.ownerRepainted; ++i) {
            s.ownerRepainted = ReadPixel(d.display(), owner.xid(), 5, 5) == Rgb(0, 128, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        d.WaitForFocus(s.box);
        Xdotool({"key", "Return"});
    });
    ASSERT_NE(seen.box, None);
    EXPECT_TRUE(seen.dismissedInTime);
    EXPECT_TRUE(seen.ownerRepainted);
    EXPECT_TRUE(owner.events->Lines("down").empty());
    EXPECT_TRUE(owner.events->Lines("key").empty());

    desktop_.WaitForFocus(owner.xid());
    RunUntilClosed(owner);
    ::Window focus;
    int revert;
    XGetInputFocus(desktop_.display(), &focus, &revert);
    EXPECT_EQ(focus, owner.xid());
    EXPECT_TRUE(owner.events->active);
    EXPECT_TRUE(owner.events->Lines("down").empty()) << "the click on the owner was not kept for later";
}

}  // namespace
}  // namespace x11test
