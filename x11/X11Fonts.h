// Fonts through fontconfig and Xft, sized in pixels the way Windows sizes
// them, whatever the X server's resolution.
#pragma once

#include "Platform.h"

#include <X11/Xft/Xft.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace plat {

struct Font {
    Font(Display* display, XftFont* xft) : display(display), xft(xft) {}
    ~Font() { XftFontClose(display, xft); }
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    int Ascent() const { return xft->ascent; }
    int Descent() const { return xft->descent; }
    int CellHeight() const { return xft->ascent + xft->descent; }
    // The advance width of UTF-8 `text`.
    int TextWidth(const std::string& text) const;

    Display* display;
    XftFont* xft;
};

}  // namespace plat

namespace plat::x11 {

// The installed family that stands in for a Windows family name.
std::string FamilyFor(const std::string& windowsName);

class FontCache {
public:
    FontCache(Display* display, int screen);
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;
    // Null only when fontconfig finds no font at all.
    const Font* Get(const FontSpec& request);

private:
    XftFont* Open(const std::string& family, double pixelSize, bool bold);

    Display* display_;
    int screen_;
    std::vector<std::pair<FontSpec, std::unique_ptr<Font>>> fonts_;
    std::vector<std::pair<std::pair<std::string, bool>, FcPattern*>> matches_;
};

}  // namespace plat::x11
