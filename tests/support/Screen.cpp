/*
 * Looks at an X display as an outsider, over a connection of its own: it reads pixels from the
 * root window, finds windows and their properties, and sets up what tests need, such as other
 * windows, a panel, monitors and NumLock. X errors are ignored, so a window that has gone shows up
 * as an empty or zero result, not as a failure. What Xlib allocates for properties, trees and
 * images is held in smart pointers. Methods that change the display call XSync after the change,
 * so the server has handled it when they return.
 */
#include "Screen.h"

#include "PixelFormat.h"
#include "Support.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace e2e {

std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "rgb(" << c.r << "," << c.g << "," << c.b << ")";
}

bool Near(const Rgb& a, const Rgb& b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << b.width << "x" << b.height << "+" << b.x << "+" << b.y;
}

// Takes screen coordinates, not offsets into the grab, and gives a default colour outside it. Rows
// follow one another: with an area at 100, 50 and 10 wide, the pixel at 103, 52 is number 2 * 10 +
// 3 = 23.
Rgb Grab::At(int x, int y) const {
    if (!area_.Contains(x, y)) return {};
    return pixels_[std::size_t(y - area_.y) * std::size_t(area_.width) + std::size_t(x - area_.x)];
}

namespace {

// Windows come and go while we look at them; a vanished one is simply no
// longer found.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

struct XFreeDeleter {
    void operator()(void* data) const {
        if (data) XFree(data);
    }
};
template <class T>
using XPtr = std::unique_ptr<T, XFreeDeleter>;

// XDestroyImage frees the pixel data along with the structure; XFree would free the structure
// alone.
struct ImageDeleter {
    void operator()(XImage* image) const { XDestroyImage(image); }
};

// A property as read: format is the bits in an item and count is in items. An absent property
// leaves format 0 and no data, which callers check before they use it.
struct Property {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    XPtr<unsigned char> data;
};

Property ReadProperty(Display* d, WindowId window, const char* name) {
    Property p;
    const Atom atom = XInternAtom(d, name, True);
    if (atom == None) return p;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    // The length is in units of 32 bits, so at most 65536 * 4 = 262144 bytes are read and a longer
    // value is cut short.
    if (XGetWindowProperty(d, window, atom, 0, 1 << 16, False, AnyPropertyType, &p.type, &p.format, &p.count,
                           &remaining, &data) == Success)
        p.data.reset(data);
    return p;
}

WindowId ParentOf(Display* d, WindowId window) {
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, window, &root, &parent, &children, &count)) return 0;
    XPtr<::Window> owned(children);
    return parent;
}

// Walks the whole tree below `window`, since a window manager may have put the program's window
// inside a frame of its own. A window is added before those inside it; one that is not viewable is
// left out, though its children are still searched.
void CollectWindows(Display* d, WindowId window, pid_t pid, std::vector<WindowId>& found) {
    const Property owner = ReadProperty(d, window, "_NET_WM_PID");
    // Xlib gives items of format 32 as an array of long, even where long is 64 bits wide, so the
    // cast must be to long and not to a 32-bit type.
    if (owner.format == 32 && owner.count == 1 && *reinterpret_cast<long*>(owner.data.get()) == pid) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(d, window, &attributes) && attributes.map_state == IsViewable)
            found.push_back(window);
    }
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, window, &root, &parent, &children, &count)) return;
    XPtr<::Window> owned(children);
    for (unsigned i = 0; i < count; ++i) CollectWindows(d, children[i], pid, found);
}

}  // namespace

Screen::Screen(const std::string& display) {
    // Without a handler of ours Xlib would end the process at the first error, such as a query on
    // a window just closed. The handler holds for the whole process, not for this display alone.
    XSetErrorHandler(IgnoreErrors);
    display_ = XOpenDisplay(display.empty() ? nullptr : display.c_str());
}

Screen::~Screen() {
    if (display_) XCloseDisplay(display_);
}

int Screen::width() const { return DisplayWidth(display_, DefaultScreen(display_)); }
int Screen::height() const { return DisplayHeight(display_, DefaultScreen(display_)); }

