// The floor: what no X11 launcher can skip before its first frame. It decodes
// the picture with libjpeg, finds and opens the caption's font exactly as
// the launcher does (its font cache: the lean catalogue when that holds the
// family, else the system's configuration), maps an undecorated 492x473
// window and draws the picture and one caption; nothing more. The launcher's
// own figures are read against this one's.
//
//   floor [EIGHTHS]
//
// EIGHTHS (8 unless given) scales all of it as the launcher scales itself for
// a denser screen: 16 is 192 dpi, the picture decoded at twice its size by
// libjpeg, the window, the caption's place and its font twice as large.
#include "X11Fonts.h"

#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>  // jpeglib.h needs FILE and size_t declared first
#include <cstdlib>
#include <cstring>
#include <memory>

#include <jpeglib.h>

extern const unsigned char FloorSplashJpeg[];
extern const std::size_t FloorSplashJpegSize;

namespace {

constexpr int kWidth = 492, kHeight = 473;
constexpr int kCaptionLeft = 150, kCaptionTop = 386, kCaptionWidth = 110, kCaptionHeight = 25;
constexpr int kCaptionFontHeight = -11;
constexpr char kCaption[] = "Instalare Velmora";

struct DisplayCloser {
    void operator()(Display* d) const { XCloseDisplay(d); }
};
struct ImageDestroyer {
    void operator()(XImage* image) const { XDestroyImage(image); }
};
struct JpegDestroyer {
    void operator()(jpeg_decompress_struct* cinfo) const { jpeg_destroy_decompress(cinfo); }
};

// The picture as the screen's pixels, straight from the decoder: libjpeg-turbo
// writes the 32-bit BGRX layout of a little-endian TrueColor screen itself.
XImage* DecodePicture(Display* d, Visual* visual, int eighths) {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);  // a broken picture ends the program
    jpeg_create_decompress(&cinfo);
    std::unique_ptr<jpeg_decompress_struct, JpegDestroyer> owner(&cinfo);
    jpeg_mem_src(&cinfo, FloorSplashJpeg, FloorSplashJpegSize);
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_EXT_BGRX;
    cinfo.scale_num = unsigned(eighths);
    cinfo.scale_denom = 8;
    jpeg_start_decompress(&cinfo);
    const unsigned stride = cinfo.output_width * 4;
    // XDestroyImage frees the pixels with free().
    auto* pixels = static_cast<unsigned char*>(std::malloc(std::size_t(stride) * cinfo.output_height));
    if (!pixels) return nullptr;
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = pixels + std::size_t(stride) * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    XImage* image = XCreateImage(d, visual, 24, ZPixmap, 0, reinterpret_cast<char*>(pixels),
                                 cinfo.output_width, cinfo.output_height, 32, int(stride));
    if (!image) std::free(pixels);
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    const int eighths = argc > 1 ? std::atoi(argv[1]) : 8;
    if (eighths < 1 || eighths > 16) {
        std::fprintf(stderr, "usage: floor [EIGHTHS 1-16]\n");
        return 2;
    }
    const auto scaled = [eighths](int length) { return length * eighths / 8; };
    const int width = scaled(kWidth), height = scaled(kHeight);
    std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    if (!display) return 1;
    Display* d = display.get();
    const int screen = DefaultScreen(d);
    Visual* visual = DefaultVisual(d, screen);
    if (visual->c_class != TrueColor || DefaultDepth(d, screen) != 24 || visual->red_mask != 0xFF0000 ||
        visual->blue_mask != 0xFF || ImageByteOrder(d) != LSBFirst) {
        std::fprintf(stderr, "floor: needs a 24-bit little-endian TrueColor screen\n");
        return 1;
    }

    std::unique_ptr<XImage, ImageDestroyer> picture(DecodePicture(d, visual, eighths));
    if (!picture) return 1;

    // B1's caption as the launcher shows it at first: focused, so bold. The
    // cache closes its fonts on the display, which outlives it.
    plat::x11::FontCache fonts(d, screen);
    const plat::Font* font = fonts.HasUsableFont() ? fonts.Get({"MS Sans Serif", scaled(kCaptionFontHeight), true}) : nullptr;
    if (!font) return 1;
    XftFont* opened = font->xft;

    XSetWindowAttributes attributes{};
    attributes.background_pixmap = None;
    attributes.event_mask = ExposureMask;
    const Window window = XCreateWindow(d, RootWindow(d, screen), (DisplayWidth(d, screen) - width) / 2,
                                        (DisplayHeight(d, screen) - height) / 2, width, height, 0,
                                        CopyFromParent, InputOutput, CopyFromParent, CWBackPixmap | CWEventMask,
                                        &attributes);
    const Atom motifHints = XInternAtom(d, "_MOTIF_WM_HINTS", False);
    const long noDecorations[5] = {2, 0, 0, 0, 0};
    XChangeProperty(d, window, motifHints, motifHints, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(noDecorations), 5);

    auto destroyDraw = [](XftDraw* draw) { XftDrawDestroy(draw); };
    std::unique_ptr<XftDraw, decltype(destroyDraw)> draw(
        XftDrawCreate(d, window, visual, DefaultColormap(d, screen)), destroyDraw);
    XftColor white{};
    const XRenderColor opaqueWhite{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    if (!draw || !XftColorAllocValue(d, visual, DefaultColormap(d, screen), &opaqueWhite, &white)) return 1;

    XGlyphInfo extents{};
    const auto* caption = reinterpret_cast<const FcChar8*>(kCaption);
    const int length = int(std::strlen(kCaption));
    XftTextExtentsUtf8(d, opened, caption, length, &extents);
    const int x = scaled(kCaptionLeft) + (scaled(kCaptionWidth) - extents.xOff) / 2;
    const int baseline = scaled(kCaptionTop) + (scaled(kCaptionHeight) + opened->ascent - opened->descent) / 2;

    XMapWindow(d, window);
    for (;;) {
        XEvent event;
        XNextEvent(d, &event);
        if (event.type != Expose || event.xexpose.count != 0) continue;
        XPutImage(d, window, DefaultGC(d, screen), picture.get(), 0, 0, 0, 0, unsigned(width),
                  unsigned(height));
        XftDrawStringUtf8(draw.get(), &white, opened, x, baseline, caption, length);
    }
}
