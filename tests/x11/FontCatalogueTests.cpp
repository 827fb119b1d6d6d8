// The fonts the catalogue offers are those that can write our texts, even
// where fontconfig ranks a symbol or a maths font first for the request.
#include "FontCatalogue.h"
#include "Support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace x11test {
namespace {

using plat::linux_desktop::FontCatalogue;

// From Debian's fonts-urw-base35 and fonts-dejavu-extra (.ci/install).
const char kSymbols[] = "/usr/share/fonts/opentype/urw-base35/StandardSymbolsPS.otf";
const char kMaths[] = "/usr/share/fonts/truetype/dejavu/DejaVuMathTeXGyre.ttf";
const char kSerif[] = "/usr/share/fonts/opentype/urw-base35/C059-Roman.otf";

class FontCatalogueTest : public ::testing::Test {
protected:
    // The system's catalogue with the system's own rules (its conf.d), whose
    // only fonts are `fonts`.
    std::unique_ptr<FontCatalogue> With(std::initializer_list<const char*> fonts) {
        const e2e::fs::path folder = temp_.path() / "fonts";
        e2e::fs::create_directories(folder);
        for (const char* font : fonts) e2e::fs::copy_file(font, folder / e2e::fs::path(font).filename());
        const e2e::fs::path configuration = temp_.path() / "fonts.conf";
        e2e::WriteFile(configuration, "<?xml version=\"1.0\"?>\n<fontconfig>\n  <dir>" + folder.string() +
                                          "</dir>\n  <include ignore_missing=\"yes\">/etc/fonts/conf.d</include>\n"
                                          "</fontconfig>\n");
        setenv("FONTCONFIG_FILE", configuration.c_str(), 1);
        std::unique_ptr<FontCatalogue> catalogue = FontCatalogue::System();
        unsetenv("FONTCONFIG_FILE");
        return catalogue;
    }
    // The family taken for a caption font, asked for as the launcher asks.
    static std::string FamilyFor(const FontCatalogue& catalogue, const char* windowsName, bool bold) {
        FcPattern* pattern = FcPatternCreate();
        for (const char* name : {windowsName, "Liberation Sans", "sans-serif"})
            FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name));
        FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        catalogue.Substitute(pattern);
        FcDefaultSubstitute(pattern);
        FcPattern* font = catalogue.Match(pattern);
        FcPatternDestroy(pattern);
        FcChar8* family = nullptr;
        std::string name = font && FcPatternGetString(font, FC_FAMILY, 0, &family) == FcResultMatch
                               ? reinterpret_cast<const char*>(family)
                               : "";
        if (font) FcPatternDestroy(font);
        return name;
    }

    const e2e::TempFolder temp_;
};

TEST_F(FontCatalogueTest, ASymbolOrMathsFontRankedFirstIsPassedOver) {
    for (const char* font : {kSymbols, kMaths, kSerif}) ASSERT_TRUE(e2e::fs::exists(font)) << font;
    // Ranked by fontconfig for these requests: the maths font, the symbol
    // font, then the one that writes Latin.
    const std::unique_ptr<FontCatalogue> catalogue = With({kSymbols, kMaths, kSerif});
    ASSERT_TRUE(catalogue);
    EXPECT_TRUE(catalogue->HoldsUsableFont());
    EXPECT_EQ(FamilyFor(*catalogue, "MS Sans Serif", false), "C059");
    EXPECT_EQ(FamilyFor(*catalogue, "Arial", true), "C059");
}

}  // namespace
}  // namespace x11test
