// What the tests see of the display: pixels read back from the root window,
// and the top-level windows with their properties. Xlib stays inside
// Screen.cpp, so its macros never meet GoogleTest's names.
#pragma once

#include <sys/types.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

struct _XDisplay;  // Xlib's Display

namespace e2e {

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Rgb& o) const { return !(*this == o); }
};
std::ostream& operator<<(std::ostream& out, const Rgb& c);
bool Near(const Rgb& a, const Rgb& b, int tolerance);

// A rectangle in screen pixels.
struct Box {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Box& o) const {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
    bool Contains(int px, int py) const { return px >= x && px < x + width && py >= y && py < y + height; }
};
std::ostream& operator<<(std::ostream& out, const Box& b);

using WindowId = unsigned long;

// The pixels of a screen area at one moment.
class Grab {
public:
    Grab(const Box& area, std::vector<Rgb> pixels) : area_(area), pixels_(std::move(pixels)) {}
    const Box& area() const { return area_; }
    // In screen coordinates; black outside the area.
    Rgb At(int x, int y) const;

private:
    Box area_;
    std::vector<Rgb> pixels_;
};

class Screen {
public:
    // Connects to `display`, or to $DISPLAY when empty.
    explicit Screen(const std::string& display = {});
    ~Screen();
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    bool connected() const { return display_ != nullptr; }
    int width() const;
    int height() const;

    Grab Read(const Box& area) const;
    Rgb Pixel(int x, int y) const;

    // The viewable windows whose _NET_WM_PID is `pid`, wherever a window
    // manager has put them.
    std::vector<WindowId> WindowsOf(pid_t pid) const;
    // The viewable top-level windows titled `title` (WM_NAME), whoever's.
    std::vector<WindowId> WindowsTitled(const std::string& title) const;
    // The viewable children of `window`, as a Wine virtual desktop holds its
    // programs' windows.
    std::vector<WindowId> ViewableChildren(WindowId window) const;
    std::string NetTitle(WindowId window) const;     // _NET_WM_NAME
    std::string LegacyTitle(WindowId window) const;  // WM_NAME
    // The window's inside, in screen pixels.
    std::optional<Box> Geometry(WindowId window) const;
    // The window together with whatever frame a window manager put round it.
    std::optional<Box> OuterGeometry(WindowId window) const;
    bool OverrideRedirect(WindowId window) const;
    WindowId TransientFor(WindowId window) const;
    std::vector<long> Cardinals(WindowId window, const char* property) const;
    // True if the input focus is on the window or inside it.
    bool HasFocus(WindowId window) const;
    // The window a window manager holds active (_NET_ACTIVE_WINDOW), or 0.
    WindowId ActiveWindow() const;

    bool WindowManagerRunning() const;
    // The display's resources (RESOURCE_MANAGER on the root window), as
    // `xrdb` leaves them, for programs that connect from now on; empty
    // removes them.
    void SetResources(const std::string& text);
    // A plain window of the tests' own, shown at `area` (mapped, unless
    // that takes over five seconds); it lives as long as the connection.
    WindowId ShowOwnWindow(const Box& area);
    // Gives `window` the focus, through the window manager when one runs.
    void Activate(WindowId window);
    // Locks or unlocks NumLock on the keyboard, as its key does; false if
    // the keyboard has none.
    bool SetNumLock(bool on);
    // A panel of the tests' own along the bottom of `monitor`, `height`
    // pixels high: a dock whose strut a window manager keeps clear of
    // windows. It lives as long as the connection.
    WindowId ShowPanel(const Box& monitor, int height);
    // The window manager's work area of the current desktop (_NET_WORKAREA).
    std::optional<Box> WorkArea() const;
    // Lays the screen out as these monitors (RandR's, as `xrandr
    // --setmonitor` makes them), the one at `primary` primary (none for
    // -1); none puts back the server's own.
    void SetMonitors(const std::vector<Box>& monitors, int primary = -1);
    // The monitors as the server lists them (the primary first).
    std::vector<Box> Monitors() const;

private:
    ::_XDisplay* display_ = nullptr;
};

}  // namespace e2e
