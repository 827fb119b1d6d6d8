// What the X11 layer's tests share: a platform on the test display, a window
// that writes down what it is told (RecordingEvents), and a second connection that plays the
// rest of the desktop.
#pragma once

// Before Xlib, whose macros (None, Bool) would rename GoogleTest's names.
#include <gtest/gtest.h>

#include "Platform.h"
#include "RecordingEvents.h"
#include "X11DeviceContext.h"
#include "X11Platform.h"
#include "X11Window.h"
#include "XResource.h"

#include <X11/Xlib.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace x11test {

using plat::Rect;

// The rest of the desktop: another client on the same display.
class Desktop {
public:
    Desktop();
    ~Desktop();
    Display* display() const { return display_; }

    // Asks `window` to close; queued behind everything the server did before.
    void SendClose(::Window window);
    // Polls (the test's own clock) until a top-level window titled `title`
    // exists, or gives up after a few seconds.
    ::Window WaitForTitle(const std::string& title);
    // True once no window is titled `title` any more. After a few seconds it
    // asks `window` to close, so that no test hangs on it, and is false.
    bool WaitForDismissal(::Window window, const std::string& title);
    ::Window FindByTitle(const std::string& title);
    // The position of `window`'s top-left corner on the root window.
    void RootPosition(::Window window, int& x, int& y);
    std::vector<unsigned long> CardinalProperty(::Window window, const char* name, Atom type);
    std::string TextProperty(::Window window, const char* name, const char* type);
    // A plain mapped window of our own, to take focus or cover others.
    ::Window MakeWindow(int x, int y, int width, int height);
    void WaitForFocus(::Window window);
    // True once a window manager frames the windows mapped from now on:
    // one may name itself on the root window before it takes windows on,
    // and a window mapped in between stays unmanaged.
    bool WaitUntilManaging();

private:
    Display* display_ = nullptr;
};

// Opens `platform` on the test display, trying again if the server drops the
// connection while it resets.
bool OpenPatiently(plat::x11::X11Platform& platform, std::string& error);

// Runs xdotool with these arguments and waits for it; xdotool ends with a
// round trip, so all it did is on the server before this returns.
void Xdotool(const std::vector<std::string>& arguments);

// A grid of characters, one per pixel, from a legend of colours; any other
// colour shows as '?'.
using Legend = std::map<plat::ColorRef, char>;
std::vector<std::string> ReadGrid(Display* display, Drawable drawable, const Rect& area, const Legend& legend);
plat::ColorRef ReadPixel(Display* display, Drawable drawable, int x, int y);

// A picture of the test's own on the server, painted through the layer's
// device context as a window's paint paints its off-screen picture, to be
// read back with ReadGrid and the like.
class TestPicture {
public:
    TestPicture(plat::x11::X11Platform& platform, int width, int height);
    // Paints `paint` with the whole picture to paint.
    void Paint(const std::function<void(plat::DeviceContext&)>& paint);
    Pixmap pixmap() const { return pixmap_.get(); }

private:
    const Rect bounds_;
    plat::x11::OwnedPixmap pixmap_;
    plat::x11::X11DeviceContext dc_;
};

class X11Test : public ::testing::Test {
protected:
    void SetUp() override;

    plat::x11::X11Platform& platform() { return *platform_; }
    plat::x11::Connection& connection() { return platform_->connection(); }
    Display* display() { return connection().display(); }

    struct TestWindow {
        std::unique_ptr<testsupport::RecordingEvents> events;
        std::unique_ptr<plat::Window> window;
        plat::x11::X11Window& x11() const { return static_cast<plat::x11::X11Window&>(*window); }
        ::Window xid() const { return x11().xid(); }
    };
    TestWindow MakeWindow(const std::string& title = "Autorun test", int width = 120, int height = 80,
                          bool frameless = true);
    // Sends our close signal to `window` and runs the loop until it arrives.
    int RunUntilClosed(const TestWindow& window);

    std::unique_ptr<plat::x11::X11Platform> platform_;
    Desktop desktop_;
};

}  // namespace x11test
