// The floor: what no X11 launcher can skip before its first frame. It reads
// the screen's density from the display's resources as Xft reads it, decodes
// the picture with libjpeg, finds and opens the captions' fonts exactly as
// the launcher does (its font cache: the lean catalogue when that holds the
// family, else the system's configuration), maps an undecorated window of the
// launcher's size and draws the picture and the four captions the launcher's
// first frame shows, each in its font and centred on its button's place, in
// white or black, whichever the picture behind it shows up; nothing more (no
// button faces or edges). The launcher's own figures are read against this
// one's.
//
// At a density other than 96 dpi (Xft.dpi) all of it is scaled by the
// launcher's rounding rule: the window, the captions' places and their fonts.
// The picture is decoded by libjpeg at the eighth step at or above the
// density (its scaled inverse DCT, up to 16/8, twice the size), and the
// window's area of it is shown.
#include "Platform.h"
#include "X11Fonts.h"

#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>  // jpeglib.h needs FILE and size_t declared first
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>

#include <jpeglib.h>

extern const unsigned char FloorSplashJpeg[];
extern const std::size_t FloorSplashJpegSize;

namespace {

constexpr int kWidth = 492, kHeight = 473;

// The captions of the first frame and the fonts they are shown in: B1 has
// the focus, so its caption is bold; the close button's caption is last, so
// that a check on it sees the whole frame.
struct Caption {
    const char* text;
    plat::FontRequest font;
    int left, top, width, height;
    bool white;  // on the dark band; the picture's top right corner is light
};
const Caption kCaptions[] = {
    {"Instalare Velmora", {"MS Sans Serif", -11, true}, 150, 386, 110, 25, true},
    {"Informatii", {"MS Sans Serif", -11, false}, 264, 386, 110, 25, true},
    {"Exit", {"MS Sans Serif", -11, false}, 378, 386, 110, 25, true},
    {"X", {"Arial", -12, true}, 472, 4, 18, 18, false},
};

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

// Xft.dpi as Xft reads it (XGetDefault, then strtod), rounded as the
// launcher rounds it; 96 where it is not set or not a density.
int ResourceDpi(Display* d) {
    const char* value = XGetDefault(d, "Xft", "dpi");
    char* end = nullptr;
    const double dpi = value ? std::strtod(value, &end) : 0;
    return value && end != value && dpi >= 48 && dpi <= 960 ? int(dpi + 0.5) : 96;
}

}  // namespace

int main(int argc, char**) {
    if (argc > 1) {
        std::fprintf(stderr, "usage: floor (the density is Xft.dpi's)\n");
        return 2;
    }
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
    const int dpi = ResourceDpi(d);
    // The launcher's rounding rule.
    const auto scaled = [dpi](int length) { return plat::ScaledLength(length, dpi); };
    const int width = scaled(kWidth), height = scaled(kHeight);
    // libjpeg scales by eighths up to 16/8.
    const int eighths = std::min(16, (dpi * 8 + 95) / 96);

    std::unique_ptr<XImage, ImageDestroyer> picture(DecodePicture(d, visual, eighths));
    if (!picture) return 1;

    // The cache closes its fonts on the display, which outlives it.
    plat::x11::FontCache fonts(d, screen);
    if (!fonts.HasUsableFont()) return 1;
    // Each caption's font and place, worked out before the window shows.
    struct Shown {
        const Caption* caption;
        XftFont* font;
        int length, x, baseline;
    };
    Shown shown[std::size(kCaptions)];
    for (std::size_t i = 0; i < std::size(kCaptions); ++i) {
        const Caption& c = kCaptions[i];
        plat::FontRequest request = c.font;
        request.height = scaled(request.height);
        const plat::x11::X11Font* font = fonts.Get(request);
        if (!font) return 1;
        const int length = int(std::strlen(c.text));
        XGlyphInfo extents{};
        XftTextExtentsUtf8(d, font->xft, reinterpret_cast<const FcChar8*>(c.text), length, &extents);
        const int left = scaled(c.left), top = scaled(c.top);
        const int boxWidth = scaled(c.left + c.width) - left, boxHeight = scaled(c.top + c.height) - top;
        shown[i] = {&c, font->xft, length, left + (boxWidth - extents.xOff) / 2,
                    top + (boxHeight + font->xft->ascent - font->xft->descent) / 2};
    }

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
    XftColor white{}, black{};
    const XRenderColor opaqueWhite{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}, opaqueBlack{0, 0, 0, 0xFFFF};
    if (!draw || !XftColorAllocValue(d, visual, DefaultColormap(d, screen), &opaqueWhite, &white) ||
        !XftColorAllocValue(d, visual, DefaultColormap(d, screen), &opaqueBlack, &black))
        return 1;

    XMapWindow(d, window);
    for (;;) {
        XEvent event;
        XNextEvent(d, &event);
        if (event.type != Expose || event.xexpose.count != 0) continue;
        XPutImage(d, window, DefaultGC(d, screen), picture.get(), 0, 0, 0, 0,
                  unsigned(std::min(width, picture->width)), unsigned(std::min(height, picture->height)));
        for (const Shown& s : shown)
            XftDrawStringUtf8(draw.get(), s.caption->white ? &white : &black, s.font, s.x, s.baseline,
                              reinterpret_cast<const FcChar8*>(s.caption->text), s.length);
    }
}
