#include "X11Connection.h"

#include "XResource.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/Xrender.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace plat::x11 {

namespace {

// Xlib calls this when the server goes away; returning would only let Xlib
// exit on its own terms, so we leave at once with one clear line.
int OnIoError(Display*) {
    static const char message[] = "Autorun: lost the connection to the X display\n";
    [[maybe_unused]] auto written = write(STDERR_FILENO, message, sizeof message - 1);
    _exit(1);
}

// Errors such as BadWindow for a window that vanished under us, or BadMatch
// from a focus request on a window not yet viewable, are harmless here; the
// default handler would end the program for them.
int OnXError(Display*, XErrorEvent*) { return 0; }

bool IsInput(const XEvent& event) {
    switch (event.type) {
        case KeyPress:
        case KeyRelease:
        case ButtonPress:
        case ButtonRelease:
        case MotionNotify:
        case EnterNotify:
        case LeaveNotify:
        case ClientMessage:
            return true;
        default:
            return false;
    }
}

}  // namespace

Connection::Connection() = default;

Connection::~Connection() = default;

bool Connection::Open(std::string& error) {
    display_.reset(XOpenDisplay(nullptr));
    if (!display_) {
        error = std::string("cannot open display \"") + XDisplayName(nullptr) + "\"";
        return false;
    }
    XSetIOErrorHandler(OnIoError);
    XSetErrorHandler(OnXError);

    Display* d = display_.get();
    // Xft hooks its clean-up into XCloseDisplay before it first asks for
    // RENDER, so RENDER's own hook would run first and Xft's would then
    // revive RENDER's record of a display that is going away, to be
    // mistaken for the next display opened at the same address. Meeting
    // RENDER first puts its clean-up last.
    int renderEvents = 0, renderErrors = 0;
    XRenderQueryExtension(d, &renderEvents, &renderErrors);
    screen_ = DefaultScreen(d);
    root_ = RootWindow(d, screen_);
    visual_ = DefaultVisual(d, screen_);
    colormap_ = DefaultColormap(d, screen_);
    depth_ = DefaultDepth(d, screen_);
    if (visual_->c_class != TrueColor) {
        error = "the X display has no true-colour visual";
        display_.reset();
        return false;
    }
    auto channel = [](unsigned long mask) {
        Channel c{mask, 0, 0};
        while (mask && !(mask & 1)) {
            mask >>= 1;
            ++c.shift;
        }
        while (mask & 1) {
            mask >>= 1;
            ++c.bits;
        }
        return c;
    };
    red_ = channel(visual_->red_mask);
    green_ = channel(visual_->green_mask);
    blue_ = channel(visual_->blue_mask);

    const char* names[] = {"WM_PROTOCOLS",
                           "WM_DELETE_WINDOW",
                           "_MOTIF_WM_HINTS",
                           "_NET_WM_NAME",
                           "UTF8_STRING",
                           "_NET_WM_ICON",
                           "_NET_WM_WINDOW_TYPE",
                           "_NET_WM_WINDOW_TYPE_DIALOG",
                           "_NET_WM_STATE",
                           "_NET_WM_STATE_MODAL",
                           "_NET_ACTIVE_WINDOW",
                           "_NET_SUPPORTING_WM_CHECK",
                           "_NET_WM_PID",
                           "_NET_FRAME_EXTENTS"};
    Atom atoms[sizeof names / sizeof names[0]];
    XInternAtoms(d, const_cast<char**>(names), int(sizeof names / sizeof names[0]), False, atoms);
    atoms_ = {atoms[0], atoms[1], atoms[2],  atoms[3],  atoms[4],  atoms[5], atoms[6],
              atoms[7], atoms[8], atoms[9], atoms[10], atoms[11], atoms[12], atoms[13]};

    int eventBase = 0, errorBase = 0;
    randr_ = XRRQueryExtension(d, &eventBase, &errorBase);
    // Key repeat then arrives as repeated presses without releases, as on Windows.
    XkbSetDetectableAutoRepeat(d, True, nullptr);
    return true;
}

unsigned long Connection::Pixel(ColorRef color) const {
    auto scale = [](int value, const Channel& c) {
        unsigned long v = c.bits >= 8 ? (unsigned long)value << (c.bits - 8)
                                      : (unsigned long)value >> (8 - c.bits);
        return (v << c.shift) & c.mask;
    };
    return scale(RedOf(color), red_) | scale(GreenOf(color), green_) | scale(BlueOf(color), blue_);
}

ColorRef Connection::ColorOf(unsigned long pixel) const {
    auto level = [pixel](const Channel& c) {
        unsigned long v = (pixel & c.mask) >> c.shift;
        return int(c.bits >= 8 ? v >> (c.bits - 8) : v << (8 - c.bits));
    };
    return Rgb(level(red_), level(green_), level(blue_));
}

