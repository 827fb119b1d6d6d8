// Text that is no well-formed UTF-8, and what each kind becomes: one U+FFFD
// for each maximal subpart (the longest run that starts a well-formed
// sequence, at least one byte), as Unicode recommends; with the edges of
// the well-formed ranges beside them. For the decoder's own tests and the
// Win32 layer's conversion to UTF-16 alike.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

struct Utf8Case {
    const char* name;
    std::string bytes;
    // The characters it decodes to in UTF-8 proper.
    std::u32string proper;
    // Where Windows names differ, which keep lone surrogates: the
    // characters then, U+D800 to U+DFFF among them. Empty: as `proper`.
    std::u32string generalized = {};
};

inline const std::vector<Utf8Case>& Utf8Cases() {
    constexpr char32_t R = 0xFFFD;
    static const std::vector<Utf8Case> cases = {
        // The edges of what is well-formed.
        {"SmallestOfTwoBytes", "\xC2\x80", U"\x80"},
        {"SmallestOfThreeBytes", "\xE0\xA0\x80", U"\x800"},
        {"LastBeforeTheSurrogates", "\xED\x9F\xBF", U"\xD7FF"},
        {"FirstAfterTheSurrogates", "\xEE\x80\x80", U"\xE000"},
        {"SmallestOfFourBytes", "\xF0\x90\x80\x80", U"\x10000"},
        {"LastCodePoint", "\xF4\x8F\xBF\xBF", U"\x10FFFF"},
        // Overlong forms: the lead byte, then each continuation byte, alone.
        {"OverlongSlashInTwo", "\xC0\xAF", {R, R}},
        {"OverlongInTwo", "\xC1\xBF", {R, R}},
        {"OverlongNulInThree", "\xE0\x80\x80", {R, R, R}},
        {"OverlongInThree", "\xE0\x9F\xBF", {R, R, R}},
        {"OverlongNulInFour", "\xF0\x80\x80\x80", {R, R, R, R}},
        {"OverlongInFour", "\xF0\x8F\xBF\xBF", {R, R, R, R}},
        // Surrogates in UTF-8: never in UTF-8 proper; a Windows name's lone
        // surrogate, and each half of a pair written apart, kept one by one.
        {"HighSurrogate", "\xED\xA0\x80", {R, R, R}, U"\xD800"},
        {"LowSurrogate", "\xED\xBF\xBF", {R, R, R}, U"\xDFFF"},
        {"PairWrittenApart", "\xED\xA0\xBD\xED\xB3\x80", {R, R, R, R, R, R}, U"\xD83D\xDCC0"},
        // Past U+10FFFF, and the old five- and six-byte forms.
        {"PastTheLastCodePoint", "\xF4\x90\x80\x80", {R, R, R, R}},
        {"LeadPastTheLast", "\xF5\x80\x80\x80", {R, R, R, R}},
        {"LargestFourBytes", "\xF7\xBF\xBF\xBF", {R, R, R, R}},
        {"FiveBytes", "\xF8\x88\x80\x80\x80", {R, R, R, R, R}},
        {"SixBytes", "\xFC\x84\x80\x80\x80\x80", {R, R, R, R, R, R}},
        // Cut short: what was there of the sequence is one replacement, and
        // what follows is read afresh.
        {"TwoOfThreeAtTheEnd", "a\xE5\xAE", {U'a', R}},
        {"TwoOfThreeThenAscii", "\xE5\xAE" "b", {R, U'b'}},
        {"ThreeOfFourAtTheEnd", "\xF0\x9F\x93", {R}},
        {"TwoOfFourThenAscii", "\xF0\x9F" "b", {R, U'b'}},
        {"LeadAtTheEnd", "\xC3", {R}},
        {"LeadThenAscii", "\xC3(", {R, U'('}},
        {"Latin1Letter", "caf\xE9 b", {U'c', U'a', U'f', R, U' ', U'b'}},
        {"CutShortThenWellFormed", "\xE5\xC8\x99", {R, U'\x219'}},
        // Continuation bytes with no lead, and bytes UTF-8 never holds.
        {"StrayContinuation", "a\x80" "b", {U'a', R, U'b'}},
        {"StrayContinuations", "\x80\xBF\x80", {R, R, R}},
        {"NeverInUtf8", "\xFE\xFF", {R, R}},
    };
    return cases;
}

}  // namespace testsupport
