// Fonts through fontconfig and Xft, sized in pixels the way Windows sizes
// them, whatever the X server's resolution.
#pragma once

#include "Platform.h"

#include <X11/Xft/Xft.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plat {

struct Font {
    Font(Display* display, XftFont* xft) : display(display), xft(xft) {}
    ~Font() { XftFontClose(display, xft); }
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    int Ascent() const { return xft->ascent; }
    int CellHeight() const { return xft->ascent + xft->descent; }
    // The advance width of `text`, which must be well-formed UTF-8 (see
    // ValidUtf8): Xft stops measuring at the first byte that is not.
    int TextWidth(std::string_view text) const;

    Display* display;
    XftFont* xft;
};

}  // namespace plat

namespace plat::x11 {

class FontCache {
public:
    FontCache(Display* display, int screen);
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;
    // Null only when fontconfig finds no font at all.
    const Font* Get(const FontRequest& request);

private:
    XftFont* Open(const std::string& family, double pixelSize, bool bold);

    Display* display_;
    int screen_;
    std::vector<std::pair<FontRequest, std::unique_ptr<Font>>> fonts_;
    std::vector<std::pair<std::pair<std::string, bool>, FcPattern*>> matches_;
};

}  // namespace plat::x11
