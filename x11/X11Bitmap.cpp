#include "X11Bitmap.h"

#include "X11Connection.h"

#include <X11/Xutil.h>

#include <cstdlib>
#include <memory>

namespace plat::x11 {

namespace {

struct ImageDeleter {
    void operator()(XImage* image) const { XDestroyImage(image); }
};

}  // namespace

X11Bitmap::X11Bitmap(const Connection& connection, int width, int height, const std::uint8_t* rgb)
    : width_(width), height_(height) {
    if (width <= 0 || height <= 0) return;
    Display* d = connection.display();
    std::unique_ptr<XImage, ImageDeleter> image(XCreateImage(
        d, connection.visual(), unsigned(connection.depth()), ZPixmap, 0, nullptr, unsigned(width),
        unsigned(height), 32, 0));
    if (!image) return;
    // XDestroyImage frees the pixel buffer with free().
    image->data = static_cast<char*>(std::malloc(std::size_t(image->bytes_per_line) * height));
    if (!image->data) return;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x, rgb += 3)
            XPutPixel(image.get(), x, y, connection.Pixel(Rgb(rgb[0], rgb[1], rgb[2])));

    pixmap_ = OwnedPixmap(d, XCreatePixmap(d, connection.root(), unsigned(width), unsigned(height),
                                           unsigned(connection.depth())));
    GC gc = DefaultGC(d, connection.screen());
    XPutImage(d, pixmap_.get(), gc, image.get(), 0, 0, 0, 0, unsigned(width), unsigned(height));
}

}  // namespace plat::x11
