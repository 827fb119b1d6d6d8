// The atoms the layer names properties and messages by, interned once at
// start-up.
#pragma once

#include <X11/Xlib.h>

namespace plat::x11 {

struct Atoms {
    Atom wmProtocols, wmDeleteWindow, motifWmHints, netWmName, utf8String, netWmIcon,
        netWmWindowType, netWmWindowTypeDialog, netWmState, netWmStateModal, netActiveWindow,
        netSupportingWmCheck, netWmPid, netFrameExtents, netRequestFrameExtents, netWorkarea,
        netCurrentDesktop,
        atSpiBus,    // where the accessibility bus launcher names its bus
        everyIcon,   // our own: where every picture of the icon is put together
        wmLocaleName;  // not ours: Xlib's XSetWMProperties asks for it, then from its cache
};

// Every one of them, in one round trip.
Atoms InternAtoms(Display* display);

}  // namespace plat::x11
