#include "FontCatalogue.h"

#include <cstring>
#include <utility>

namespace plat::linux_desktop {

namespace {

// The usual font folders, and where distributions keep the system's caches
// of them (Debian, Ubuntu, Arch, openSUSE: /var/cache; Fedora, RHEL: /usr/lib).
constexpr char kLeanConfiguration[] = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts</dir>
  <dir>/usr/local/share/fonts</dir>
  <dir prefix="xdg">fonts</dir>
  <dir>~/.fonts</dir>
  <cachedir>/var/cache/fontconfig</cachedir>
  <cachedir>/usr/lib/fontconfig/cache</cachedir>
  <cachedir prefix="xdg">fontconfig</cachedir>
  <include ignore_missing="yes">/etc/fonts/conf.d/10-hinting-slight.conf</include>
  <include ignore_missing="yes">/etc/fonts/conf.d/10-yes-antialias.conf</include>
  <include ignore_missing="yes">/etc/fonts/conf.d/11-lcdfilter-default.conf</include>
</fontconfig>
)";

// Font folders nest only a few levels; a link loop must not run away.
constexpr int kMaxFolderDepth = 16;

bool HasCapability(const FcPattern* font, const char* capability) {
    FcChar8* value = nullptr;
    for (int i = 0; FcPatternGetString(font, FC_CAPABILITY, i, &value) == FcResultMatch; ++i)
        if (std::strstr(reinterpret_cast<const char*>(value), capability)) return true;
    return false;
}

// The letters our texts and a path in a message may hold: ASCII, Latin-1's
// letters, and the Romanian ones beyond it (ă, ș, ț in both cases; â and î
// are Latin-1's). A symbol font that maps these code points to other glyphs
// falls short of them: Standard Symbols PS as OpenType claims ASCII and most
// of Latin-1 for its Greek and signs, and a font in Windows' symbol encoding
// has no code point past U+00FF (fontconfig lists its U+F020-F0FF there).
struct Letters {
    FcChar32 first, last;
};
constexpr Letters kLatinText[] = {{0x20, 0x7E},   {0xC0, 0xD6},   {0xD8, 0xF6},
                                  {0xF8, 0xFF},   {0x102, 0x103}, {0x218, 0x21B}};

// A font that can write our texts: it has all those letters, and it is no
// maths font, which carries Latin letters only for formulas.
bool ShowsLatinText(const FcPattern* font) {
    if (HasCapability(font, "otlayout:math") && !HasCapability(font, "otlayout:latn")) return false;
    FcCharSet* charset = nullptr;
    if (FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) != FcResultMatch) return false;
    for (const Letters& range : kLatinText)
        for (FcChar32 c = range.first; c <= range.last; ++c)
            if (!FcCharSetHasChar(charset, c)) return false;
    return true;
}

FcConfig* ConfigurationFrom(const char* text) {
    FcConfig* config = FcConfigCreate();
    if (config && !FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(text), FcFalse)) {
        FcConfigDestroy(config);
        return nullptr;
    }
    return config;
}

}  // namespace

std::unique_ptr<FontCatalogue> FontCatalogue::Lean() {
    FcConfig* config = ConfigurationFrom(kLeanConfiguration);
    return config ? std::unique_ptr<FontCatalogue>(new FontCatalogue(config, false)) : nullptr;
}

std::unique_ptr<FontCatalogue> FontCatalogue::System() {
    FcConfig* config = FcConfigCreate();
    // A null name is the system's own fonts.conf.
    if (config && !FcConfigParseAndLoad(config, nullptr, FcTrue)) {
        FcConfigDestroy(config);
        return nullptr;
    }
    return config ? std::unique_ptr<FontCatalogue>(new FontCatalogue(config, true)) : nullptr;
}

void FontCatalogue::DisarmDefaultConfiguration() {
    if (FcConfig* empty = ConfigurationFrom("<fontconfig/>")) {
        FcConfigSetCurrent(empty);
        FcConfigDestroy(empty);  // fontconfig holds its own reference now
    }
}

