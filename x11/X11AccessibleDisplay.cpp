/*
 * Answers the accessibility bridge from the connection's display: it reads the bus address from a
 * root property, asks the server to translate window coordinates, and passes activation on to the
 * connection.
 */
#include "X11Connection.h"
#include "XResource.h"

#include <X11/Xatom.h>

#include <memory>

namespace plat::x11 {

std::string X11AccessibleDisplay::AnnouncedBus() const {
    Display* display = connection_.display();
    const Atom property = connection_.atoms().atSpiBus;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* raw = nullptr;
    // The length counts 4-byte units, so up to 4096 bytes are read.
    const bool read = XGetWindowProperty(display, DefaultRootWindow(display), property, 0, 1024, False, XA_STRING,
                                         &type, &format, &items, &after, &raw) == Success;
    std::unique_ptr<unsigned char, XFreeDeleter> data(raw);
    // A property of another type yields no items, so it too ends as an empty string.
    if (!read || !data || format != 8) return {};
    return std::string(reinterpret_cast<const char*>(data.get()), items);
}

void X11AccessibleDisplay::ScreenOrigin(linux_desktop::WindowId window, int& x, int& y) const {
    Display* display = connection_.display();
    ::Window child = None;
    XTranslateCoordinates(display, ::Window(window), DefaultRootWindow(display), 0, 0, &x, &y, &child);
}

void X11AccessibleDisplay::Activate(linux_desktop::WindowId window) const { connection_.Activate(::Window(window)); }

}  // namespace plat::x11
