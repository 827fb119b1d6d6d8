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
    // Made by `source` wherever it is drawn, straight onto the drawable:
    // the server holds none of it. Only where the connection has
    // bgrxPixels().
    X11Bitmap(const Connection& connection, int width, int height, PictureSource& source);
    int Width() const override { return width_; }
    int Height() const override { return height_; }

    // Puts the bitmap's top-left corner at (x, y) on `target`, as far as
    // `clip` lets it (in `target`'s pixels); `gc` clips no further.
    void Draw(Drawable target, GC gc, const Rect& clip, int x, int y) const;

private:
    void Upload(XImage& image);

    const Connection& connection_;
    int width_, height_;
    OwnedPixmap pixmap_;
    PictureSource* source_ = nullptr;
};

}  // namespace plat::x11
