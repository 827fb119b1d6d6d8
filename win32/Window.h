// The Win32 top-level window: a popup that paints through an off-screen
// bitmap and reports its messages as WindowEvents.
#pragma once

#include <memory>

#include "Accessibility.h"
#include "DeviceContext.h"

namespace win32 {

class Win32Window final : public plat::Window {
public:
    // `windowClass` is registered by the platform with WindowProc.
    Win32Window(ATOM windowClass, const plat::WindowParams& params, plat::WindowEvents& events,
                AccessibilityRuntime& accessibilityRuntime);
    ~Win32Window() override;
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    void Show() override;
    void Hide() override;
    void Invalidate(const plat::Rect& r) override;
    void Update(const plat::Rect& r) override;
    void CaptureMouse(bool capture) override;

    // Null once the window is destroyed.
    HWND Handle() const { return hwnd_; }

    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

private:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void Paint();
    void TrackLeave();
    // Reports where the pointer is now: over the window, or gone.
    void ReportPointer();
    void TypedUnit(WPARAM unit, unsigned modifiers);
    // Asks the owner for the client size at `dpi` and takes it, centred on
    // `around` (screen pixels).
    void MoveToDensity(int dpi, const RECT& around);

    plat::WindowEvents& events_;
    plat::ColorRef background_;
    DWORD style_;
    int dpi_;  // the density the client size is laid out for
    HWND hwnd_ = nullptr;
    bool destroying_ = false;
    bool trackingLeave_ = false;
    bool capturing_ = false;  // asked for the capture and not yet told it went
    wchar_t highSurrogate_ = 0;  // first half of a character typed as two UTF-16 units
    GdiCache cache_;
    std::unique_ptr<OffscreenSurface> backBuffer_;
    std::unique_ptr<WindowAccessibility> accessibility_;  // for windows with accessible content
};

}  // namespace win32
