// Where the next window goes: the monitor it is centred on, and the part of
// that monitor the window manager leaves to windows.
#pragma once

#include "Atoms.h"
#include "Platform.h"

#include <X11/Xlib.h>

namespace plat::x11 {

// The area on the root window of the monitor new windows are centred on:
// the primary one; with none primary (common under XWayland) the one that
// holds the pointer, as other toolkits choose; else the first. The whole
// screen where the server knows no monitors.
Rect PlacementMonitor(Display* display, int screen, int randrRequestCode);

// `monitor` and its work area: the monitor less the panels and docks a
// window manager keeps clear (_NET_WORKAREA of the current desktop), the
// whole monitor without one.
WorkArea WorkAreaOn(Display* display, const Atoms& atoms, const Rect& monitor);

}  // namespace plat::x11
