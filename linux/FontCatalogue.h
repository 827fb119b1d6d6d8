// The fonts a fontconfig configuration names, read from the caches the
// system built, without ever writing a cache: the launcher writes nothing.
#pragma once

#include <fontconfig/fontconfig.h>

#include <memory>
#include <vector>

namespace plat::linux_desktop {

class FontCatalogue {
public:
    // The usual font folders and fontconfig's rendering rules, only from
    // their caches: no configuration file parsed, no folder scanned. Fast,
    // and enough where the fonts we name are installed the usual way.
    static std::unique_ptr<FontCatalogue> Lean();
    // The system's own configuration, fonts.conf and all it includes, as
    // fc-match uses it: every folder it names, its aliases and rules. A
    // folder without a valid cache is scanned (slow, but nothing written).
    static std::unique_ptr<FontCatalogue> System();
    ~FontCatalogue();
    FontCatalogue(const FontCatalogue&) = delete;
    FontCatalogue& operator=(const FontCatalogue&) = delete;

    // Xft asks fontconfig for its default configuration, which fontconfig
    // would build by reading every font folder and writing caches where
    // they are missing or stale. Call once before the first Xft call: the
    // default becomes one that names no folder at all.
    static void DisarmDefaultConfiguration();

    // The configuration's substitutions for a requested pattern (aliases,
    // the system's preferred families).
    void Substitute(FcPattern* pattern) const;
    // Whether any of its fonts can show Latin text.
    bool HoldsUsableFont() const;
    // The best font for a substituted pattern that can show Latin text,
    // prepared for rendering; null when there is none. The caller owns it.
    FcPattern* Match(FcPattern* pattern) const;
    // The same among the fonts of exactly `family` only: no alias and no
    // other family can answer. Cheap, as only those fonts are compared.
    FcPattern* MatchFamily(FcPattern* pattern, const char* family) const;
    static bool HasFamily(const FcPattern* font, const char* family);

private:
    FontCatalogue(FcConfig* config, bool scanUncached);
    void AddFolder(const FcChar8* folder, int depth);
    FcPattern* MatchIn(FcFontSet** sets, int count, FcPattern* pattern) const;

    FcConfig* config_;
    const bool scanUncached_;
    std::vector<FcFontSet*> sets_;
};

}  // namespace plat::linux_desktop
