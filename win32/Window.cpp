#include "Window.h"

#include <algorithm>

#include "Dpi.h"
#include "Unicode.h"

namespace win32 {
namespace {

unsigned Modifiers() {
    unsigned modifiers = 0;
    if (GetKeyState(VK_SHIFT) < 0) modifiers |= plat::ShiftKey;
    if (GetKeyState(VK_CONTROL) < 0) modifiers |= plat::CtrlKey;
    if (GetKeyState(VK_MENU) < 0) modifiers |= plat::AltKey;
    return modifiers;
}

// BeginPaint to EndPaint.
class PaintScope {
public:
    explicit PaintScope(HWND hwnd) : hwnd_(hwnd), dc_(BeginPaint(hwnd, &paint_)) {}
    ~PaintScope() { EndPaint(hwnd_, &paint_); }
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;
    HDC Dc() const { return dc_; }
    const RECT& Dirty() const { return paint_.rcPaint; }

private:
    HWND hwnd_;
    PAINTSTRUCT paint_{};
    HDC dc_;
};

// The show command the program was started with, reduced to the ones a
// launcher honours: maximized, minimized without activation, or normal.
int StartupShowCommand() {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    GetStartupInfoW(&startup);
    if (startup.dwFlags & STARTF_USESHOWWINDOW) {
        if (startup.wShowWindow == SW_SHOWMAXIMIZED) return SW_SHOWMAXIMIZED;
        if (startup.wShowWindow == SW_SHOWMINNOACTIVE) return SW_SHOWMINNOACTIVE;
    }
    return SW_SHOWNORMAL;
}

}  // namespace

Win32Window::Win32Window(ATOM windowClass, const plat::WindowParams& params, plat::WindowEvents& events,
                         AccessibilityRuntime& accessibilityRuntime)
    : events_(events),
      background_(params.background),
      style_(params.frameless ? WS_POPUP : WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX),
      dpi_(params.pixelsPerInch) {
    RECT frame{0, 0, params.clientWidth, params.clientHeight};
    AdjustWindowRectEx(&frame, style_, FALSE, 0);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    int x = CW_USEDEFAULT, y = CW_USEDEFAULT;
    if (params.centred) {
        const plat::Rect work = PrimaryWorkArea().usable;
        x = work.left + (work.Width() - width) / 2;
        y = work.top + (work.Height() - height) / 2;
    }
    CreateWindowExW(0, MAKEINTATOM(windowClass), Widen(params.title).c_str(), style_, x, y, width, height,
                    nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (hwnd_ && params.accessible)
        accessibility_ = std::make_unique<WindowAccessibility>(accessibilityRuntime, hwnd_, *params.accessible);
    // Centred on a monitor of another density than the system's, the
    // window takes that monitor's layout before it is ever seen.
    const int monitorDpi = hwnd_ ? WindowDpi(hwnd_) : dpi_;
    RECT placed{};
    if (monitorDpi != dpi_ && GetWindowRect(hwnd_, &placed)) MoveToDensity(monitorDpi, placed);
}

void Win32Window::MoveToDensity(int dpi, const RECT& around) {
    RECT client{};
    GetClientRect(hwnd_, &client);
    int width = client.right, height = client.bottom;
    const plat::WorkArea area = WorkAreaAround(around);
    events_.DensityChanged(dpi, area, width, height);
    dpi_ = dpi;
    // The frame, if any, is the system's and scales with the monitor; a
    // frameless window's outside is its inside.
    RECT frame{0, 0, width, height};
    AdjustWindowRectEx(&frame, style_, FALSE, 0);
    const int outerWidth = frame.right - frame.left, outerHeight = frame.bottom - frame.top;
    int x = (around.left + around.right - outerWidth) / 2, y = (around.top + around.bottom - outerHeight) / 2;
    // Centred there, but pushed back into the work area where it fits.
    const plat::Rect& work = area.usable;
    if (!work.Empty()) {
        x = std::max(work.left, std::min(x, work.right - outerWidth));
        y = std::max(work.top, std::min(y, work.bottom - outerHeight));
    }
    SetWindowPos(hwnd_, nullptr, x, y, outerWidth, outerHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(hwnd_, nullptr, FALSE);
}

Win32Window::~Win32Window() { Hide(); }

void Win32Window::Show() {
    if (!hwnd_) return;
    ShowWindow(hwnd_, StartupShowCommand());
    UpdateWindow(hwnd_);
}

void Win32Window::Hide() {
    if (!hwnd_) return;
    // Destruction sends its own messages (deactivation, focus); the owner
    // has said goodbye and hears none of them.
    destroying_ = true;
    DestroyWindow(hwnd_);
}

void Win32Window::Invalidate(const plat::Rect& r) {
    if (!hwnd_) return;
    const RECT rc = ToRect(r);
    InvalidateRect(hwnd_, &rc, FALSE);
}

void Win32Window::Update(const plat::Rect& r) {
    if (!hwnd_) return;
    Invalidate(r);
    UpdateWindow(hwnd_);
}

void Win32Window::CaptureMouse(bool capture) {
    if (!hwnd_) return;
    capturing_ = capture;
    if (capture) {
        SetCapture(hwnd_);
    } else if (GetCapture() == hwnd_) {
        ReleaseCapture();
    }
}

LRESULT CALLBACK Win32Window::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* window = static_cast<Win32Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        window->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
    }
    auto* window = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!window) return DefWindowProcW(hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        window->hwnd_ = nullptr;
        window->backBuffer_.reset();
        window->accessibility_.reset();
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    if (window->destroying_) return DefWindowProcW(hwnd, message, wParam, lParam);
    if (window->accessibility_) {
        if (const auto answer = window->accessibility_->OnMessage(message, wParam, lParam)) return *answer;
    }
    return window->OnMessage(message, wParam, lParam);
}

void Win32Window::TrackLeave() {
    if (trackingLeave_) return;
    TRACKMOUSEEVENT track{};
    track.cbSize = sizeof(track);
    track.dwFlags = TME_LEAVE;
    track.hwndTrack = hwnd_;
    trackingLeave_ = TrackMouseEvent(&track) != FALSE;
}

void Win32Window::ReportPointer() {
    POINT at{};
    RECT client{};
    if (!GetCursorPos(&at) || !GetClientRect(hwnd_, &client)) return;
    const bool over = WindowFromPoint(at) == hwnd_;
    ScreenToClient(hwnd_, &at);
    if (over && PtInRect(&client, at)) {
        TrackLeave();
        events_.MouseMove(at.x, at.y);
    } else {
        events_.MouseLeftWindow();
    }
}

void Win32Window::TypedUnit(WPARAM unit, unsigned modifiers) {
    if (IsHighSurrogate(char32_t(unit))) {
        highSurrogate_ = wchar_t(unit);
        return;
    }
    char32_t ch = char32_t(unit);
    if (IsLowSurrogate(ch) && highSurrogate_) ch = FromSurrogates(highSurrogate_, ch);
    highSurrogate_ = 0;
    events_.Char(ch, modifiers);
}

LRESULT Win32Window::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    switch (message) {
    case WM_PAINT:
        Paint();
        return 0;
    case WM_ERASEBKGND:
        return 1;  // Paint covers every pixel; erasing first would flicker
    case WM_MOUSEMOVE:
        TrackLeave();
        events_.MouseMove(x, y);
        return 0;
    case WM_MOUSELEAVE:
        trackingLeave_ = false;
        // A modal box disables the window, and the system then counts the
        // pointer as gone from it though it has not moved: whether it has
        // left is known when the box goes and the window is enabled again.
        if (IsWindowEnabled(hwnd_)) events_.MouseLeftWindow();
        return 0;
    case WM_ENABLE:
        if (wParam) ReportPointer();
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        events_.MouseDown(x, y, message == WM_LBUTTONDBLCLK);
        return 0;
    case WM_LBUTTONUP:
        events_.MouseUp(x, y);
        return 0;
    case WM_CAPTURECHANGED:
        // Unasked: another window took the capture, or the system ended it
        // (WM_CANCELMODE when the active window changes).
        if (capturing_ && reinterpret_cast<HWND>(lParam) != hwnd_) {
            capturing_ = false;
            events_.MouseCaptureLost();
        }
        return 0;
    case WM_KEYDOWN:
        events_.KeyDown(int(wParam), Modifiers());
        return 0;
    case WM_SYSKEYDOWN:
        events_.KeyDown(int(wParam), Modifiers());
        break;  // the system keeps Alt+F4
    case WM_KEYUP:
    case WM_SYSKEYUP:
        // Not passed on for Alt or F10: the window has no menu to enter.
        events_.KeyUp(int(wParam), Modifiers());
        return 0;
    case WM_CHAR:
    case WM_SYSCHAR:
        TypedUnit(wParam, message == WM_SYSCHAR ? Modifiers() | plat::AltKey : Modifiers());
        return 0;  // no beep and no system menu for Alt+letter
    case WM_ACTIVATE:
        events_.Activated(LOWORD(wParam) != WA_INACTIVE);
        break;  // the default gives the window the keyboard focus
    case WM_CLOSE:
        events_.CloseRequested();
        return 0;  // the program decides whether and when to go
    case WM_DPICHANGED:
        // Windows suggests where the window goes on its new monitor; the
        // size is the layout's own rounding, centred there.
        MoveToDensity(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
    case WM_SIZE:
        // An icon keeps the size it will be restored to.
        if (wParam != SIZE_MINIMIZED) events_.Resized(LOWORD(lParam), HIWORD(lParam));
        return 0;
    }
    return DefWindowProcW(hwnd_, message, wParam, lParam);
}

void Win32Window::Paint() {
    PaintScope paint(hwnd_);
    RECT client{};
    GetClientRect(hwnd_, &client);
    if (!backBuffer_ || backBuffer_->Width() < client.right || backBuffer_->Height() < client.bottom) {
        backBuffer_ = std::make_unique<OffscreenSurface>(paint.Dc(), client.right, client.bottom);
        ::FillRect(backBuffer_->Dc(), &client, cache_.BrushFor(background_));
    }
    const plat::Rect dirty = FromRect(paint.Dirty());
    if (dirty.Empty()) return;
    {
        SavedState saved(backBuffer_->Dc());
        GdiDeviceContext dc(backBuffer_->Dc(), cache_);
        dc.SetClip(dirty);
        events_.Paint(dc, dirty);
    }
    BitBlt(paint.Dc(), dirty.left, dirty.top, dirty.Width(), dirty.Height(), backBuffer_->Dc(), dirty.left,
           dirty.top, SRCCOPY);
}

}  // namespace win32
