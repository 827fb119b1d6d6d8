/*
 * Reads short 32-bit properties through Xlib's call, but builds the append request by hand so
 * packed 32-bit items go out without being widened to longs. The reader fills the caller's array
 * only after its checks pass; the writer waits for no reply of its own.
 */
#include "PropertyRequests.h"

#include <algorithm>
#include <memory>

#include "XResource.h"

#include <X11/Xatom.h>
// Xlib's request plumbing, for a request in a form it has no call for.
#include <X11/Xlibint.h>

namespace plat::x11 {

bool ReadProperty(Display* display, ::Window window, Atom property, Atom type, unsigned long* items, int count) {
    Atom actualType = None;
    int format = 0;
    unsigned long found = 0, after = 0;
    unsigned char* raw = nullptr;
    if (XGetWindowProperty(display, window, property, 0, count, False, type, &actualType, &format, &found, &after,
                           &raw) != Success)
        return false;
    // Owns the buffer before the checks, so the early return frees it too.
    std::unique_ptr<unsigned char, XFreeDeleter> data(raw);
    if (actualType != type || format != 32 || found != static_cast<unsigned long>(count)) return false;
    std::copy_n(reinterpret_cast<const unsigned long*>(data.get()), count, items);
    return true;
}

void AppendCardinals(Display* display, ::Window window, Atom property, const std::uint32_t* head, std::size_t headCount,
                     const std::uint32_t* items, std::size_t count) {
    Display* dpy = display;  // the name Xlib's macros use
    // Held until the last item is queued, so no other thread's request can land between header and
    // data.
    LockDisplay(dpy);
    xChangePropertyReq* request = nullptr;
    GetReq(ChangeProperty, request);
    request->window = CARD32(window);
    request->property = CARD32(property);
    request->type = XA_CARDINAL;
    request->format = 32;
    request->mode = PropModeAppend;
    request->nUnits = CARD32(headCount + count);
    // A length beyond the classic request's limit goes as a big request.
    long words = long(headCount + count);
    // Must precede the data, as it completes the header's length: 2 head items and 256 more add
    // 258 words.
    SetReqLen(request, words, words);
    if (headCount) Data(dpy, reinterpret_cast<const char*>(head), long(headCount * 4));
    if (count) Data(dpy, reinterpret_cast<const char*>(items), long(count * 4));
    UnlockDisplay(dpy);
    // Comes after unlocking, because in synchronous mode it makes a round trip that takes the lock
    // itself.
    SyncHandle();
}

}  // namespace plat::x11
