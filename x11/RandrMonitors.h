// The monitors of the screen, asked of RandR with its own protocol request.
// libXrandr would first set up the Generic Event Extension for its events,
// two round trips more at start-up, for events we never select.
#pragma once

#include "Platform.h"

#include <X11/Xlib.h>

#include <vector>

namespace plat::x11 {

struct Monitor {
    Rect area;  // on the root window
    bool primary = false;
};

// RandR's request code on this server, or 0 where it has none.
int RandrRequestCode(Display* dpy);

// The active monitors, in the server's order; none where RandR is older
// than 1.5 (2015) or knows no monitors.
std::vector<Monitor> ActiveMonitors(Display* dpy, int randrRequestCode, ::Window root);

}  // namespace plat::x11
