// Captions, message text and window titles: what is shown, underlined,
// wrapped and converted.
#include <gtest/gtest.h>

#include <utility>

#include "Text.h"
#include "Utf8Cases.h"

namespace {

using plat::MnemonicText;

TEST(Mnemonic, HidesAmpersandsAndMarksTheNextCharacter) {
    struct Case {
        const char* text;
        const char* shown;
        std::size_t at, length;
        char32_t mnemonic;
    };
    const Case cases[] = {
        {"&Instalare Velmora", "Instalare Velmora", 0, 1, U'I'},
        {"I&nformatii", "Informatii", 1, 1, U'n'},
        {"&Exit", "Exit", 0, 1, U'E'},
        {"Salt && pepper", "Salt & pepper", std::string::npos, 0, 0},
        {"&&&x", "&x", 1, 1, U'x'},
        {"&a&b", "ab", 0, 1, U'a'},
        {"end&", "end", std::string::npos, 0, 0},
        {"\xC8\x98&\xC8\x99tiri", "\xC8\x98\xC8\x99tiri", 2, 2, U'\u0219'},
        {"&\xC8\x98tergere", "\xC8\x98tergere", 0, 2, U'\u0218'},
        {"&\xE2\x82\xAC", "\xE2\x82\xAC", 0, 3, U'\u20AC'},
        {"&\xF0\x9F\x98\x80!", "\xF0\x9F\x98\x80!", 0, 4, U'\U0001F600'},
        // Bytes that are no UTF-8 show as U+FFFD instead of ending the text.
        {"kit\xFF\xFE/ReadMe.txt", "kit\xEF\xBF\xBD\xEF\xBF\xBD/ReadMe.txt", std::string::npos, 0, 0},
        {"\xC8&\xC8\x99", "\xEF\xBF\xBD\xC8\x99", 3, 2, U'\u0219'},
        {"&\xC8", "\xEF\xBF\xBD", 0, 3, U'\uFFFD'},
        {"cut \xE2\x82", "cut \xEF\xBF\xBD", std::string::npos, 0, 0},
    };
    for (const Case& c : cases) {
        const MnemonicText m = plat::ParseMnemonic(c.text);
        EXPECT_EQ(m.shown, c.shown) << c.text;
        EXPECT_EQ(m.underlineAt, c.at) << c.text;
        EXPECT_EQ(m.mnemonic, c.mnemonic) << c.text;
        if (c.at != std::string::npos) {
            EXPECT_EQ(m.underlineLength, c.length) << c.text;
        }
    }
}

TEST(Mnemonic, EscapedTextShowsAsWrittenWithNothingUnderlined) {
    for (const char* text : {"Salt & pepper", "&&", "&Exit", "end&", "R&D \xC8\x98&\xC8\x99", ""}) {
        const MnemonicText m = plat::ParseMnemonic(plat::EscapeMnemonics(text));
        EXPECT_EQ(m.shown, text);
        EXPECT_EQ(m.underlineAt, std::string::npos) << text;
        EXPECT_EQ(m.mnemonic, 0u) << text;
    }
}

TEST(FoldCase, IsUnicodesSimpleLowerCaseMapping) {
    const std::pair<char32_t, char32_t> same[] = {
        {U'A', U'a'},           {U'Z', U'z'},           {U'\u00C0', U'\u00E0'},  // À à
        {U'\u00DE', U'\u00FE'}, {U'\u0102', U'\u0103'},  // Ă ă
        {U'\u0139', U'\u013A'},  // Ĺ ĺ: capital first there too, on odd code points
        {U'\u017D', U'\u017E'}, {U'\u0178', U'\u00FF'},  // Ž ž, Ÿ ÿ
        {U'\u0218', U'\u0219'}, {U'\u021A', U'\u021B'},  // Ș ș, Ț ț
        {U'\u0391', U'\u03B1'}, {U'\u0410', U'\u0430'}, {U'\u0401', U'\u0451'},  // Α α, А а, Ё ё
        // Beyond the scripts of the captions.
        {U'\u0531', U'\u0561'},  // Armenian
        {U'\u10A0', U'\u2D00'},  // Georgian
        {U'\u1E00', U'\u1E01'}, {U'\u1EF8', U'\u1EF9'},  // Vietnamese and other Latin Extended Additional
        {U'\u2160', U'\u2170'},  // Roman numeral one
        {U'\u24B6', U'\u24D0'},  // circled A
        {U'\uFF21', U'\uFF41'},  // fullwidth A
        {U'\U00010400', U'\U00010428'},  // Deseret, beyond the 16-bit range
    };
    for (const auto& [capital, small] : same) {
        EXPECT_EQ(plat::FoldCase(capital), small) << std::hex << unsigned(capital);
        EXPECT_EQ(plat::FoldCase(small), small) << std::hex << unsigned(small);
    }
    // Small letters without a capital, ligatures and signs stay themselves;
    // so do the capitals whose small letter has another capital, as in
    // Windows: the dotted I, the capital sharp s, the title-case Dz, the
    // Kelvin and Angstrom signs.
    for (char32_t ch : {U'1', U'&', U'\u00D7', U'\u00DF', U'\u0138', U'\u017F', U'\u20AC', U'\uFB00', U'\U0010FFFF',
                        U'\u0130', U'\u1E9E', U'\u01C5', U'\u212A', U'\u212B'})
        EXPECT_EQ(plat::FoldCase(ch), ch) << std::hex << unsigned(ch);
}

TEST(LowerCase, TurnsEveryCharacterAndKeepsWhatIsNotUtf8) {
    const std::pair<const char*, const char*> cases[] = {
        {"A\xC8\x98" "A", "a\xC8\x99" "a"},                  // AȘA
        {"\xC3\x8ENCEPUT", "\xC3\xAEnceput"},                  // ÎNCEPUT
        {"\xC3\x84\xC3\x96\xC3\x9C", "\xC3\xA4\xC3\xB6\xC3\xBC"},  // ÄÖÜ
        {"\xD4\xB1Z", "\xD5\xA1z"},                          // Armenian
        {"\xC8\xBA", "\xE2\xB1\xA5"},                         // Ⱥ to ⱥ: two bytes become three
        {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},              // Deseret, four bytes
        {"A\xFF" "B\xC8", "a\xFF" "b\xC8"},                   // stray bytes stay
        {"\xED\xA0\x80Z", "\xED\xA0\x80z"},                    // so does a lone surrogate
        {"", ""},
    };
    for (const auto& [text, lower] : cases) EXPECT_EQ(plat::LowerCase(text), lower) << text;
}

TEST(WrapText, BreaksAtSpacesThenInsideOverlongWords) {
    auto chars = [](const std::string& s) { return int(s.size()); };
    struct Case {
        std::string text;
        int width;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"Missing file: /media/cdrom/Velmora/Setup.exe", 100, {"Missing file: /media/cdrom/Velmora/Setup.exe"}},
        {"aaa bbb ccc", 7, {"aaa bbb", "ccc"}},
        {"aaa bbb ccc", 6, {"aaa", "bbb", "ccc"}},
        {"abcdefghij", 4, {"abcd", "efgh", "ij"}},
        {"Can not open this file: /a/very/long/path", 12,
         {"Can not open", "this file:", "/a/very/long", "/path"}},
        {"one\ntwo three", 20, {"one", "two three"}},
        {"one\r\ntwo", 20, {"one", "two"}},
        {"", 10, {""}},
    };
    for (const Case& c : cases) EXPECT_EQ(plat::WrapText(c.text, c.width, chars), c.lines) << c.text;
}

