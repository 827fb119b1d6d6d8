#include "X11Fonts.h"

#include <fontconfig/fontconfig.h>

#include <cmath>
#include <strings.h>

namespace plat {

int Font::TextWidth(const std::string& text) const {
    if (text.empty()) return 0;
    XGlyphInfo extents;
    XftTextExtentsUtf8(display, xft, reinterpret_cast<const FcChar8*>(text.data()),
                       int(text.size()), &extents);
    return extents.xOff;
}

}  // namespace plat

namespace plat::x11 {

std::string FamilyFor(const std::string& windowsName) {
    // Metric-compatible stand-ins, so captions take the room they take on Windows.
    static const std::pair<const char*, const char*> kStandIns[] = {
        {"ms sans serif", "Liberation Sans"}, {"microsoft sans serif", "Liberation Sans"},
        {"arial", "Liberation Sans"},         {"tahoma", "Liberation Sans"},
        {"times new roman", "Liberation Serif"}, {"courier new", "Liberation Mono"},
    };
    for (const auto& [windows, installed] : kStandIns)
        if (strcasecmp(windowsName.c_str(), windows) == 0) return installed;
    return windowsName;
}

XftFont* FontCache::Open(const std::string& family, double pixelSize, bool bold) const {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    // With the pixel size given, Xft never consults the server's dpi.
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, pixelSize);
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcResult result;
    FcPattern* match = XftFontMatch(display_, screen_, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return nullptr;
    XftFont* font = XftFontOpenPattern(display_, match);  // owns `match` from here on
    if (!font) FcPatternDestroy(match);
    return font;
}

const Font* FontCache::Get(const FontSpec& request) {
    for (const auto& [cached, font] : fonts_)
        if (cached == request) return font.get();

    const std::string family = FamilyFor(request.name);
    // Windows: a negative height is the character (em) height, a positive one
    // the cell height, ascent plus descent; zero asks for the usual size.
    const double wanted = request.height == 0 ? 11.0 : std::abs(request.height);
    XftFont* xft = Open(family, wanted, request.bold);
    if (xft && request.height > 0 && xft->ascent + xft->descent != request.height) {
        const double scaled = wanted * wanted / (xft->ascent + xft->descent);
        if (XftFont* better = Open(family, scaled, request.bold)) {
            XftFontClose(display_, xft);
            xft = better;
        }
    }
    if (!xft) return nullptr;
    fonts_.emplace_back(request, std::make_unique<Font>(display_, xft));
    return fonts_.back().second.get();
}

}  // namespace plat::x11
