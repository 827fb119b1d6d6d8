// The top-level window: how it presents itself to the desktop, and how the
// event loop paints it.
#include "TestSupport.h"

#include "IconDecoder.h"
#include "Resources.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace x11test {
namespace {

using namespace plat;

// The dash is spelled as its three UTF-8 bytes, so the string is the same whatever encoding the
// compiler reads the source in. It lies outside Latin-1, so the name checks below also show that
// both title properties carry more than plain Western text.
const char kTitle[] = "Velmora 5 \xE2\x80\x94 Autorun";  // with an em dash

// Everything is read back through the second connection, as another program would see it. Nothing
// here flushes the layer's own connection after Show, so Show itself must have got its requests to
// the server.
TEST_F(X11Test, WindowIsCentredUndecoratedFixedAndNamed) {
    TestWindow w = MakeWindow(kTitle, 492, 473);
    w.window->Show();
    Display* d = desktop_.display();
    const ::Window found = desktop_.FindByTitle(kTitle);
    ASSERT_EQ(found, w.xid());

    XWindowAttributes attributes;
    // An ASSERT, since the fields below are not filled in when the call fails.
    ASSERT_TRUE(XGetWindowAttributes(d, found, &attributes));
    // With override_redirect set, a window manager would never be asked about the window and could
    // not manage it.
    EXPECT_FALSE(attributes.override_redirect);
    EXPECT_EQ(attributes.width, 492);
    EXPECT_EQ(attributes.height, 473);
    EXPECT_EQ(attributes.map_state, IsViewable);
    const Rect monitor = connection().PlacementMonitor();
    int x, y;
    desktop_.RootPosition(found, x, y);
    // Centred by whole-number division: on a monitor of 1920x1080 at 0,0 this wants x = (1920 -
    // 492) / 2 = 714 and y = (1080 - 473) / 2 = 303, the odd pixel going below.
    EXPECT_EQ(x, monitor.left + (monitor.Width() - 492) / 2);
    EXPECT_EQ(y, monitor.top + (monitor.Height() - 473) / 2);

    EXPECT_EQ(desktop_.TextProperty(found, "_NET_WM_NAME", "UTF8_STRING"), kTitle);
    // The older WM_NAME names its own encoding, so Xlib has to turn it back into UTF-8. A positive
    // result would count characters it could not convert, so asking for Success also rules out a
    // dash lost on the way.
    XTextProperty name;
    ASSERT_TRUE(XGetWMName(d, found, &name));
    char** list = nullptr;
    int count = 0;
    ASSERT_EQ(Xutf8TextPropertyToTextList(d, &name, &list, &count), Success);
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(list[0], kTitle);
    XFreeStringList(list);
    XFree(name.value);

    XClassHint classHint;
    ASSERT_TRUE(XGetClassHint(d, found, &classHint));
    EXPECT_STREQ(classHint.res_name, "Autorun");
    EXPECT_STREQ(classHint.res_class, "Autorun");
    XFree(classHint.res_name);
    XFree(classHint.res_class);

    // The property holds five longs: flags, functions, decorations, input mode and status. The
    // zero in the decorations field counts only while bit 2 of the flags says that the field is in
    // use, so both are checked.
    const Atom motif = XInternAtom(d, "_MOTIF_WM_HINTS", False);
    const std::vector<unsigned long> hints = desktop_.CardinalProperty(found, "_MOTIF_WM_HINTS", motif);
    ASSERT_EQ(hints.size(), 5u);
    EXPECT_EQ(hints[0] & 2, 2u) << "decorations field in use";
    EXPECT_EQ(hints[2], 0u) << "no decorations";

    XSizeHints size;
    long supplied;
    ASSERT_TRUE(XGetWMNormalHints(d, found, &size, &supplied));
    // Equal minimum and maximum sizes are what make the window fixed, and the two position flags
    // ask a window manager to keep the place the window chose. The mask leaves the layer free to
    // set other flags too.
    EXPECT_EQ(size.flags & (PMinSize | PMaxSize | USPosition | PPosition),
              PMinSize | PMaxSize | USPosition | PPosition);
    EXPECT_EQ(size.min_width, 492);
    EXPECT_EQ(size.max_width, 492);
    EXPECT_EQ(size.min_height, 473);
    EXPECT_EQ(size.max_height, 473);

    Atom* protocols = nullptr;
    int protocolCount = 0;
    ASSERT_TRUE(XGetWMProtocols(d, found, &protocols, &protocolCount));
    // Without this protocol a window manager has no message to send when the user closes the
    // window, and may cut the program's connection instead.
    const Atom deleteWindow = XInternAtom(d, "WM_DELETE_WINDOW", False);
    EXPECT_NE(std::find(protocols, protocols + protocolCount, deleteWindow), protocols + protocolCount);
    XFree(protocols);
}

// _NET_WM_ICON's cardinals for the icon's pictures of `sides`, as decoded.
std::vector<unsigned long> IconCardinals(const res::Blob& ico, const std::vector<int>& sides) {
    // Each picture is its width, its height and then its pixels row by row, one cardinal each:
    // side 32 gives 2 + 32 * 32 = 1026 entries. The pictures follow one another in the order of
    // `sides`, which the comparisons depend on.
    std::vector<unsigned long> cardinals;
    for (int side : sides) {
        plat::DecodedIcon icon;
        // EXPECT, not ASSERT: GoogleTest's ASSERT macros return without a value, which a function
        // with a result does not allow.
        EXPECT_TRUE(plat::DecodeIcon(ico.data, ico.size, side, icon));
        EXPECT_EQ(icon.width, side);
        cardinals.insert(cardinals.end(), {static_cast<unsigned long>(icon.width), static_cast<unsigned long>(icon.height)});
        cardinals.insert(cardinals.end(), icon.argb.begin(), icon.argb.end());
    }
    return cardinals;
}

// SetIcon affects only windows made later, and data that is no icon leaves them without one. Two
// windows are made after the good icon to show that it is kept and not used up by the first.
TEST_F(X11Test, IconGoesOnEveryWindowMadeAfterSetIconAsItsPixels) {
    TestWindow before = MakeWindow("before icon");
    const unsigned char junk[] = "not an icon";
    platform().SetIcon(junk, sizeof junk);
    TestWindow afterJunk = MakeWindow("after junk");
    const res::Blob ico = res::MainIcon();
    platform().SetIcon(ico.data, ico.size);
    TestWindow after = MakeWindow("after icon");
    TestWindow later = MakeWindow("later still");
    // These windows are never shown, so their requests may still wait in Xlib's buffer; the other
    // connection could not see them yet.
    XSync(display(), False);

    EXPECT_TRUE(desktop_.CardinalProperty(before.xid(), "_NET_WM_ICON", XA_CARDINAL).empty());
    EXPECT_TRUE(desktop_.CardinalProperty(afterJunk.xid(), "_NET_WM_ICON", XA_CARDINAL).empty());
    // The picture a task bar shows, from the start.
    const std::vector<unsigned long> expected = IconCardinals(ico, {32});
    // Entries 0 and 1 are the width and height, so entry 2 is the top left pixel, with its alpha
    // in the top eight of 32 bits.
    EXPECT_EQ(expected[2] >> 24, 0u) << "a transparent corner";
    EXPECT_EQ(desktop_.CardinalProperty(after.xid(), "_NET_WM_ICON", XA_CARDINAL), expected);
    EXPECT_EQ(desktop_.CardinalProperty(later.xid(), "_NET_WM_ICON", XA_CARDINAL), expected);
}

// Every size, a dock's and an overview's, follows once the first frame is
// out, all in one change: a window manager reading the icon on any change
// never finds a picture in part.
TEST_F(X11Test, EveryPictureFollowsTheFirstFrameInOneChange) {
    const res::Blob ico = res::MainIcon();
    platform().SetIcon(ico.data, ico.size);
    TestWindow w = MakeWindow("every icon", 492, 473);
    // The watching starts after this, so the icon set when the window was made is not counted as a
    // change.
    XSync(display(), False);  // the window and its first icons are on the server
    Display* d = desktop_.display();
    XSelectInput(d, w.xid(), PropertyChangeMask);
    XSync(d, False);
    // Together 89600 pixels and 12 sizes, 89612 cardinals. At four bytes each that is about 358
    // kB, more than the 262140 bytes an X request holds without the big requests extension, so a
    // single change is not a matter of course.
    const std::vector<unsigned long> all = IconCardinals(ico, {16, 32, 48, 64, 128, 256});
    w.window->Show();
    // The loop runs until the window carries them all, or a while.
    std::thread user([&] {
        // A connection of the thread's own, so that no Xlib display is used by two threads at
        // once.
        Desktop desk;
        for (int i = 0; i < 500 && desk.CardinalProperty(w.xid(), "_NET_WM_ICON", XA_CARDINAL).size() < all.size(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Sent even when the icons never came, so Run ends after about five seconds and the
        // comparison below fails instead of the test hanging.
        desk.SendClose(w.xid());
    });
    platform().Run();
    user.join();
    // Reading the property is a round trip on the watching connection, so the change events sent
    // before it are in the queue when the loop below counts them.
    EXPECT_EQ(desktop_.CardinalProperty(w.xid(), "_NET_WM_ICON", XA_CARDINAL), all);
    // A picture appended piece by piece to the property would notify once for each piece.
    int changes = 0;
    const Atom icon = XInternAtom(d, "_NET_WM_ICON", False);
    while (XPending(d)) {
        XEvent event;
        XNextEvent(d, &event);
        if (event.type == PropertyNotify && event.xproperty.atom == icon) ++changes;
    }
    EXPECT_EQ(changes, 1) << "every picture came in one change";
    EXPECT_TRUE(desktop_.CardinalProperty(w.xid(), "_AUTORUN_EVERY_ICON", XA_CARDINAL).empty()) << "nothing left behind";
}

// Starts each test with a window whose first frame is painted and whose loop has ended again. One
// paint is therefore already recorded, and what a test causes itself begins at paints[1].
class PaintingTest : public X11Test {
protected:
    void SetUp() override {
        X11Test::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function; going on would use a
        // platform that may not be there.
        if (HasFatalFailure()) return;
        w = MakeWindow("painting", 100, 60);
        // `colour` is read at each paint, so a test can change it and tell new pixels from those
        // of the first frame.
        w.events->onPaint = [this](DeviceContext& dc, const Rect& dirty) {
            if (whilePainting) whilePainting();
            dc.FillRect(dirty, colour);
            // Ends the loop from inside a paint, to see what one idle turn painted.
            if (quitAfterPaint) platform().Quit(0);
        };
        w.window->Show();
        // The first idle turn paints it all.
        quitAfterPaint = true;
        platform().Run();
        // Update paints outside the loop too, and a Quit called there would be kept and end the
        // next Run before it did anything.
        quitAfterPaint = false;
    }
    // Reads over the layer's own connection, where the server handles requests in order, so
    // drawing already asked for is finished first.
    ColorRef OnScreen(int x, int y) { return ReadPixel(display(), w.xid(), x, y); }

    TestWindow w;
    ColorRef colour = Rgb(0, 160, 0);
    std::function<void()> whilePainting;
    bool quitAfterPaint = false;
};

TEST_F(PaintingTest, FirstPaintCoversTheWindowOnce) {
    ASSERT_EQ(w.events->paints.size(), 1u);
    EXPECT_EQ(w.events->paints[0], (Rect{0, 0, 100, 60}));
    EXPECT_EQ(OnScreen(50, 30), colour);
}

// Nothing is on screen yet to keep from flickering: the first frame is
// drawn on the window itself, not in the back buffer and copied after.
TEST_F(X11Test, FirstFrameIsDrawnStraightOntoTheWindow) {
    TestWindow w = MakeWindow("first frame", 100, 60);
    ColorRef seenDuringPaint = 0;
    w.events->onPaint = [&](DeviceContext& dc, const Rect& dirty) {
        dc.FillRect(dirty, Rgb(0, 0, 220));
        // Puts the fill on the server while the paint is still going on. The pixel is read over
        // another connection, which would find it there only if the fill went to the window
        // itself.
        XSync(display(), False);
        seenDuringPaint = ReadPixel(desktop_.display(), w.xid(), 50, 30);
    };
    w.window->Show();
    RunUntilClosed(w);
    ASSERT_EQ(w.events->paints.size(), 1u);
    EXPECT_EQ(seenDuringPaint, Rgb(0, 0, 220));
}

// Without a window manager the window is active before its first frame,
// which then shows it so at once: an update it asks for meanwhile (a control
// taking the focus) joins that frame instead of painting ahead of it.
TEST_F(X11Test, FirstFrameIsPaintedOnceAndAlreadyActive) {
    TestWindow w = MakeWindow("first frame", 100, 60);
    std::vector<bool> activeWhenPainted;
    w.events->onPaint = [&](DeviceContext&, const Rect&) { activeWhenPainted.push_back(w.events->active); };
    // The update asks for a small area from inside Show. Painted at once, it would be recorded as
    // a first paint of 10,10 to 20,20, ahead of the whole window.
    w.events->onActivated = [&](bool) { w.window->Update({10, 10, 20, 20}); };
    w.window->Show();
    // Checked before any loop runs: the activation is told by Show itself.
    EXPECT_EQ(w.events->log, std::vector<std::string>{"active"});
    RunUntilClosed(w);
    ASSERT_EQ(w.events->paints.size(), 1u);
    EXPECT_EQ(w.events->paints[0], (Rect{0, 0, 100, 60}));
    EXPECT_EQ(activeWhenPainted, std::vector<bool>{true});
}

TEST_F(PaintingTest, InvalidatedAreasArePaintedTogetherWhenIdle) {
    colour = Rgb(200, 0, 0);
    w.window->Invalidate({10, 10, 20, 20});
    w.window->Invalidate({30, 5, 40, 15});
    // The window is 100x60. Joined in unclipped, this area would stretch the paint to 600,600.
    w.window->Invalidate({500, 500, 600, 600});  // outside: nothing to add
    EXPECT_EQ(w.events->paints.size(), 1u) << "nothing paints before the loop is idle";
    quitAfterPaint = true;
    platform().Run();
    ASSERT_EQ(w.events->paints.size(), 2u);
    // The smallest rectangle round both areas: left min(10, 30), top min(10, 5), right max(20,
    // 40), bottom max(20, 15). The point 45,15 lies right of it and keeps the old colour.
    EXPECT_EQ(w.events->paints[1], (Rect{10, 5, 40, 20}));
    EXPECT_EQ(OnScreen(15, 15), colour);
    EXPECT_EQ(OnScreen(45, 15), Rgb(0, 160, 0));
}

TEST_F(PaintingTest, UpdatePaintsAndShowsAtOnceButNothingHalfDrawn) {
    ColorRef seenDuringPaint = 0;
    whilePainting = [&] { seenDuringPaint = OnScreen(5, 5); };
    colour = Rgb(0, 0, 220);
    // No loop is running, so the paint has to happen within this call.
    w.window->Update({0, 0, 10, 10});
    ASSERT_EQ(w.events->paints.size(), 2u);
    EXPECT_EQ(w.events->paints[1], (Rect{0, 0, 10, 10}));
    EXPECT_EQ(seenDuringPaint, Rgb(0, 160, 0)) << "drawing must go off-screen first";
    EXPECT_EQ(OnScreen(5, 5), colour);
    EXPECT_EQ(OnScreen(15, 5), Rgb(0, 160, 0));
}

// The first frame goes straight onto the window, so the back buffer holds
// nothing of it: what comes to light again is painted again, only that.
TEST_F(PaintingTest, WhatComesToLightIsPaintedAgainAndOnlyThat) {
    int x, y;
    desktop_.RootPosition(w.xid(), x, y);
    // The cover starts 5 pixels outside the corner, so of its 60x40 it hides 55x35 of the window:
    // the rectangle expected below.
    const ::Window cover = desktop_.MakeWindow(x - 5, y - 5, 60, 40);
    XDestroyWindow(desktop_.display(), cover);
    XSync(desktop_.display(), False);
    colour = Rgb(0, 0, 220);
    quitAfterPaint = true;
    // Should that paint never come, the loop is ended all the same.
    std::mutex mutex;
    std::condition_variable painted;
    bool done = false;
    // The main thread is inside Run and leaves desktop_ alone until the join, so this thread may
    // use that connection meanwhile.
    std::thread guard([&] {
        std::unique_lock<std::mutex> lock(mutex);
        if (!painted.wait_for(lock, std::chrono::seconds(5), [&] { return done; })) desktop_.SendClose(w.xid());
    });
    platform().Run();
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Set under the lock, so the guard cannot check it and then miss the notification. Should
        // the notification come before the guard waits, the condition is already true and it does
        // not wait at all.
        done = true;
    }
    painted.notify_one();
    guard.join();
    ASSERT_EQ(w.events->paints.size(), 2u);
    EXPECT_EQ(w.events->paints[1], (Rect{0, 0, 55, 35}));
    EXPECT_EQ(OnScreen(10, 10), colour) << "the uncovered corner is painted again";
    EXPECT_EQ(OnScreen(70, 45), Rgb(0, 160, 0)) << "the rest is as the first frame left it";
}

TEST_F(X11Test, NoEventReachesAHiddenWindow) {
    TestWindow first = MakeWindow("first"), second = MakeWindow("second");
    first.window->Show();
    second.window->Show();
    // Kept now because Hide destroys the X window, as the last check confirms.
    const ::Window gone = first.xid();
    first.window->Hide();
    // Drops what showing and hiding recorded, so whatever is in the log at the end came after
    // Hide.
    first.events->log.clear();
    first.window->Invalidate({0, 0, 10, 10});
    desktop_.SendClose(gone);
    // This close is sent after the one for the hidden window, so when the loop ends the earlier
    // one has had its chance to arrive.
    EXPECT_EQ(RunUntilClosed(second), 7);
    EXPECT_TRUE(first.events->log.empty());
    EXPECT_EQ(second.events->Lines("close").size(), 1u);
    XWindowAttributes attributes;
    EXPECT_FALSE(XGetWindowAttributes(desktop_.display(), gone, &attributes));
}

TEST_F(X11Test, QuitBeforeRunReturnsItsCodeAtOnce) {
    // No loop exists yet, so the code has to be remembered. With no window there is no event to
    // wake Run, which would otherwise wait for good.
    platform().Quit(3);
    EXPECT_EQ(platform().Run(), 3);
}

TEST_F(X11Test, QueuedMotionArrivesAsTheLatestPositionOnly) {
    TestWindow w = MakeWindow();
    w.window->Show();
    Display* d = desktop_.display();
    // Sends 10,1 then 20,2 and so on up to 50,5. All five are waiting before the loop starts, so
    // only the last may be reported.
    for (int i = 1; i <= 5; ++i) {
        XEvent motion{};
        motion.xmotion.type = MotionNotify;
        motion.xmotion.window = w.xid();
        motion.xmotion.x = i * 10;
        motion.xmotion.y = i;
        XSendEvent(d, w.xid(), False, PointerMotionMask, &motion);
    }
    XSync(d, False);
    RunUntilClosed(w);
    EXPECT_EQ(w.events->Lines("move"), std::vector<std::string>{"move 50,5"});
}

TEST_F(X11Test, LosingTheDisplayEndsTheProgramWithOneLine) {
    // The block runs in a child process. Codes 9 and 8 tell a display that could not be opened
    // from a loop that returned, and neither passes for the expected 1; _Exit leaves without
    // running destructors.
    EXPECT_EXIT(
        {
            x11::X11Platform lost;
            std::string error;
            if (!OpenPatiently(lost, error)) std::_Exit(9);
            shutdown(ConnectionNumber(lost.connection().display()), SHUT_RDWR);
            lost.Run();
            std::_Exit(8);
        },
        ::testing::ExitedWithCode(1), "^Autorun: lost the connection to the X display\n$");
}

// A write to a connection that can take no more would end the program by
// SIGPIPE, without a word.
TEST_F(X11Test, AWriteTheDisplayNoLongerTakesEndsTheProgramWithOneLine) {
    // Only the sending side is shut, so the loss shows on a write and not as an end of input.
    // XNoOp merely fills Xlib's buffer; XFlush is what writes.
    EXPECT_EXIT(
        {
            x11::X11Platform lost;
            std::string error;
            if (!OpenPatiently(lost, error)) std::_Exit(9);
            Display* d = lost.connection().display();
            shutdown(ConnectionNumber(d), SHUT_WR);
            XNoOp(d);
            XFlush(d);
            std::_Exit(8);
        },
        ::testing::ExitedWithCode(1), "^Autorun: lost the connection to the X display\n$");
}

TEST(X11Open, ReportsADisplayItCannotOpen) {
    const char* saved = std::getenv("DISPLAY");
    // Copied, because setenv may overwrite or release the text that getenv pointed to.
    const std::string display = saved ? saved : "";
    setenv("DISPLAY", ":59999", 1);
    x11::X11Platform platform;
    std::string error;
    const bool opened = platform.Open(error);
    // Restored before the checks, for the tests that follow in this process. A variable that was
    // not set is removed again, not left empty.
    if (saved)
        setenv("DISPLAY", display.c_str(), 1);
    else
        unsetenv("DISPLAY");
    EXPECT_FALSE(opened);
    // rfind from position 0 can match only at the start, so this asks for a prefix.
    EXPECT_EQ(error.rfind("cannot open display", 0), 0u) << error;
    EXPECT_NE(error.find(":59999"), std::string::npos) << error;
}

}  // namespace
}  // namespace x11test
