// The display connection shared by every window of the process, and the one
// event loop that serves them.
#pragma once

#include "Accessibility.h"
#include "Atoms.h"
#include "PixelFormat.h"
#include "Platform.h"

#include <X11/Xlib.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace plat::x11 {

// Something that owns a top-level window and takes its events.
class EventTarget {
public:
    virtual ~EventTarget() = default;
    virtual void HandleEvent(XEvent& event) = 0;
    // Paints what was invalidated since the last call.
    virtual void PaintPending() = 0;
    virtual void Activate() = 0;
};

class Connection;

// What the accessibility bridge asks of X: where a window is on the screen,
// activating it, and the bus the root window names.
class X11AccessibleDisplay final : public linux_desktop::AccessibleDisplay {
public:
    explicit X11AccessibleDisplay(const Connection& connection) : connection_(connection) {}

    // The root window's AT_SPI_BUS, which the bus launcher sets on X11.
    std::string AnnouncedBus() const override;
    void ScreenOrigin(linux_desktop::WindowId window, int& x, int& y) const override;
    void Activate(linux_desktop::WindowId window) const override;

private:
    const Connection& connection_;
};

class Connection {
public:
    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool Open(std::string& error);

    Display* display() const { return display_.get(); }
    int screen() const { return screen_; }
    ::Window root() const { return root_; }
    Visual* visual() const { return visual_; }
    Colormap colormap() const { return colormap_; }
    int depth() const { return depth_; }
    const Atoms& atoms() const { return atoms_; }
    // Xft.dpi from the display's resources, as Xft, GTK and Qt read it; 96
    // where it is not set or not a density.
    int pixelsPerInch() const { return pixelsPerInch_; }

    // The pixel value of a colour in the default (TrueColor) visual.
    unsigned long Pixel(ColorRef color) const;
    // Whether the screen's pixels are 32 bits with red, green and blue in
    // bytes 2, 1 and 0 (every current server): a picture in those bytes
    // goes up as it is.
    bool bgrxPixels() const { return bgrxPixels_; }

    // The monitor new windows are centred on (see Placement.h).
    Rect PlacementMonitor() const;
    // That monitor and its work area, asked of the server once for the next
    // window made, which is placed there.
    const WorkArea& NewWindowArea();
    bool WindowManagerRunning() const;
    // Gives `window` the input focus, through the window manager if one runs.
    void Activate(::Window window) const;

    // What the windows show to screen readers.
    linux_desktop::Accessibility& accessibility() { return accessibility_; }
    // A window has shown its first complete frame.
    void NoteFramePainted();
    // Runs `task` once the first frame is on the screen and what it brought
    // in is done, so that neither waits for it.
    void WhenFirstFrameShown(std::function<void()> task);
    // The top-level windows made on this connection that still exist.
    std::vector<::Window> Windows() const;

    void Register(::Window window, EventTarget& target);
    void Unregister(::Window window);
    void NoteTime(Time time) { lastTime_ = time; }

    int Run();
    void Quit(int exitCode);
    // Runs the loop until `done`; meanwhile only `modal` gets input, while the
    // other windows still repaint.
    void RunModal(EventTarget& modal, const bool& done);

private:
    struct DisplayCloser {
        void operator()(Display* d) const { XCloseDisplay(d); }
    };

    void Loop(const bool& done);
    void Dispatch(XEvent& event);
    void OnRootEvent(const XEvent& event);
    void PaintAll();

    std::unique_ptr<Display, DisplayCloser> display_;
    int screen_ = 0;
    ::Window root_ = 0;
    Visual* visual_ = nullptr;
    Colormap colormap_ = 0;
    int depth_ = 0;
    PixelFormat pixelFormat_;
    bool bgrxPixels_ = false;
    Atoms atoms_{};
    int pixelsPerInch_ = 96;
    Time lastTime_ = CurrentTime;
    int randrRequestCode_ = 0;
    std::optional<WorkArea> newWindowArea_;

    std::unordered_map<::Window, EventTarget*> targets_;
    EventTarget* modal_ = nullptr;
    bool quit_ = false;
    int exitCode_ = 0;
    bool framePainted_ = false;
    bool firstFrameShown_ = false;
    std::vector<std::function<void()>> afterFirstFrame_;
    // After the display, so that it goes first.
    X11AccessibleDisplay accessibleDisplay_{*this};
    linux_desktop::Accessibility accessibility_{accessibleDisplay_};
};

}  // namespace plat::x11