Rect Connection::PrimaryMonitor() const {
    Display* d = display();
    Rect whole{0, 0, DisplayWidth(d, screen_), DisplayHeight(d, screen_)};
    if (!randr_) return whole;
    RROutput primary = XRRGetOutputPrimary(d, root_);
    if (primary == None) return whole;
    std::unique_ptr<XRRScreenResources, decltype(&XRRFreeScreenResources)> resources(
        XRRGetScreenResourcesCurrent(d, root_), XRRFreeScreenResources);
    if (!resources) return whole;
    std::unique_ptr<XRROutputInfo, decltype(&XRRFreeOutputInfo)> output(
        XRRGetOutputInfo(d, resources.get(), primary), XRRFreeOutputInfo);
    if (!output || output->crtc == None) return whole;
    std::unique_ptr<XRRCrtcInfo, decltype(&XRRFreeCrtcInfo)> crtc(
        XRRGetCrtcInfo(d, resources.get(), output->crtc), XRRFreeCrtcInfo);
    if (!crtc || crtc->width == 0 || crtc->height == 0) return whole;
    return {crtc->x, crtc->y, crtc->x + int(crtc->width), crtc->y + int(crtc->height)};
}

bool Connection::ReadProperty(::Window window, Atom property, Atom type, unsigned long* items,
                              int count) const {
    Atom actualType = None;
    int format = 0;
    unsigned long found = 0, after = 0;
    unsigned char* raw = nullptr;
    if (XGetWindowProperty(display(), window, property, 0, count, False, type, &actualType, &format,
                           &found, &after, &raw) != Success)
        return false;
    std::unique_ptr<unsigned char, XFreeDeleter> data(raw);
    if (actualType != type || format != 32 || found != static_cast<unsigned long>(count)) return false;
    std::copy_n(reinterpret_cast<const unsigned long*>(data.get()), count, items);
    return true;
}

bool Connection::WindowManagerRunning() const {
    // A running EWMH window manager keeps a child window that names itself;
    // a stale root property from a dead one points at nothing.
    unsigned long check = None, self = None;
    return ReadProperty(root_, atoms_.netSupportingWmCheck, XA_WINDOW, &check, 1) && check != None &&
           ReadProperty(::Window(check), atoms_.netSupportingWmCheck, XA_WINDOW, &self, 1) &&
           self == check;
}

void Connection::Activate(::Window window) const {
    Display* d = display();
    if (WindowManagerRunning()) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = atoms_.netActiveWindow;
        event.xclient.format = 32;
        event.xclient.data.l[0] = 1;  // from an application
        event.xclient.data.l[1] = long(lastTime_);
        XSendEvent(d, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    } else {
        XRaiseWindow(d, window);
        XSetInputFocus(d, window, RevertToParent, CurrentTime);
    }
    XFlush(d);
}

void Connection::Register(::Window window, EventTarget& target) { targets_[window] = &target; }

void Connection::Unregister(::Window window) { targets_.erase(window); }

int Connection::Run() {
    const bool forever = false;
    Loop(forever);
    quit_ = false;
    return exitCode_;
}

void Connection::Quit(int exitCode) {
    exitCode_ = exitCode;
    quit_ = true;
}

void Connection::RunModal(EventTarget& modal, const bool& done) {
    EventTarget* outer = std::exchange(modal_, &modal);
    Loop(done);
    modal_ = outer;
}

void Connection::Loop(const bool& done) {
    Display* d = display();
    while (!done && !quit_) {
        // Paint only once the queue is empty, then sleep on the connection.
        if (!XPending(d)) {
            PaintAll();
            XFlush(d);
            if (done || quit_) break;
            if (framePainted_ && !accessibilityLooked_) {
                // Screen readers are served once the first frame is out and
                // what it brought in (the activation, its repaint) is done,
                // so that neither waits for them.
                XSync(d, False);
                if (XPending(d)) continue;
                accessibilityLooked_ = true;
                accessibility_.Start();
                continue;
            }
            if (accessibility_.Serving()) {
                accessibility_.Wait(ConnectionNumber(d));
                continue;
            }
        }
        XEvent event;
        XNextEvent(d, &event);
        Dispatch(event);
    }
}

void Connection::Dispatch(XEvent& event) {
    auto found = targets_.find(event.xany.window);
    if (found == targets_.end()) return;
    EventTarget* target = found->second;
    if (modal_ && target != modal_ && IsInput(event)) {
        // A click on a window the box blocks brings the box forward, as on Windows.
        if (event.type == ButtonPress) modal_->Activate();
        return;
    }
    if (event.type == MotionNotify) {
        // Only the latest position matters; skipping the ones queued behind it
        // keeps dragging light.
        while (XEventsQueued(display(), QueuedAfterReading)) {
            XEvent next;
            XPeekEvent(display(), &next);
            if (next.type != MotionNotify || next.xany.window != event.xany.window) break;
            XNextEvent(display(), &event);
        }
    }
    target->HandleEvent(event);
}

void Connection::PaintAll() {
    // A paint may create or destroy windows; walk a copy.
    std::vector<::Window> windows;
    windows.reserve(targets_.size());
    for (const auto& entry : targets_) windows.push_back(entry.first);
    for (::Window w : windows) {
        auto found = targets_.find(w);
        if (found != targets_.end()) found->second->PaintPending();
    }
}

}  // namespace plat::x11
