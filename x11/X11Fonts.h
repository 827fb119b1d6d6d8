// Fonts through fontconfig and Xft, sized in pixels the way Windows sizes
// them, whatever the X server's resolution.
#pragma once

#include "FontCatalogue.h"
#include "Platform.h"

#include <X11/Xft/Xft.h>

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plat::x11 {

// The advance width of well-formed UTF-8 `text` in `font`.
int AdvanceWidth(Display* display, XftFont* font, std::string_view text);

struct X11Font final : Font {
    X11Font(Display* display, XftFont* xft) : display(display), xft(xft) {}
    ~X11Font() { XftFontClose(display, xft); }

    // Every font this layer is handed is one it made.
    static const X11Font& Of(const Font& font) { return static_cast<const X11Font&>(font); }

    int Ascent() const { return xft->ascent; }
    int CellHeight() const { return xft->ascent + xft->descent; }
    // The advance width of `text`, which must be well-formed UTF-8 (see
    // ValidUtf8): Xft stops measuring at the first byte that is not.
    int TextWidth(std::string_view text) const;

    Display* display;
    XftFont* xft;
};

class FontCache {
public:
    FontCache(Display* display, int screen);
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;
    // False when fontconfig finds no font that can show Latin text at all.
    bool HasUsableFont();
    // Null only when fontconfig finds no usable font at all.
    const X11Font* Get(const FontRequest& request);

private:
    struct Match {
        std::string windowsName, family;
        bool bold;
        FcPattern* pattern;
        bool fromSystem;
        // Not the family asked for but the system's choice in its place.
        bool standIn;
        // The factor a stand-in's sizes are scaled by so that its text is
        // no wider than the family's; measured once, at its first use.
        double narrowing = 1.0;
        bool measured = false;
    };
    Match* MatchFor(const std::string& windowsName, const std::string& family, bool bold);
    XftFont* Open(const Match& match, double pixelSize);
    const linux_desktop::FontCatalogue* SystemCatalogue();

    Display* display_;
    int screen_;
    // The fonts named by family are nearly always found here; the system's
    // configuration, slower to read, only when they are not.
    std::unique_ptr<linux_desktop::FontCatalogue> lean_;
    std::unique_ptr<linux_desktop::FontCatalogue> system_;
    bool systemRead_ = false;
    std::vector<std::pair<FontRequest, std::unique_ptr<X11Font>>> fonts_;
    std::deque<Match> matches_;
};

}  // namespace plat::x11