// Reads the root window, whose image includes the windows shown on it. If the server refuses, as
// it does for an area that reaches off the screen, the pixels keep their default colour.
Grab Screen::Read(const Box& area) const {
    std::vector<Rgb> pixels(std::size_t(area.width) * std::size_t(area.height));
    std::unique_ptr<XImage, ImageDeleter> image(XGetImage(display_, DefaultRootWindow(display_), area.x, area.y,
                                                          unsigned(area.width), unsigned(area.height), AllPlanes,
                                                          ZPixmap));
    if (!image) return Grab(area, std::move(pixels));
    const plat::PixelFormat format(image->red_mask, image->green_mask, image->blue_mask);
    for (int y = 0; y < area.height; ++y) {
        for (int x = 0; x < area.width; ++x) {
            const unsigned long pixel = XGetPixel(image.get(), x, y);
            pixels[std::size_t(y) * std::size_t(area.width) + std::size_t(x)] = {
                format.red.Decode(pixel), format.green.Decode(pixel), format.blue.Decode(pixel)};
        }
    }
    return Grab(area, std::move(pixels));
}

Rgb Screen::Pixel(int x, int y) const { return Read({x, y, 1, 1}).At(x, y); }

std::vector<WindowId> Screen::WindowsOf(pid_t pid) const {
    std::vector<WindowId> found;
    CollectWindows(display_, DefaultRootWindow(display_), pid, found);
    return found;
}

// Looks at the root's direct children only, so a window inside a window manager's frame is found
// only if the frame bears the title.
std::vector<WindowId> Screen::WindowsTitled(const std::string& title) const {
    std::vector<WindowId> found;
    for (WindowId w : ViewableChildren(DefaultRootWindow(display_)))
        if (LegacyTitle(w) == title) found.push_back(w);
    return found;
}

std::vector<WindowId> Screen::ViewableChildren(WindowId window) const {
    std::vector<WindowId> found;
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display_, window, &root, &parent, &children, &count)) return found;
    XPtr<::Window> owned(children);
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display_, children[i], &attributes) && attributes.map_state == IsViewable)
            found.push_back(children[i]);
    }
    return found;
}

std::string Screen::NetTitle(WindowId window) const {
    const Property title = ReadProperty(display_, window, "_NET_WM_NAME");
    if (title.format != 8 || !title.data) return "";
    return std::string(reinterpret_cast<const char*>(title.data.get()), title.count);
}

std::string Screen::LegacyTitle(WindowId window) const {
    char* name = nullptr;
    if (!XFetchName(display_, window, &name) || !name) return "";
    XPtr<char> owned(name);
    return name;
}

std::optional<Box> Screen::Geometry(WindowId window) const {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display_, window, &attributes)) return std::nullopt;
    int x = 0, y = 0;
    ::Window child = 0;
    // The attributes give a position relative to the parent, which may be a frame, so the window's
    // own top-left corner is translated to the root instead. The size leaves out the border.
    if (!XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child))
        return std::nullopt;
    return Box{x, y, attributes.width, attributes.height};
}

std::optional<Box> Screen::OuterGeometry(WindowId window) const {
    const WindowId root = DefaultRootWindow(display_);
    for (WindowId parent = ParentOf(display_, window); parent && parent != root;
         parent = ParentOf(display_, window))
        window = parent;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display_, window, &attributes)) return std::nullopt;
    const int border = attributes.border_width;
    // X puts x and y at the border's outer corner but leaves the border out of the size: 500 wide
    // with a border of 1 covers 502.
    return Box{attributes.x, attributes.y, attributes.width + 2 * border, attributes.height + 2 * border};
}

bool Screen::OverrideRedirect(WindowId window) const {
    XWindowAttributes attributes;
    return XGetWindowAttributes(display_, window, &attributes) && attributes.override_redirect;
}

WindowId Screen::TransientFor(WindowId window) const {
    ::Window owner = 0;
    return XGetTransientForHint(display_, window, &owner) ? owner : 0;
}

