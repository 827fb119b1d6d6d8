/*
 * Gets pictures onto X drawables in one of two forms. Two constructors send their pixels to the
 * server at once through Upload, and Draw then copies from that pixmap without sending them again.
 * The third keeps only a pointer to a PictureSource, and Draw has it make the visible part each
 * time. When a constructor gives up, neither form is set and Draw does nothing, though Width and
 * Height still report the size asked for.
 */
#include "X11Bitmap.h"

#include "X11Connection.h"

#include <X11/Xutil.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace plat::x11 {

namespace {

// XDestroyImage is a macro, so unique_ptr needs this wrapper to call it.
struct ImageDeleter {
    void operator()(XImage* image) const { XDestroyImage(image); }
};

// 32 bits a pixel, red, green and blue in bytes 2, 1 and 0. Four pixels at
// a time from three 32-bit words of RGB bytes, each turned round.
void RgbToBgrx(const std::uint8_t* rgb, int width, int height, char* out, std::size_t stride) {
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(out + stride * std::size_t(y));
        const std::uint8_t* source = rgb + std::size_t(y) * width * 3;
        int x = 0;
        // Twelve bytes hold exactly four pixels, so the memcpy stays within the row. For a width
        // of 6 this runs once and the loop below does the last two.
        for (; x + 4 <= width; x += 4, source += 12) {
            std::uint32_t w[3];
            std::memcpy(w, source, sizeof w);
            // Bytes 11 22 33 44 load on a little-endian host as 0x44332211. Swapped they read
            // 0x11223344, and the shift drops 44, the next pixel's red, to leave 0x00112233.
            row[x] = __builtin_bswap32(w[0]) >> 8;
            row[x + 1] = __builtin_bswap32((w[0] >> 24) | (w[1] << 8)) >> 8;
            row[x + 2] = __builtin_bswap32((w[1] >> 16) | (w[2] << 16)) >> 8;
            row[x + 3] = __builtin_bswap32(w[2]) & 0xFFFFFF;
        }
        for (; x < width; ++x, source += 3)
            row[x] = (std::uint32_t(source[0]) << 16) | (std::uint32_t(source[1]) << 8) | source[2];
    }
}

// An image header over the caller's rows of the screen's own pixels, as they
// are: nothing copied or allocated. XPutImage only reads them, and turns the
// bytes round itself for a server of the other byte order.
bool ScreenImage(const Connection& connection, int width, int height, const std::uint8_t* bgrx, std::size_t stride,
                 XImage& image) {
    // Fields not set here, such as xoffset, must already be zero, so callers pass a zeroed image.
    image.width = width;
    image.height = height;
    image.format = ZPixmap;
    image.data = const_cast<char*>(reinterpret_cast<const char*>(bgrx));
    image.byte_order = LSBFirst;
    image.bitmap_unit = 32;
    image.bitmap_bit_order = LSBFirst;
    image.bitmap_pad = 32;
    image.depth = connection.depth();
    image.bytes_per_line = int(stride);
    image.bits_per_pixel = 32;
    image.red_mask = connection.visual()->red_mask;
    image.green_mask = connection.visual()->green_mask;
    image.blue_mask = connection.visual()->blue_mask;
    // Comes last, since it checks the fields above and fills in the image's function pointers.
    return XInitImage(&image) != 0;
}

}  // namespace

X11Bitmap::X11Bitmap(const Connection& connection, int width, int height, const std::uint8_t* rgb)
    : connection_(connection), width_(width), height_(height) {
    if (width <= 0 || height <= 0) return;
    std::unique_ptr<XImage, ImageDeleter> image(XCreateImage(
        connection.display(), connection.visual(), unsigned(connection.depth()), ZPixmap, 0, nullptr,
        unsigned(width), unsigned(height), 32, 0));
    if (!image) return;
    // XDestroyImage frees the pixel buffer with free().
    image->data = static_cast<char*>(std::malloc(std::size_t(image->bytes_per_line) * height));
    if (!image->data) return;
    // Whole 32-bit words fit only this layout; XPutPixel copes with other depths and byte orders,
    // at one call a pixel.
    if (connection.bgrxPixels() && image->bits_per_pixel == 32 && image->byte_order == LSBFirst) {
        RgbToBgrx(rgb, width, height, image->data, std::size_t(image->bytes_per_line));
    } else {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x, rgb += 3)
                XPutPixel(image.get(), x, y, connection.Pixel(Rgb(rgb[0], rgb[1], rgb[2])));
    }
    // XPutImage is done with the client's pixels when it returns, so the image can be freed on
    // leaving.
    Upload(*image);
}

X11Bitmap::X11Bitmap(const Connection& connection, int width, int height, const std::uint8_t* bgrx,
                     std::size_t stride)
    : connection_(connection), width_(width), height_(height) {
    if (width <= 0 || height <= 0 || !connection.bgrxPixels()) return;
    XImage image{};
    if (ScreenImage(connection, width, height, bgrx, stride, image)) Upload(image);
}

// `source` is not owned and has to outlive every Draw of this bitmap.
X11Bitmap::X11Bitmap(const Connection& connection, int width, int height, PictureSource& source)
    : connection_(connection), width_(width), height_(height), source_(connection.bgrxPixels() ? &source : nullptr) {}

void X11Bitmap::Draw(Drawable target, GC gc, const Rect& clip, int x, int y) const {
    Display* d = connection_.display();
    // With the bitmap 100 wide at x = 10 and a clip starting at 30, drawn.left is 30 and the copy
    // starts at the bitmap's column 20.
    const Rect placed{x, y, x + width_, y + height_};
    const Rect drawn = Intersect(placed, clip);
    if (drawn.Empty()) return;
    if (pixmap_) {
        XCopyArea(d, pixmap_.get(), target, gc, drawn.left - x, drawn.top - y, unsigned(drawn.Width()),
                  unsigned(drawn.Height()), drawn.left, drawn.top);
        return;
    }
    if (!source_) return;
    // The area asked for is in the bitmap's own pixels. `top` counts from the bitmap's top, hence
    // y + top, while each row of `pixels` starts at the drawn part's left edge, hence drawn.left.
    source_->Make({drawn.left - x, drawn.top - y, drawn.right - x, drawn.bottom - y},
                  [&](int top, int rows, const std::uint8_t* pixels, std::size_t stride) {
                      XImage image{};
                      if (ScreenImage(connection_, drawn.Width(), rows, pixels, stride, image))
                          XPutImage(d, target, gc, &image, 0, 0, drawn.left, y + top, unsigned(drawn.Width()),
                                    unsigned(rows));
                  });
}

void X11Bitmap::Upload(XImage& image) {
    Display* d = connection_.display();
    // X refuses a pixmap of zero width or height; the constructors have turned such sizes away
    // before this.
    pixmap_ = OwnedPixmap(d, XCreatePixmap(d, connection_.root(), unsigned(width_), unsigned(height_),
                                           unsigned(connection_.depth())));
    // The default GC fits because the pixmap has the root window's screen and depth.
    GC gc = DefaultGC(d, connection_.screen());
    XPutImage(d, pixmap_.get(), gc, &image, 0, 0, 0, 0, unsigned(width_), unsigned(height_));
}

}  // namespace plat::x11
