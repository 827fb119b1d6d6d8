// Under the window manager run-on-xvfb.sh starts on this test's own display
// with a private HOME (openbox, kwin_x11 with Breeze's decoration, fluxbox):
// the message box's frame centred in the work area within a pixel, whenever
// and however the manager tells the frame's size (openbox before the map by
// itself, KWin only when asked, fluxbox only after the map), and the
// launcher's frameless window centred there too.
#include "TestSupport.h"

#include <X11/Xatom.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace x11test {
namespace {

using namespace plat;

class ManagedTest : public X11Test {
protected:
    void SetUp() override {
        X11Test::SetUp();
        if (HasFatalFailure()) return;
        const char* manager = std::getenv("AUTORUN_E2E_WM");
        ASSERT_TRUE(manager && *manager) << "run through run-on-xvfb.sh --wm";
        ASSERT_TRUE(connection().WindowManagerRunning()) << manager << " is not running";
        ASSERT_TRUE(desktop_.WaitUntilManaging()) << manager << " frames no window";
    }

    // The current desktop's work area, as the window manager gives it.
    Rect WorkArea() {
        const ::Window root = DefaultRootWindow(desktop_.display());
        const std::vector<unsigned long> area = desktop_.CardinalProperty(root, "_NET_WORKAREA", XA_CARDINAL);
        const std::vector<unsigned long> desktop = desktop_.CardinalProperty(root, "_NET_CURRENT_DESKTOP", XA_CARDINAL);
        const std::size_t at = 4 * (desktop.empty() ? 0 : desktop[0]);
        if (area.size() < at + 4) return connection().PlacementMonitor();
        return Intersect(connection().PlacementMonitor(),
                         {int(area[at]), int(area[at + 1]), int(area[at] + area[at + 2]), int(area[at + 1] + area[at + 3])});
    }

    // The frame round `window` (its client and _NET_FRAME_EXTENTS), on the root window.
    struct Frame {
        std::vector<unsigned long> extents;  // left, right, top, bottom
        Rect outer;
    };
    Frame FrameOf(Desktop& desk, ::Window window) {
        Frame frame;
        frame.extents = desk.CardinalProperty(window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
        if (frame.extents.size() != 4) frame.extents.assign(4, 0);
        XWindowAttributes attributes;
        XGetWindowAttributes(desk.display(), window, &attributes);
        int x = 0, y = 0;
        desk.RootPosition(window, x, y);
        frame.outer = {x - int(frame.extents[0]), y - int(frame.extents[2]), x + attributes.width + int(frame.extents[1]),
                       y + attributes.height + int(frame.extents[3])};
        return frame;
    }
    // How far the frame's middle is from the area's, in either direction,
    // in half pixels (an odd leftover pixel puts it half a pixel off).
    static int OffCentre(const Rect& frame, const Rect& area) {
        return std::max(std::abs(frame.left + frame.right - area.left - area.right),
                        std::abs(frame.top + frame.bottom - area.top - area.bottom));
    }
};

TEST_F(ManagedTest, TheBoxsFrameIsCentredInTheWorkAreaWithinAPixel) {
    TestWindow owner = MakeWindow("managed owner", 300, 200);
    owner.window->Show();
    desktop_.WaitForFocus(owner.xid());
    RunUntilClosed(owner);

    const Rect area = WorkArea();
    // What the window manager is told on the root window, as it is told it.
    Desktop watcher;
    XSelectInput(watcher.display(), DefaultRootWindow(watcher.display()), SubstructureNotifyMask);
    XSync(watcher.display(), False);
    Frame frame;
    ::Window box = None;
    bool dismissed = false;
    std::thread user([&] {
        Desktop desk;
        box = desk.WaitForTitle("Managed notice");
        if (!box) return;
        desk.WaitForFocus(box);
        // Centred once the manager has said how large the frame is; wait
        // until it has and the box has moved there.
        for (int i = 0; i < 300; ++i) {
            frame = FrameOf(desk, box);
            if (frame.extents[2] > 0 && OffCentre(frame.outer, area) <= 2) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        Xdotool({"key", "Return"});
        dismissed = desk.WaitForDismissal(box, "Managed notice");
    });
    platform().MessageBox(owner.window.get(), "Managed notice", "Missing file: /cdrom/Velmora/Setup.exe");
    user.join();
    EXPECT_TRUE(dismissed);
    EXPECT_GT(frame.extents[2], 0u) << "a title bar";
    // The box asked how large its frame would be before the manager took
    // it into one (KWin tells only when asked, and then before the map).
    const Atom request = XInternAtom(watcher.display(), "_NET_REQUEST_FRAME_EXTENTS", False);
    bool asked = false, askedFirst = false, framed = false;
    while (XPending(watcher.display())) {
        XEvent event;
        XNextEvent(watcher.display(), &event);
        if (event.type == ClientMessage && event.xclient.window == box && event.xclient.message_type == request) {
            asked = true;
            askedFirst = !framed;
        }
        if (event.type == ReparentNotify && event.xreparent.window == box) framed = true;
    }
    EXPECT_TRUE(asked);
    EXPECT_TRUE(askedFirst) << "asked only once in its frame";
    EXPECT_LE(OffCentre(frame.outer, area), 2)
        << "frame " << frame.outer.left << "," << frame.outer.top << " to " << frame.outer.right << ","
        << frame.outer.bottom << " in the work area " << area.left << "," << area.top << " to " << area.right << ","
        << area.bottom;
}

TEST_F(ManagedTest, TheLaunchersFramelessWindowIsCentredInTheWorkArea) {
    TestWindow w = MakeWindow("managed launcher", 492, 473);
    w.window->Show();
    desktop_.WaitForFocus(w.xid());
    RunUntilClosed(w);
    const Rect area = WorkArea();
    Frame frame = FrameOf(desktop_, w.xid());
    for (int i = 0; i < 100 && OffCentre(frame.outer, area) > 2; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        RunUntilClosed(w);
        frame = FrameOf(desktop_, w.xid());
    }
    EXPECT_EQ(frame.extents, (std::vector<unsigned long>{0, 0, 0, 0})) << "no frame";
    EXPECT_LE(OffCentre(frame.outer, area), 1)
        << "at " << frame.outer.left << "," << frame.outer.top << " in the work area " << area.left << "," << area.top
        << " to " << area.right << "," << area.bottom;
}

}  // namespace
}  // namespace x11test