std::vector<long> Screen::Cardinals(WindowId window, const char* property) const {
    const Property p = ReadProperty(display_, window, property);
    if (p.format != 32 || !p.data) return {};
    const long* values = reinterpret_cast<const long*>(p.data.get());
    return std::vector<long>(values, values + p.count);
}

bool Screen::HasFocus(WindowId window) const {
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    const WindowId root = DefaultRootWindow(display_);
    // The focus may be on a window inside the one asked about, so the search climbs from it. None
    // is 0 and PointerRoot is 1, neither of them a window, so both end the loop at once.
    for (WindowId w = focus; w > PointerRoot && w != root; w = ParentOf(display_, w)) {
        if (w == window) return true;
    }
    return false;
}

WindowId Screen::ActiveWindow() const {
    const std::vector<long> active = Cardinals(DefaultRootWindow(display_), "_NET_ACTIVE_WINDOW");
    return active.empty() ? 0 : WindowId(active[0]);
}

bool Screen::WindowManagerRunning() const {
    const std::vector<long> check = Cardinals(DefaultRootWindow(display_), "_NET_SUPPORTING_WM_CHECK");
    return !check.empty() && check[0] != 0;
}

// Replaces the whole resource text, and an empty one removes the property. Toolkits read it as a
// program starts, so this must come before the start of the program meant to see it.
void Screen::SetResources(const std::string& text) {
    const Window root = DefaultRootWindow(display_);
    const Atom property = XInternAtom(display_, "RESOURCE_MANAGER", False);
    if (text.empty())
        XDeleteProperty(display_, root, property);
    else
        XChangeProperty(display_, root, property, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
    XSync(display_, False);
}

WindowId Screen::ShowOwnWindow(const Box& area) {
    XSetWindowAttributes attributes{};
    attributes.background_pixel = BlackPixel(display_, DefaultScreen(display_));
    attributes.event_mask = StructureNotifyMask;
    const ::Window window = XCreateWindow(display_, DefaultRootWindow(display_), area.x, area.y,
                                          unsigned(area.width), unsigned(area.height), 0, CopyFromParent,
                                          InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attributes);
    XStoreName(display_, window, "e2e other window");
    XMapWindow(display_, window);
    // Polled, never waited for: a window manager that does not map it must
    // fail the test that asked, not hang it.
    XSync(display_, False);
    XEvent event;
    Eventually([&] { return XCheckTypedWindowEvent(display_, window, MapNotify, &event) == True; });
    return window;
}

bool Screen::SetNumLock(bool on) {
    // Num Lock may be bound to different modifiers, so its mask is looked up; 0 means it has none.
    // Passing the mask as the bits to affect leaves other locks, such as Caps Lock, alone.
    const unsigned mask = XkbKeysymToModifiers(display_, XK_Num_Lock);
    if (!mask || !XkbLockModifiers(display_, XkbUseCoreKbd, mask, on ? mask : 0)) return false;
    XSync(display_, False);
    return true;
}

void Screen::Activate(WindowId window) {
    // A window manager decides for itself which window is active, so it is asked by a message to
    // the root, sent under the masks it listens for. With none running the focus is set directly,
    // which works only on a viewable window.
    if (WindowManagerRunning()) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display_, "_NET_ACTIVE_WINDOW", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2;  // asked for by a pager: the user's own wish
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display_, DefaultRootWindow(display_), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &event);
    } else {
        XSetInputFocus(display_, window, RevertToParent, CurrentTime);
    }
    XSync(display_, False);
}