TEST(Utf8, EncodesEveryLengthAndKeepsALoneSurrogate) {
    const std::pair<char32_t, const char*> cases[] = {
        {U'i', "i"}, {0xE9, "\xC3\xA9"}, {0x219, "\xC8\x99"}, {0x5B89, "\xE5\xAE\x89"},
        {0xD800, "\xED\xA0\x80"}, {0x1F4C0, "\xF0\x9F\x93\x80"}, {0x10FFFF, "\xF4\x8F\xBF\xBF"}};
    for (const auto& [ch, bytes] : cases) {
        std::string utf8 = "<";
        plat::AppendUtf8(ch, utf8);
        EXPECT_EQ(utf8, std::string("<") + bytes) << std::hex << "U+" << unsigned(ch);
    }
}

// Each case decoded step by step, in UTF-8 proper and as Windows names
// are, and shown by ValidUtf8 with its replacements.
TEST(Utf8, EachMaximalSubpartOfMalformedTextIsOneReplacement) {
    using plat::Utf8Form;
    const auto decoded = [](const std::string& bytes, Utf8Form form) {
        std::u32string characters;
        for (std::size_t at = 0; at < bytes.size();) {
            const plat::Utf8Step step = plat::DecodeUtf8(bytes, at, form);
            EXPECT_EQ(step.wellFormed, step.character != 0xFFFD) << at;
            characters += step.character;
            at += step.length;
        }
        return characters;
    };
    for (const testsupport::Utf8Case& c : testsupport::Utf8Cases()) {
        EXPECT_EQ(decoded(c.bytes, Utf8Form::Proper), c.proper) << c.name;
        EXPECT_EQ(decoded(c.bytes, Utf8Form::Generalized), c.generalized.empty() ? c.proper : c.generalized)
            << c.name;
        std::string shown;
        for (char32_t ch : c.proper) plat::AppendUtf8(ch, shown);
        EXPECT_EQ(plat::ValidUtf8(c.bytes), shown) << c.name;
    }
}

TEST(WrapText, NeverSplitsAUtf8Character) {
    // Each character counts one, whatever its bytes.
    auto characters = [](const std::string& s) {
        int n = 0;
        for (unsigned char c : s) n += (c & 0xC0) != 0x80;
        return n;
    };
    const std::string word = "\xC8\x98\xC8\x99\xC8\x9A\xC8\x9B\xC8\x9C";  // five two-byte letters
    EXPECT_EQ(plat::WrapText(word, 2, characters),
              (std::vector<std::string>{"\xC8\x98\xC8\x99", "\xC8\x9A\xC8\x9B", "\xC8\x9C"}));
}

TEST(Latin1, ConvertsWhatLatin1HoldsAndRefusesTheRest) {
    struct Case {
        const char* utf8;
        bool fits;
        const char* latin1;
    };
    const Case cases[] = {
        {"Autorun", true, "Autorun"},
        {"Caf\xC3\xA9 \xC2\xA9", true, "Caf\xE9 \xA9"},
        {"\xC3\xBF", true, "\xFF"},
        {"\xC8\x98tart", false, ""},    // Ș is past Latin-1
        {"\xE2\x82\xAC", false, ""},    // so is the euro sign
        {"cut \xC3", false, ""},        // a lead byte with nothing after it
    };
    for (const Case& c : cases) {
        std::string out = "old";
        EXPECT_EQ(plat::ToLatin1(c.utf8, out), c.fits) << c.utf8;
        if (c.fits) {
            EXPECT_EQ(out, c.latin1) << c.utf8;
        }
    }
}

}  // namespace
