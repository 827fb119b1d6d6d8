// Ownership of X server resources: each one is freed exactly once, by its
// owner, on the connection it was made on.
#pragma once

#include <X11/Xlib.h>

#include <utility>

namespace plat::x11 {

template <typename Handle, int (*Free)(Display*, Handle)>
class XOwned {
public:
    XOwned() = default;
    XOwned(Display* display, Handle handle) : display_(display), handle_(handle) {}
    XOwned(XOwned&& other) noexcept
        : display_(other.display_), handle_(std::exchange(other.handle_, Handle{})) {}
    XOwned& operator=(XOwned&& other) noexcept {
        if (this != &other) {
            reset();
            display_ = other.display_;
            handle_ = std::exchange(other.handle_, Handle{});
        }
        return *this;
    }
    XOwned(const XOwned&) = delete;
    XOwned& operator=(const XOwned&) = delete;
    ~XOwned() { reset(); }

    void reset() {
        if (handle_) Free(display_, std::exchange(handle_, Handle{}));
    }
    Handle get() const { return handle_; }
    explicit operator bool() const { return handle_ != Handle{}; }

private:
    Display* display_ = nullptr;
    Handle handle_{};
};

using OwnedWindow = XOwned<::Window, XDestroyWindow>;
using OwnedPixmap = XOwned<Pixmap, XFreePixmap>;
using OwnedGC = XOwned<GC, XFreeGC>;

// Frees memory that Xlib allocated for us.
struct XFreeDeleter {
    void operator()(void* p) const {
        if (p) XFree(p);
    }
};

}  // namespace plat::x11
