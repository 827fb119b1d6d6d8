// A top-level window painted through an off-screen pixmap.
#pragma once

#include "Platform.h"
#include "X11Connection.h"
#include "X11DeviceContext.h"
#include "XResource.h"

#include <X11/Xlib.h>

#include <array>
#include <memory>
#include <vector>

namespace plat::x11 {

// What only a dialog of ours asks of the window manager.
struct DialogRole {
    ::Window transientFor = None;
};

class X11Window final : public Window, public EventTarget {
public:
    // `icon`: the _NET_WM_ICON cardinals (width, height, pixels), may be empty;
    // `colors`, the system's, outlive the window.
    X11Window(Connection& connection, const SystemColors& colors, const WindowParams& params,
              WindowEvents& events, const std::vector<unsigned long>& icon, const DialogRole* dialog = nullptr);
    ~X11Window() override;

    void Show() override;
    void Hide() override;
    void Invalidate(const Rect& r) override;
    void Update(const Rect& r) override;
    void CaptureMouse(bool capture) override;
    // Asks for the input focus, through the window manager if one runs.
    void Activate() override;

    void HandleEvent(XEvent& event) override;
    void PaintPending() override;

    // Reports where the pointer is now: crossings that happened while a
    // modal box held the input were never reported.
    void ReportPointer() const;

    ::Window xid() const { return window_.get(); }

private:
    // What the window manager reads of the window, set before its map.
    void SetProperties(const WindowParams& params, int x, int y,
                       const std::vector<unsigned long>& icon, const DialogRole* dialog);
    // Centres the frame round the window by its extents, where the window
    // manager has told them and they are not those it is centred for.
    void CentreFrame();
    // Waits a moment for the window manager to tell the frame's extents;
    // false if it does not meanwhile.
    bool AwaitFrameExtents();
    void PaintNow(const Rect& r);
    void CopyToScreen(const Rect& r);
    void OnKey(XKeyEvent& event, bool press);
    void OnButton(const XButtonEvent& event, bool press);
    void OnCrossing(const XCrossingEvent& event);
    void OnFocus(const XFocusChangeEvent& event);
    // Without a window manager nobody gives an inactive window the focus
    // back when it is clicked, as one would: the window takes it itself.
    void TakeFocusOnClick();
    // Reports a change of activation; none if it is no change.
    void SetActive(bool active);

    Connection& connection_;
    Display* display_;
    WindowEvents& events_;
    const Rect bounds_;
    const bool framedAndCentred_;
    // The work area of the monitor a centred window is placed on, picked
    // once when it is made; empty for one that is not centred.
    const Rect area_;
    // The frame's extents (left, right, top, bottom) it is centred for.
    std::array<unsigned long, 4> centredFor_{};
    bool frameExtentsChanged_ = false;  // told since it was last centred
    OwnedWindow window_;
    OwnedPixmap backBuffer_;
    OwnedGC copyGc_;
    std::unique_ptr<X11DeviceContext> dc_;
    // Cleared when the window goes, so a handler that destroys it stops the
    // dispatch of the event that led there.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    Rect dirty_;
    bool shown_ = false;    // mapped
    bool painted_ = false;  // the first full frame is out
    bool active_ = false;
    Time lastClickTime_ = 0;
    int lastClickX_ = 0, lastClickY_ = 0;
    bool clickCanPair_ = false;
};

}  // namespace plat::x11
