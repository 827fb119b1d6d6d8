// Window properties read and written as the layer needs them: in the form
// a request takes on the wire where Xlib's own call would take it in a
// costlier one.
#pragma once

#include <X11/Xlib.h>

#include <cstddef>
#include <cstdint>

namespace plat::x11 {

// The `count` 32-bit items of `window`'s `property`, if it holds exactly
// that many of `type`.
bool ReadProperty(Display* display, ::Window window, Atom property, Atom type, unsigned long* items, int count);

// Appends `headCount` and then `count` 32-bit items of type CARDINAL to
// `window`'s `property`, in one request: the change is seen whole. Xlib's
// XChangeProperty takes 32-bit items as longs, twice their size on 64-bit
// systems, which for a large icon is half a megabyte more to hold.
void AppendCardinals(Display* display, ::Window window, Atom property, const std::uint32_t* head, std::size_t headCount,
                     const std::uint32_t* items, std::size_t count);

}  // namespace plat::x11
