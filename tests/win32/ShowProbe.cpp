// Shows a window through the platform layer and reports, as its exit code,
// how the window came up (the ShowState bits).
#include "ShowState.h"
#include "TestSupport.h"
#include "Window.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    auto platform = plat::CreateWin32Platform();
    testsupport::NoEvents events;
    plat::WindowParams params;
    params.title = "Show probe";
    params.clientWidth = 200;
    params.clientHeight = 100;
    auto window = platform->CreateWindow(params, events);
    window->Show();
    const HWND hwnd = static_cast<win32::Win32Window&>(*window).Handle();
    unsigned state = 0;
    if (IsWindowVisible(hwnd)) state |= showstate::visible;
    if (IsIconic(hwnd)) state |= showstate::minimized;
    if (IsZoomed(hwnd)) state |= showstate::maximized;
    if (GetActiveWindow() == hwnd) state |= showstate::active;
    return int(state);
}
