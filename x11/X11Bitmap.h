// A picture held by the X server, ready to be copied onto a window.
#pragma once

#include "Platform.h"
#include "XResource.h"

#include <X11/Xlib.h>

#include <cstddef>
#include <cstdint>

namespace plat::x11 {

class Connection;

class X11Bitmap final : public Bitmap {
public:
    // `rgb`: 3 bytes per pixel, rows top-down.
    X11Bitmap(const Connection& connection, int width, int height, const std::uint8_t* rgb);
    // `bgrx`: the screen's own pixels, rows `stride` bytes apart, sent as
    // they are; only where the connection has bgrxPixels().
    X11Bitmap(const Connection& connection, int width, int height, const std::uint8_t* bgrx, std::size_t stride);
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    Pixmap pixmap() const { return pixmap_.get(); }

private:
    void Upload(const Connection& connection, XImage& image);

    int width_, height_;
    OwnedPixmap pixmap_;
};

}  // namespace plat::x11
