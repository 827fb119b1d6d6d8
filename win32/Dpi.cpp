/*
 * Answers where a monitor's usable area lies and which DPI applies to the system or a window.
 * Newer user32 functions are looked up by name, and each DPI query falls back to an older or
 * broader source when its function is absent.
 */
#include "Dpi.h"

#include "SystemLibrary.h"

namespace win32 {
namespace {

// A function of user32 that this Windows may lack; null then.
template <class Function>
Function UserFunction(const char* name) {
    return SystemLibrary::Loaded(L"user32.dll").Find<Function>(name);
}

plat::WorkArea AreaOf(HMONITOR monitor) {
    MONITORINFO info{};
    // GetMonitorInfoW fails unless cbSize is set beforehand.
    info.cbSize = sizeof info;
    if (!monitor || !GetMonitorInfoW(monitor, &info)) return {};
    return {{info.rcMonitor.left, info.rcMonitor.top, info.rcMonitor.right, info.rcMonitor.bottom},
            {info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom}};
}

}  // namespace

plat::WorkArea PrimaryWorkArea() { return AreaOf(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY)); }

// A rectangle wholly off screen still gets the nearest monitor's area.
plat::WorkArea WorkAreaAround(const RECT& r) { return AreaOf(MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST)); }

int SystemDpi() {
    using GetDpiForSystemFunction = UINT(WINAPI*)();
    // Looked up once, on the first call; a null result is kept too.
    static const auto getDpiForSystem = UserFunction<GetDpiForSystemFunction>("GetDpiForSystem");
    if (getDpiForSystem) return int(getDpiForSystem());
    const HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen) ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

int WindowDpi(HWND hwnd) {
    using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
    static const auto getDpiForWindow = UserFunction<GetDpiForWindowFunction>("GetDpiForWindow");
    const int dpi = getDpiForWindow && hwnd ? int(getDpiForWindow(hwnd)) : 0;
    // A null window, a missing function or a reported 0 all lead to the system's DPI.
    return dpi > 0 ? dpi : SystemDpi();
}

}  // namespace win32