FontCatalogue::FontCatalogue(FcConfig* config, bool scanUncached)
    : config_(config), scanUncached_(scanUncached) {
    FcStrList* folders = FcConfigGetFontDirs(config_);
    if (!folders) return;
    while (const FcChar8* folder = FcStrListNext(folders)) AddFolder(folder, 0);
    FcStrListDone(folders);
}

FontCatalogue::~FontCatalogue() {
    for (FcFontSet* set : sets_) FcFontSetDestroy(set);
    FcConfigDestroy(config_);
}

void FontCatalogue::AddFolder(const FcChar8* folder, int depth) {
    if (depth > kMaxFolderDepth) return;
    // A valid cache lists the folder's fonts and its subfolders.
    if (FcCache* cache = FcDirCacheLoad(folder, config_, nullptr)) {
        if (FcFontSet* set = FcCacheCopySet(cache)) sets_.push_back(set);
        for (int i = 0; i < FcCacheNumSubdir(cache); ++i) AddFolder(FcCacheSubdir(cache, i), depth + 1);
        FcDirCacheUnload(cache);
        return;
    }
    if (!scanUncached_) return;
    // FcDirScan reads the fonts themselves and writes no cache.
    FcFontSet* set = FcFontSetCreate();
    FcStrSet* subfolders = FcStrSetCreate();
    if (set && subfolders && FcDirScan(set, subfolders, nullptr, nullptr, folder, FcTrue)) {
        if (set->nfont > 0) sets_.push_back(std::exchange(set, nullptr));
        if (FcStrList* list = FcStrListCreate(subfolders)) {
            while (const FcChar8* subfolder = FcStrListNext(list)) AddFolder(subfolder, depth + 1);
            FcStrListDone(list);
        }
    }
    if (set) FcFontSetDestroy(set);
    if (subfolders) FcStrSetDestroy(subfolders);
}

void FontCatalogue::Substitute(FcPattern* pattern) const {
    FcConfigSubstitute(config_, pattern, FcMatchPattern);
}

bool FontCatalogue::HoldsUsableFont() const {
    for (const FcFontSet* set : sets_)
        for (int i = 0; i < set->nfont; ++i)
            if (ShowsLatinText(set->fonts[i])) return true;
    return false;
}

bool FontCatalogue::HasFamily(const FcPattern* font, const char* family) {
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &name) == FcResultMatch; ++i)
        if (FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family)) == 0) return true;
    return false;
}

FcPattern* FontCatalogue::Match(FcPattern* pattern) const {
    return MatchIn(const_cast<FcFontSet**>(sets_.data()), int(sets_.size()), pattern);
}

FcPattern* FontCatalogue::MatchFamily(FcPattern* pattern, const char* family) const {
    FcFontSet* only = FcFontSetCreate();
    if (!only) return nullptr;
    for (const FcFontSet* set : sets_)
        for (int i = 0; i < set->nfont; ++i)
            if (HasFamily(set->fonts[i], family)) {
                FcPatternReference(set->fonts[i]);
                if (!FcFontSetAdd(only, set->fonts[i])) FcPatternDestroy(set->fonts[i]);
            }
    FcPattern* best = MatchIn(&only, 1, pattern);
    FcFontSetDestroy(only);
    return best;
}

FcPattern* FontCatalogue::MatchIn(FcFontSet** sets, int count, FcPattern* pattern) const {
    if (count == 0 || (count == 1 && sets[0]->nfont == 0)) return nullptr;
    FcResult result;
    // The best match is nearly always usable; only when it is not are all
    // the fonts put in order.
    FcPattern* best = FcFontSetMatch(config_, sets, count, pattern, &result);
    if (best && ShowsLatinText(best)) return best;
    if (best) FcPatternDestroy(best);
    FcFontSet* ranked = FcFontSetSort(config_, sets, count, pattern, FcFalse, nullptr, &result);
    if (!ranked) return nullptr;
    FcPattern* prepared = nullptr;
    for (int i = 0; i < ranked->nfont && !prepared; ++i)
        if (ShowsLatinText(ranked->fonts[i])) prepared = FcFontRenderPrepare(config_, pattern, ranked->fonts[i]);
    FcFontSetDestroy(ranked);
    return prepared;
}

}  // namespace plat::linux_desktop
