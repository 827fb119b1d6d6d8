#include "X11Fonts.h"

#include <fontconfig/fontconfig.h>

#include <cmath>
#include <strings.h>

namespace plat {

int Font::TextWidth(std::string_view text) const {
    if (text.empty()) return 0;
    XGlyphInfo extents;
    XftTextExtentsUtf8(display, xft, reinterpret_cast<const FcChar8*>(text.data()),
                       int(text.size()), &extents);
    return extents.xOff;
}

}  // namespace plat

namespace plat::x11 {

namespace {

// The installed family that stands in for a Windows family name.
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

// fontconfig's full configuration, fonts.conf with some fifty included
// files, takes as long to parse as everything else the launcher does before
// its first frame. It names its fonts itself, so it needs only the font and
// cache folders and the rendering rules.
void UseLeanConfiguration() {
    static const char kConfiguration[] = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts</dir>
  <dir>/usr/local/share/fonts</dir>
  <dir prefix="xdg">fonts</dir>
  <cachedir>/var/cache/fontconfig</cachedir>
  <cachedir prefix="xdg">fontconfig</cachedir>
  <include ignore_missing="yes">/etc/fonts/conf.d/10-hinting-slight.conf</include>
  <include ignore_missing="yes">/etc/fonts/conf.d/10-yes-antialias.conf</include>
  <include ignore_missing="yes">/etc/fonts/conf.d/11-lcdfilter-default.conf</include>
</fontconfig>
)";
    FcConfig* config = FcConfigCreate();
    if (!config) return;
    if (FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kConfiguration), FcTrue) &&
        FcConfigBuildFonts(config) && FcConfigSetCurrent(config)) {
        FcConfigDestroy(config);  // the library holds its own reference now
        return;
    }
    FcConfigDestroy(config);  // fontconfig falls back to the full configuration
}

}  // namespace

FontCache::FontCache(Display* display, int screen) : display_(display), screen_(screen) {
    UseLeanConfiguration();
}

FontCache::~FontCache() {
    for (auto& [key, pattern] : matches_) FcPatternDestroy(pattern);
}

XftFont* FontCache::Open(const std::string& family, double pixelSize, bool bold) {
    // A family and weight is matched once; other sizes reuse the match.
    FcPattern* match = nullptr;
    for (const auto& [key, pattern] : matches_)
        if (key.first == family && key.second == bold) match = FcPatternDuplicate(pattern);
    if (!match) {
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
        FcPatternAddDouble(pattern, FC_PIXEL_SIZE, pixelSize);
        FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
        FcResult result;
        FcPattern* matched = XftFontMatch(display_, screen_, pattern, &result);
        FcPatternDestroy(pattern);
        if (!matched) return nullptr;
        matches_.emplace_back(std::make_pair(family, bold), FcPatternDuplicate(matched));
        match = matched;
    }
    // With the pixel size given, Xft never consults the server's dpi.
    FcPatternDel(match, FC_PIXEL_SIZE);
    FcPatternDel(match, FC_SIZE);
    FcPatternAddDouble(match, FC_PIXEL_SIZE, pixelSize);
    XftFont* font = XftFontOpenPattern(display_, match);  // owns `match` from here on
    if (!font) FcPatternDestroy(match);
    return font;
}

const Font* FontCache::Get(const FontRequest& request) {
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
