#include "X11Bitmap.h"

#include "X11Connection.h"

#include <X11/Xutil.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace plat::x11 {

namespace {

struct ImageDeleter {
    void operator()(XImage* image) const { XDestroyImage(image); }
};

bool IsPlainTrueColor(const XImage& image, const Visual* visual) {
    return image.bits_per_pixel == 32 && image.byte_order == LSBFirst && visual->red_mask == 0xFF0000 &&
           visual->green_mask == 0x00FF00 && visual->blue_mask == 0x0000FF;
}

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
    if (IsPlainTrueColor(*image, connection.visual())) {
        // Every current server: 32 bits a pixel, red, green and blue in
        // bytes 2, 1 and 0. This is the bulk of start-up, so four pixels at a
        // time from three 32-bit words of RGB bytes, each turned round.
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(image->data + std::size_t(image->bytes_per_line) * y);
            const std::uint8_t* source = rgb + std::size_t(y) * width * 3;
            int x = 0;
            for (; x + 4 <= width; x += 4, source += 12) {
                std::uint32_t w[3];
                std::memcpy(w, source, sizeof w);
                row[x] = __builtin_bswap32(w[0]) >> 8;
                row[x + 1] = __builtin_bswap32((w[0] >> 24) | (w[1] << 8)) >> 8;
                row[x + 2] = __builtin_bswap32((w[1] >> 16) | (w[2] << 16)) >> 8;
                row[x + 3] = __builtin_bswap32(w[2]) & 0xFFFFFF;
            }
            for (; x < width; ++x, source += 3)
                row[x] = (std::uint32_t(source[0]) << 16) | (std::uint32_t(source[1]) << 8) | source[2];
        }
    } else {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x, rgb += 3)
                XPutPixel(image.get(), x, y, connection.Pixel(Rgb(rgb[0], rgb[1], rgb[2])));
    }

    pixmap_ = OwnedPixmap(d, XCreatePixmap(d, connection.root(), unsigned(width), unsigned(height),
                                           unsigned(connection.depth())));
    GC gc = DefaultGC(d, connection.screen());
    XPutImage(d, pixmap_.get(), gc, image.get(), 0, 0, 0, 0, unsigned(width), unsigned(height));
}

}  // namespace plat::x11
