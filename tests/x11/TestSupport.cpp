/*
 * Gives the X11 tests a second client's view of the display: Desktop finds, watches and closes
 * windows over a connection of its own, apart from the one the platform layer under test opens.
 * Its waiting methods poll with short sleeps and a fixed number of rounds, so a missing window or
 * window manager ends in a result and not a hang. X11Test joins both sides, opening the layer in
 * SetUp and ending its event loop with a close request sent through Desktop. The pixel readers
 * turn server images into colours or rows of letters that a test can compare.
 */
#include "TestSupport.h"

#include "PixelFormat.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <thread>

extern char** environ;

namespace x11test {

namespace {

// A server resets when its last client leaves and drops the connections that
// come meanwhile. Ours never resets (tests/support/xvfb), but a display we are
// given may, so the tests try again a few times.
template <class Attempt>
bool Patiently(Attempt attempt) {
    for (int i = 0; i < 10; ++i) {
        if (attempt()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

}  // namespace

Desktop::Desktop() {
    // After ten failures display_ stays null; X11Test::SetUp checks for that before a test uses
    // the connection.
    Patiently([this] { return (display_ = XOpenDisplay(nullptr)) != nullptr; });
}

// Detects a window manager by its effect: it moves a mapped top-level window into a frame, so the
// probe's parent stops being the root. A manager that leaves windows directly under the root is
// therefore reported as absent. At worst the sleeps add up to 100 x 20 x 10 ms, 20 seconds.
bool Desktop::WaitUntilManaging() {
    Display* d = display_;
    const ::Window probe = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
    bool framed = false;
    for (int attempt = 0; attempt < 100 && !framed; ++attempt) {
        XMapWindow(d, probe);
        XSync(d, False);
        for (int i = 0; i < 20 && !framed; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            ::Window root, parent, *children = nullptr;
            unsigned count = 0;
            if (XQueryTree(d, probe, &root, &parent, &children, &count)) {
                framed = parent != root;
                if (children) XFree(children);
            }
        }
        // Mapping a window that is already mapped does nothing, so the probe is unmapped to make
        // the next round a fresh request, which a manager that has started meanwhile can take up.
        if (!framed) XUnmapWindow(d, probe);
    }
    XDestroyWindow(d, probe);
    XSync(d, False);
    return framed;
}

bool OpenPatiently(plat::x11::X11Platform& platform, std::string& error) {
    return Patiently([&] { return platform.Open(error); });
}

Desktop::~Desktop() {
    if (display_) XCloseDisplay(display_);
}

void Desktop::SendClose(::Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the message to the client that created the
    // window, whatever events that client selected.
    XSendEvent(display_, window, False, NoEventMask, &event);
    XSync(display_, False);
}

::Window Desktop::FindByTitle(const std::string& title) {
    // Depth-first: a window manager puts our windows inside frames of its own.
    std::vector<::Window> pending{DefaultRootWindow(display_)};
    while (!pending.empty()) {
        ::Window w = pending.back();
        pending.pop_back();
        // A window without the property reads as an empty string, so the title sought must not be
        // empty: it would match the first unnamed window.
        if (TextProperty(w, "_NET_WM_NAME", "UTF8_STRING") == title) return w;
        ::Window root, parent, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display_, w, &root, &parent, &children, &count)) {
            // XQueryTree lists children from bottom to top and the search pops from the back, so
            // of two siblings with the same title the upper one is found first.
            pending.insert(pending.end(), children, children + count);
            if (children) XFree(children);
        }
    }
    return None;
}

::Window Desktop::WaitForTitle(const std::string& title) {
    for (int i = 0; i < 500; ++i) {
        if (::Window w = FindByTitle(title)) {
            XWindowAttributes attributes;
            // Viewable means that the ancestors are mapped too, so a window inside a frame not yet
            // shown keeps the wait going.
            if (XGetWindowAttributes(display_, w, &attributes) && attributes.map_state == IsViewable)
                return w;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return None;
}

bool Desktop::WaitForDismissal(::Window window, const std::string& title) {
    // Waits about three seconds for the title to go. If it is still there, the window is asked to
    // close, so that the program's loop can end, and false tells the test that the dismissal
    // failed.
    for (int i = 0; i < 300 && FindByTitle(title); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!FindByTitle(title)) return true;
    SendClose(window);
    return false;
}

void Desktop::RootPosition(::Window window, int& x, int& y) {
    ::Window child;
    // Translating the window's own origin gives its place on the screen even inside a frame, where
    // its x and y attributes count from the frame.
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
}

std::vector<unsigned long> Desktop::CardinalProperty(::Window window, const char* name, Atom type) {
    Atom actual;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::vector<unsigned long> out;
    // The length counts 32-bit units, so up to 4 MiB are read. A missing property, or one of
    // another type, gives an empty vector.
    if (XGetWindowProperty(display_, window, XInternAtom(display_, name, False), 0, 1 << 20, False, type,
                           &actual, &format, &count, &after, &data) == Success &&
        data && format == 32) {
        // Xlib hands 32-bit items over in longs, sign-extended.
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        // Where long has 64 bits, an item 0xFFFFFFFF arrives as 0xFFFFFFFFFFFFFFFF; the mask
        // brings it back to 0xFFFFFFFF.
        for (unsigned long i = 0; i < count; ++i) out.push_back(values[i] & 0xFFFFFFFFul);
    }
    if (data) XFree(data);
    return out;
}

std::string Desktop::TextProperty(::Window window, const char* name, const char* type) {
    Atom actual;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::string out;
    if (XGetWindowProperty(display_, window, XInternAtom(display_, name, False), 0, 1 << 16, False,
                           XInternAtom(display_, type, False), &actual, &format, &count, &after,
                           &data) == Success &&
        data && format == 8)
        out.assign(reinterpret_cast<const char*>(data), count);
    if (data) XFree(data);
    return out;
}

::Window Desktop::MakeWindow(int x, int y, int width, int height) {
    const int screen = DefaultScreen(display_);
    ::Window w = XCreateSimpleWindow(display_, DefaultRootWindow(display_), x, y, unsigned(width),
                                     unsigned(height), 0, BlackPixel(display_, screen),
                                     WhitePixel(display_, screen));
    // Selected before mapping, or the MapNotify awaited below could pass unreported.
    XSelectInput(display_, w, StructureNotifyMask);
    XMapRaised(display_, w);
    // Polled for five seconds at most: a window manager that does not map
    // it must fail the test, not hang it.
    XSync(display_, False);
    XEvent event;
    for (int i = 0; i < 500 && !XCheckTypedWindowEvent(display_, w, MapNotify, &event); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return w;
}

void Desktop::WaitForFocus(::Window window) {
    // Gives up silently after about five seconds, so a test that depends on the focus sees a
    // failure only in what follows.
    for (int i = 0; i < 500; ++i) {
        ::Window focus;
        int revert;
        XGetInputFocus(display_, &focus, &revert);
        if (focus == window) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void Xdotool(const std::vector<std::string>& arguments) {
    std::vector<char*> argv{const_cast<char*>("xdotool")};
    // The pointers refer to the caller's strings, which outlive the child's start; the list must
    // end in null.
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int status = -1;
    for (int attempt = 0; attempt < 10 && status != 0; ++attempt) {
        // It fails before it sends anything when it cannot connect (see above).
        pid_t child;
        // A program that cannot be started will not start on a retry either. The status is still
        // nonzero here, so the expectation below fails.
        if (posix_spawnp(&child, "xdotool", nullptr, nullptr, argv.data(), environ) != 0) break;
        if (waitpid(child, &status, 0) != child) status = -1;
    }
    EXPECT_EQ(status, 0) << "xdotool " << arguments.front();
}

namespace {

// The pixels of the screen's visual, which our windows and pictures have. (An
// image read from a pixmap names no masks: a pixmap has no visual.)
plat::PixelFormat FormatOf(Display* display) {
    const Visual* visual = DefaultVisual(display, DefaultScreen(display));
    return {visual->red_mask, visual->green_mask, visual->blue_mask};
}

}  // namespace

plat::ColorRef ReadPixel(Display* display, Drawable drawable, int x, int y) {
    XImage* image = XGetImage(display, drawable, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return 0xFFFFFFFF;
    const plat::ColorRef color = FormatOf(display).ColorOf(XGetPixel(image, 0, 0));
    XDestroyImage(image);
    return color;
}

// Makes one string per pixel row and one character per pixel, with '?' for a colour the legend
// lacks: an area 3 wide and 2 high gives two strings of three characters. A failed read gives no
// rows.
std::vector<std::string> ReadGrid(Display* display, Drawable drawable, const Rect& area, const Legend& legend) {
    std::vector<std::string> rows;
    XImage* image = XGetImage(display, drawable, area.left, area.top, unsigned(area.Width()),
                              unsigned(area.Height()), AllPlanes, ZPixmap);
    if (!image) return rows;
    const plat::PixelFormat format = FormatOf(display);
    for (int y = 0; y < area.Height(); ++y) {
        std::string row;
        for (int x = 0; x < area.Width(); ++x) {
            auto found = legend.find(format.ColorOf(XGetPixel(image, x, y)));
            row += found == legend.end() ? '?' : found->second;
        }
        rows.push_back(row);
    }
    XDestroyImage(image);
    return rows;
}

// The platform must already be open, as its connection creates the pixmap. Members are initialised
// in the order of their declaration, so dc_ has to be declared after pixmap_, whose handle it
// takes.
TestPicture::TestPicture(plat::x11::X11Platform& platform, int width, int height)
    : bounds_{0, 0, width, height},
      pixmap_(platform.connection().display(),
              XCreatePixmap(platform.connection().display(), platform.connection().root(), unsigned(width),
                            unsigned(height), unsigned(platform.connection().depth()))),
      dc_(platform, platform.connection(), pixmap_.get()) {}

void TestPicture::Paint(const std::function<void(plat::DeviceContext&)>& paint) {
    dc_.Reset(bounds_);
    paint(dc_);
}

void X11Test::SetUp() {
    // A failed assertion leaves only this function, so a derived SetUp has to check
    // HasFatalFailure before it goes on.
    ASSERT_NE(desktop_.display(), nullptr) << "these tests need an X display";
    platform_ = std::make_unique<plat::x11::X11Platform>();
    std::string error;
    ASSERT_TRUE(OpenPatiently(*platform_, error)) << error;
}

X11Test::TestWindow X11Test::MakeWindow(const std::string& title, int width, int height, bool frameless) {
    TestWindow t;
    // Held on the heap so that the reference given to CreateWindow stays valid when the TestWindow
    // is moved to its owner.
    t.events = std::make_unique<testsupport::RecordingEvents>();
    // Our end-of-test signal arrives as a close request.
    t.events->onClose = [this] { platform_->Quit(7); };
    plat::WindowParams params;
    params.title = title;
    params.clientWidth = width;
    params.clientHeight = height;
    params.frameless = frameless;
    params.background = plat::Rgb(40, 60, 90);
    t.window = platform_->CreateWindow(params, *t.events);
    return t;
}

int X11Test::RunUntilClosed(const TestWindow& window) {
    // Sent before the loop starts: the request waits in the layer's connection until Run reads it,
    // and onClose then calls Quit.
    desktop_.SendClose(window.xid());
    return platform_->Run();
}

}  // namespace x11test
