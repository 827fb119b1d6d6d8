#include "X11Fonts.h"

#include <X11/Xft/Xft.h>
#include <fontconfig/fontconfig.h>

#include <cmath>
#include <utility>
#include <strings.h>

namespace plat::x11 {

int AdvanceWidth(Display* display, XftFont* font, std::string_view text) {
    if (text.empty()) return 0;
    XGlyphInfo extents;
    XftTextExtentsUtf8(display, font, reinterpret_cast<const FcChar8*>(text.data()),
                       int(text.size()), &extents);
    return extents.xOff;
}

int X11Font::TextWidth(std::string_view text) const { return AdvanceWidth(display, xft, text); }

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

// The advance width of kWidthSample, per pixel of em size, in the families
// whose metrics the captions are laid out for (Liberation Sans has Arial's).
constexpr char kWidthSample[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
struct SampleWidth {
    const char* family;
    double regular, bold;
};
constexpr SampleWidth kSampleWidths[] = {{"Liberation Sans", 35.90, 37.45}};

const SampleWidth* SampleWidthOf(const std::string& family) {
    for (const SampleWidth& width : kSampleWidths)
        if (strcasecmp(family.c_str(), width.family) == 0) return &width;
    return nullptr;
}

}  // namespace

FontCache::FontCache(Display* display, int screen) : display_(display), screen_(screen) {
    linux_desktop::FontCatalogue::DisarmDefaultConfiguration();
    lean_ = linux_desktop::FontCatalogue::Lean();
}

FontCache::~FontCache() {
    for (Match& match : matches_) FcPatternDestroy(match.pattern);
}

const linux_desktop::FontCatalogue* FontCache::SystemCatalogue() {
    if (!std::exchange(systemRead_, true)) system_ = linux_desktop::FontCatalogue::System();
    return system_.get();
}

bool FontCache::HasUsableFont() {
    if (lean_ && lean_->HoldsUsableFont()) return true;
    const linux_desktop::FontCatalogue* system = SystemCatalogue();
    return system && system->HoldsUsableFont();
}

FontCache::Match* FontCache::MatchFor(const std::string& windowsName, const std::string& family, bool bold) {
    // A family and weight is matched once; other sizes reuse the match, and
    // so do other Windows names with the same stand-in while it is installed.
    for (Match& match : matches_)
        if (match.bold == bold &&
            (match.windowsName == windowsName || (!match.fromSystem && match.family == family)))
            return &match;

    auto request = [&](const linux_desktop::FontCatalogue& catalogue, std::initializer_list<const char*> families) {
        FcPattern* pattern = FcPatternCreate();
        for (const char* name : families)
            FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name));
        FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
        catalogue.Substitute(pattern);
        XftDefaultSubstitute(display_, screen_, pattern);
        return pattern;
    };
    // The lean catalogue serves only when it holds the very family: it has
    // no aliases, so anything else it offered would be a guess.
    FcPattern* matched = nullptr;
    if (lean_) {
        FcPattern* pattern = request(*lean_, {family.c_str()});
        matched = lean_->MatchFamily(pattern, family.c_str());
        FcPatternDestroy(pattern);
    }
    const bool fromSystem = !matched;
    if (fromSystem) {
        // The system's own choice for the Windows name, as fc-match gives it:
        // a metric-compatible family where one is installed, else its default sans.
        if (const linux_desktop::FontCatalogue* system = SystemCatalogue()) {
            FcPattern* pattern = request(*system, {windowsName.c_str(), family.c_str(), "sans-serif"});
            matched = system->Match(pattern);
            FcPatternDestroy(pattern);
        }
    }
    if (!matched) return nullptr;
    const bool standIn = !linux_desktop::FontCatalogue::HasFamily(matched, family.c_str());
    matches_.push_back({windowsName, family, bold, matched, fromSystem, standIn});
    return &matches_.back();
}

XftFont* FontCache::Open(const Match& match, double pixelSize) {
    FcPattern* pattern = FcPatternDuplicate(match.pattern);
    // With the pixel size given, Xft never consults the server's dpi.
    FcPatternDel(pattern, FC_PIXEL_SIZE);
    FcPatternDel(pattern, FC_SIZE);
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, pixelSize);
    XftFont* font = XftFontOpenPattern(display_, pattern);  // owns `pattern` from here on
    if (!font) FcPatternDestroy(pattern);
    return font;
}

const X11Font* FontCache::Get(const FontRequest& request) {
    for (const auto& [cached, font] : fonts_)
        if (cached == request) return font.get();

    const std::string family = FamilyFor(request.name);
    Match* match = MatchFor(request.name, family, request.bold);
    if (!match) return nullptr;
    // Windows: a negative height is the character (em) height, a positive one
    // the cell height, ascent plus descent; zero asks for the usual size.
    const double wanted = request.height == 0 ? 11.0 : std::abs(request.height);
    XftFont* xft = Open(*match, wanted * match->narrowing);
    if (xft && request.height > 0 && xft->ascent + xft->descent != request.height) {
        const double scaled = wanted * wanted * match->narrowing / (xft->ascent + xft->descent);
        if (XftFont* better = Open(*match, scaled)) {
            XftFontClose(display_, xft);
            xft = better;
        }
    }
    // A stand-in wider than the family the captions were laid out for
    // (DejaVu Sans for Arial, say) is made smaller by as much as its text is
    // wider, so that every caption still fits its button. Measured at the
    // first size asked for; later sizes are opened narrowed at once.
    const SampleWidth* sample = match->standIn ? SampleWidthOf(family) : nullptr;
    if (xft && sample && !std::exchange(match->measured, true)) {
        const double room = (request.bold ? sample->bold : sample->regular) * wanted;
        const int width = AdvanceWidth(display_, xft, kWidthSample);
        double size = 0;
        if (width > room && FcPatternGetDouble(xft->pattern, FC_PIXEL_SIZE, 0, &size) == FcResultMatch) {
            match->narrowing = room / width;
            if (XftFont* narrower = Open(*match, size * match->narrowing)) {
                XftFontClose(display_, xft);
                xft = narrower;
            }
        }
    }
    if (!xft) return nullptr;
    fonts_.emplace_back(request, std::make_unique<X11Font>(display_, xft));
    return fonts_.back().second.get();
}

}  // namespace plat::x11
