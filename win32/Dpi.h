// Screen densities on every Windows the program runs on. The per-monitor
// calls exist only from Windows 10 1607 on; they are looked up at run time,
// and older systems get the one system-wide density.
#pragma once

#include "Platform.h"
#include "WindowsApi.h"

namespace win32 {

// The density new windows are laid out for: the system's (the primary
// monitor's when the program started), in pixels per inch.
int SystemDpi();
// The density of the monitor `hwnd` is on, or the system's where Windows
// has only that.
int WindowDpi(HWND hwnd);

// The monitor new windows open on (the primary one) and its work area.
plat::WorkArea PrimaryWorkArea();
// The monitor that holds most of `r` (or is nearest to it) and its work area.
plat::WorkArea WorkAreaAround(const RECT& r);

}  // namespace win32
