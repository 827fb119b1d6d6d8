// The layer's one conversion between the program's UTF-8 and Windows' UTF-16.
#include <gtest/gtest.h>

#include <string>

#include "Unicode.h"
#include "Utf8Cases.h"

namespace {

struct Pair {
    const char* name;
    std::string utf8;
    std::wstring utf16;
};
void PrintTo(const Pair& p, std::ostream* out) { *out << p.name; }

class BothWaysTest : public ::testing::TestWithParam<Pair> {};

TEST_P(BothWaysTest, ConvertsExactly) {
    EXPECT_EQ(win32::Widen(GetParam().utf8), GetParam().utf16);
    EXPECT_EQ(win32::Narrow(GetParam().utf16), GetParam().utf8);
}

// Lone surrogates are legal in Windows file names and come back unchanged.
INSTANTIATE_TEST_SUITE_P(
    Texts, BothWaysTest,
    ::testing::Values(Pair{"Empty", "", L""}, Pair{"Ascii", "Z:\\Kit\\Setup.exe", L"Z:\\Kit\\Setup.exe"},
                      Pair{"TwoBytes", "\xC4\x83\xC8\x98", L"\u0103\u0218"},
                      Pair{"ThreeBytes", "\xE5\xAE\x89\xE8\xA3\x85", L"\u5B89\u88C5"},
                      Pair{"FourBytes", "\xF0\x9F\x93\x80", L"\xD83D\xDCC0"},
                      Pair{"LastCodePoint", "\xF4\x8F\xBF\xBF", L"\xDBFF\xDFFF"},
                      Pair{"EmbeddedNul", std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
                      Pair{"LoneHighSurrogate", "a\xED\xA0\xBD" "b", L"a\xD83D" L"b"},
                      Pair{"LoneLowSurrogateAtTheEnd", "a\xED\xB3\x80", L"a\xDCC0"}),
    [](const auto& info) { return std::string(info.param.name); });

// What is no UTF-8 becomes U+FFFD, one for each maximal subpart; a lone
// surrogate's three bytes stay one unit (testsupport::Utf8Cases).
TEST(BrokenUtf8Test, BecomesReplacementCharacters) {
    for (const testsupport::Utf8Case& c : testsupport::Utf8Cases()) {
        std::wstring expected;
        for (char32_t ch : c.generalized.empty() ? c.proper : c.generalized) {
            if (ch < 0x10000) {
                expected += wchar_t(ch);
            } else {
                expected += wchar_t(0xD800 + ((ch - 0x10000) >> 10));
                expected += wchar_t(0xDC00 + ((ch - 0x10000) & 0x3FF));
            }
        }
        EXPECT_EQ(win32::Widen(c.bytes), expected) << c.name;
    }
}

}  // namespace
