#include "X11Connection.h"

#include "DesktopResources.h"
#include "Placement.h"
#include "PropertyRequests.h"
#include "RandrMonitors.h"
#include "XResource.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/extensions/Xrender.h>
#include <signal.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string>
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

// A server that drops us while we write to it would end us by SIGPIPE,
// without a word. With the signal caught, the write fails instead and
// OnIoError says why. Caught, not ignored: the programs we start get the
// default back with their exec.
void NoteBrokenPipe(int) {}

void CatchBrokenPipes() {
    struct sigaction action {};
    action.sa_handler = NoteBrokenPipe;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGPIPE, &action, nullptr);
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

// The bits a pixel of `depth` takes in the server's Z-format images; 0 for
// a depth it has no format for.
int ZPixmapBitsPerPixel(Display* d, int depth) {
    int count = 0;
    std::unique_ptr<XPixmapFormatValues, XFreeDeleter> formats(XListPixmapFormats(d, &count));
    for (int i = 0; formats && i < count; ++i)
        if (formats.get()[i].depth == depth) return formats.get()[i].bits_per_pixel;
    return 0;
}

// The display, with our handlers of its errors; null, with `error` said,
// where there is none.
Display* OpenDisplay(std::string& error) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        error = std::string("cannot open display \"") + XDisplayName(nullptr) + "\"";
        return nullptr;
    }
    XSetIOErrorHandler(OnIoError);
    XSetErrorHandler(OnXError);
    CatchBrokenPipes();
    // Xft hooks its clean-up into XCloseDisplay before it first asks for
    // RENDER, so RENDER's own hook would run first and Xft's would then
    // revive RENDER's record of a display that is going away, to be
    // mistaken for the next display opened at the same address. Meeting
    // RENDER first puts its clean-up last.
    int renderEvents = 0, renderErrors = 0;
    XRenderQueryExtension(d, &renderEvents, &renderErrors);
    return d;
}

// Gives Xft the desktop's settings from the resources Xlib fetched with the
// connection, and returns the density they set.
int TakeResources(Display* d) {
    const char* serverResources = XResourceManagerString(d);
    const ResourceString resources(serverResources ? serverResources : "");
    InstallXftDefaults(d, resources);
    return ResourceDensity(resources);
}

}  // namespace

bool Connection::Open(std::string& error) {
    display_.reset(OpenDisplay(error));
    if (!display_) return false;
    Display* d = display_.get();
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
    pixelFormat_ = PixelFormat(visual_->red_mask, visual_->green_mask, visual_->blue_mask);
    bgrxPixels_ = visual_->red_mask == 0xFF0000 && visual_->green_mask == 0x00FF00 &&
                  visual_->blue_mask == 0x0000FF && ZPixmapBitsPerPixel(d, depth_) == 32;
    atoms_ = InternAtoms(d);
    pixelsPerInch_ = TakeResources(d);
    randrRequestCode_ = RandrRequestCode(d);
    return true;
}

unsigned long Connection::Pixel(ColorRef color) const { return pixelFormat_.Pixel(color); }

Rect Connection::PlacementMonitor() const { return x11::PlacementMonitor(display(), screen_, randrRequestCode_); }

const WorkArea& Connection::NewWindowArea() {
    if (!newWindowArea_) newWindowArea_ = WorkAreaOn(display(), atoms_, PlacementMonitor());
    return *newWindowArea_;
}

bool Connection::WindowManagerRunning() const {
    // A running EWMH window manager keeps a child window that names itself;
    // a stale root property from a dead one points at nothing.
    unsigned long check = None, self = None;
    Display* d = display();
    return ReadProperty(d, root_, atoms_.netSupportingWmCheck, XA_WINDOW, &check, 1) && check != None &&
           ReadProperty(d, ::Window(check), atoms_.netSupportingWmCheck, XA_WINDOW, &self, 1) &&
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

void Connection::NoteFramePainted() {
    if (std::exchange(framePainted_, true)) return;
    // A held key then repeats as presses without releases, as on Windows.
    // Asked for once the first frame is on its way, so that the frame does
    // not wait for the round trip; the server starts repeating only after a
    // delay (660 ms unless set), far longer.
    XkbSetDetectableAutoRepeat(display(), True, nullptr);
}

void Connection::WhenFirstFrameShown(std::function<void()> task) {
    if (firstFrameShown_)
        task();
    else
        afterFirstFrame_.push_back(std::move(task));
}

std::vector<::Window> Connection::Windows() const {
    std::vector<::Window> windows;
    windows.reserve(targets_.size());
    for (const auto& entry : targets_) windows.push_back(entry.first);
    return windows;
}

void Connection::Register(::Window window, EventTarget& target) {
    targets_[window] = &target;
    // A window was placed; the next one asks where afresh.
    newWindowArea_.reset();
}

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
            if (framePainted_ && !firstFrameShown_) {
                // Screen readers are served, and the rest of what can wait
                // is done, once the first frame is out and what it brought
                // in (the activation, its repaint) is done, so that neither
                // waits for them.
                XSync(d, False);
                if (XPending(d)) continue;
                firstFrameShown_ = true;
                for (const std::function<void()>& task : std::exchange(afterFirstFrame_, {})) task();
                // Without a bus yet, one that a screen reader starts later is
                // joined when its launcher names it on the root window. Heard
                // from before the look, so that none is missed in between.
                if (accessibility_.AwaitsBus()) XSelectInput(d, root_, PropertyChangeMask);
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

void Connection::OnRootEvent(const XEvent& event) {
    if (event.type == PropertyNotify && event.xproperty.atom == atoms_.atSpiBus &&
        event.xproperty.state == PropertyNewValue && accessibility_.AwaitsBus())
        accessibility_.Start();
}

void Connection::Dispatch(XEvent& event) {
    if (event.xany.window == root_) {
        OnRootEvent(event);
        return;
    }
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
