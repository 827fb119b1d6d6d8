// The layer's one conversion between the program's UTF-8 and Windows' UTF-16.
#include <gtest/gtest.h>

#include <string>

#include "Unicode.h"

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

class BrokenUtf8Test : public ::testing::TestWithParam<Pair> {};

// Each broken sequence becomes one U+FFFD and the text goes on after it.
TEST_P(BrokenUtf8Test, BecomesReplacementCharacters) { EXPECT_EQ(win32::Widen(GetParam().utf8), GetParam().utf16); }

INSTANTIATE_TEST_SUITE_P(
    Texts, BrokenUtf8Test,
    ::testing::Values(Pair{"Latin1Byte", "caf\xE9", L"caf\uFFFD"},
                      Pair{"StrayContinuation", "a\x80" "b", L"a\uFFFD" L"b"},
                      Pair{"CutShort", "a\xE5\xAE", L"a\uFFFD"},
                      Pair{"Overlong", "\xC0\xAF", L"\uFFFD"},
                      Pair{"BeyondUnicode", "\xF4\x90\x80\x80", L"\uFFFD"},
                      Pair{"InvalidLead", "\xFF" "a", L"\uFFFD" L"a"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