WindowId Screen::ShowPanel(const Box& monitor, int height) {
    XSetWindowAttributes attributes{};
    attributes.background_pixel = BlackPixel(display_, DefaultScreen(display_));
    const Box area{monitor.x, monitor.y + monitor.height - height, monitor.width, height};
    const ::Window window = XCreateWindow(display_, DefaultRootWindow(display_), area.x, area.y,
                                          unsigned(area.width), unsigned(area.height), 0, CopyFromParent,
                                          InputOutput, CopyFromParent, CWBackPixel, &attributes);
    XStoreName(display_, window, "e2e panel");
    const Atom dock = XInternAtom(display_, "_NET_WM_WINDOW_TYPE_DOCK", False);
    XChangeProperty(display_, window, XInternAtom(display_, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&dock), 1);
    // Left, right, top, bottom, then where along each edge: from the
    // screen's bottom edge, across the monitor.
    const long bottom = DisplayHeight(display_, DefaultScreen(display_)) - (monitor.y + monitor.height) + height;
    // The bottom strut counts from the screen's edge, not the monitor's: with a screen 1200 high,
    // a monitor ending at 1024 and a panel of 40 it is 1200 - 1024 + 40 = 216. The last pair is
    // inclusive, hence the 1 taken off.
    const long strut[12] = {0, 0, 0, bottom, 0, 0, 0, 0, 0, 0, monitor.x, monitor.x + monitor.width - 1};
    XChangeProperty(display_, window, XInternAtom(display_, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(strut), 12);
    XChangeProperty(display_, window, XInternAtom(display_, "_NET_WM_STRUT", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(strut), 4);
    // Mapped last, so that a window manager finds the type and the struts in place when it first
    // handles the window.
    XMapWindow(display_, window);
    XSync(display_, False);
    return window;
}

std::optional<Box> Screen::WorkArea() const {
    const std::vector<long> area = Cardinals(DefaultRootWindow(display_), "_NET_WORKAREA");
    const std::vector<long> desktop = Cardinals(DefaultRootWindow(display_), "_NET_CURRENT_DESKTOP");
    // Each desktop has four values, x, y, width and height, so desktop 2 starts at index 8.
    // Without a current desktop the first is used.
    const std::size_t at = 4 * std::size_t(desktop.empty() ? 0 : desktop[0]);
    if (area.size() < at + 4) return std::nullopt;
    return Box{int(area[at]), int(area[at + 1]), int(area[at + 2]), int(area[at + 3])};
}

void Screen::SetMonitors(const std::vector<Box>& monitors, int primary) {
    const ::Window root = DefaultRootWindow(display_);
    int count = 0;
    if (XRRMonitorInfo* old = XRRGetMonitors(display_, root, False, &count)) {
        // Only monitors that a client has set are removed; automatic ones are the server's own. An
        // empty list therefore brings the automatic ones back.
        for (int i = 0; i < count; ++i)
            if (!old[i].automatic) XRRDeleteMonitor(display_, root, old[i].name);
        XRRFreeMonitors(old);
    }
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display_, root);
    for (std::size_t i = 0; resources && resources->noutput > 0 && i < monitors.size(); ++i) {
        const Box& m = monitors[i];
        // The first takes over the server's one output, so that its own monitor goes.
        XRRMonitorInfo* info = XRRAllocateMonitor(display_, i == 0 ? 1 : 0);
        info->name = XInternAtom(display_, ("e2e-" + std::to_string(i)).c_str(), False);
        info->primary = int(i) == primary;
        info->x = m.x;
        info->y = m.y;
        info->width = m.width;
        info->height = m.height;
        // A size in millimetres at 4 pixels each, about 102 pixels per inch.
        info->mwidth = m.width / 4;
        info->mheight = m.height / 4;
        if (i == 0) info->outputs[0] = resources->outputs[0];
        XRRSetMonitor(display_, root, info);
        XRRFreeMonitors(info);
    }
    if (resources) XRRFreeScreenResources(resources);
    XSync(display_, False);
}

std::vector<Box> Screen::Monitors() const {
    int count = 0;
    XRRMonitorInfo* listed = XRRGetMonitors(display_, DefaultRootWindow(display_), True, &count);
    std::vector<Box> monitors;
    for (int i = 0; i < count; ++i) monitors.push_back({listed[i].x, listed[i].y, listed[i].width, listed[i].height});
    if (listed) XRRFreeMonitors(listed);
    return monitors;
}

}  // namespace e2e
