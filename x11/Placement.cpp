/*
 * Chooses a monitor from RandR's list, then narrows a monitor's rectangle to the work area
 * published on the root window. The functions share no state: the rectangle the first returns can
 * be given to the second as its monitor. Each has a fallback for whatever the server leaves
 * unanswered, so both always return a rectangle.
 */
#include "Placement.h"

#include "PropertyRequests.h"
#include "RandrMonitors.h"
#include "XResource.h"

#include <X11/Xatom.h>

#include <memory>
#include <vector>

namespace plat::x11 {

Rect PlacementMonitor(Display* display, int screen, int randrRequestCode) {
    const ::Window root = RootWindow(display, screen);
    const Rect whole{0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)};
    const std::vector<Monitor> monitors = ActiveMonitors(display, randrRequestCode, root);
    if (monitors.empty()) return whole;
    for (const Monitor& m : monitors)
        if (m.primary) return m.area;
    // A lone monitor is the answer wherever the pointer is, which saves a round trip.
    if (monitors.size() == 1) return monitors[0].area;
    ::Window rootBack = None, child = None;
    int x = 0, y = 0, windowX = 0, windowY = 0;
    unsigned buttons = 0;
    if (XQueryPointer(display, root, &rootBack, &child, &x, &y, &windowX, &windowY, &buttons))
        for (const Monitor& m : monitors)
            if (m.area.Contains(x, y)) return m.area;
    return monitors[0].area;
}

WorkArea WorkAreaOn(Display* display, const Atoms& atoms, const Rect& monitor) {
    WorkArea area;
    area.monitor = area.usable = monitor;
    const ::Window root = DefaultRootWindow(display);
    // _NET_WORKAREA: x, y, width, height for each desktop, in one reply.
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* raw = nullptr;
    constexpr long kMostDesktops = 64;
    // The length is in 32-bit units, so this reads at most 256 items, four for each of 64
    // desktops.
    if (XGetWindowProperty(display, root, atoms.netWorkarea, 0, 4 * kMostDesktops, False, XA_CARDINAL, &type,
                           &format, &count, &after, &raw) != Success)
        return area;
    std::unique_ptr<unsigned char, XFreeDeleter> data(raw);
    if (type != XA_CARDINAL || format != 32 || count < 4) return area;
    unsigned long desktop = 0;
    // A single set of four applies to whatever desktop is current, so the second request is made
    // only for more.
    if (count > 4 && !ReadProperty(display, root, atoms.netCurrentDesktop, XA_CARDINAL, &desktop, 1)) desktop = 0;
    // Keeps the four reads below in bounds: with 8 items and desktop 3, the first set is used.
    if (desktop >= count / 4) desktop = 0;
    const auto* items = reinterpret_cast<const unsigned long*>(data.get()) + 4 * desktop;
    // Turns sizes into edges: 0, 30, 1920, 1050 becomes left 0, top 30, right 1920, bottom 1080.
    const Rect work{int(items[0]), int(items[1]), int(items[0] + items[2]), int(items[1] + items[3])};
    // The desktop's rectangle spans every monitor; on this one the part of
    // it that lies there, unless none does.
    const Rect usable = Intersect(area.monitor, work);
    if (!usable.Empty()) area.usable = usable;
    return area;
}

}  // namespace plat::x11
