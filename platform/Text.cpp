/*
 * Walks UTF-8 text one DecodeUtf8 step at a time to repair, lower-case, wrap or convert it. Each
 * step covers at least one byte, even on malformed input, so loops that advance by its length end.
 * ParseMnemonic repairs its text first, and WrapText measures through the caller's widthOf, so
 * nothing here depends on a font.
 */
#include "Text.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace plat {

// `at` must be less than text.size(), because the lead byte is read without a check.
Utf8Step DecodeUtf8(std::string_view text, std::size_t at, Utf8Form form) {
    constexpr char32_t kReplacement = 0xFFFD;
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return {lead, 1, true};
    // Unicode's table of well-formed sequences: the lead byte gives the
    // length, and the second byte's range keeps out overlong forms (after
    // E0 and F0), surrogates (after ED) and values past U+10FFFF (after F4).
    std::size_t length = 0;
    char32_t character = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, character = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, character = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED && form == Utf8Form::Proper) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, character = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return {kReplacement, 1, false};  // a continuation byte, or one that starts nothing
    }
    // Every byte after the second is any continuation byte.
    for (std::size_t k = 1; k < length; ++k, low = 0x80, high = 0xBF) {
        // The size test must come first, as byte(k) would read past the end. On failure k counts
        // the bytes accepted so far: F0 9F 98 followed by "A" gives length 3, and "A" is decoded
        // by the next step.
        if (at + k == text.size() || byte(k) < low || byte(k) > high) return {kReplacement, k, false};
        // Each continuation byte adds six bits: E2 82 AC starts with 2, becomes 0x82, then 0x20AC.
        character = (character << 6) | (byte(k) & 0x3F);
    }
    return {character, length, true};
}

std::size_t Utf8CharLength(const std::string& text, std::size_t at) {
    const Utf8Step step = DecodeUtf8(text, at);
    // A malformed run can be up to three bytes long, but here it counts as 1, so a caller passes
    // it byte by byte.
    return step.wellFormed ? step.length : 1;
}

void AppendUtf8(char32_t ch, std::string& utf8) {
    if (ch < 0x80) {
        utf8 += char(ch);
    } else if (ch < 0x800) {
        // U+00E9 gives C3 A9: 0xE9 >> 6 is 3, and its low six bits are 0x29.
        utf8 += char(0xC0 | (ch >> 6));
        utf8 += char(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        utf8 += char(0xE0 | (ch >> 12));
        utf8 += char(0x80 | ((ch >> 6) & 0x3F));
        utf8 += char(0x80 | (ch & 0x3F));
    } else {
        utf8 += char(0xF0 | (ch >> 18));
        utf8 += char(0x80 | ((ch >> 12) & 0x3F));
        utf8 += char(0x80 | ((ch >> 6) & 0x3F));
        utf8 += char(0x80 | (ch & 0x3F));
    }
}

std::string ValidUtf8(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Step step = DecodeUtf8(text, i);
        if (step.wellFormed)
            out.append(text, i, step.length);
        else
            out += "\xEF\xBF\xBD";
        i += step.length;
    }
    return out;
}

MnemonicText ParseMnemonic(const std::string& raw) {
    // Repairing first makes underlineAt and underlineLength match the bytes really shown.
    const std::string text = ValidUtf8(raw);
    MnemonicText out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out.shown += text[i];
            continue;
        }
        if (++i == text.size()) break;  // a trailing "&" shows nothing
        // Only the first marked character becomes the mnemonic; later single "&"s are still
        // dropped. "Sa&ve" shows "Save" with underlineAt 2 and mnemonic "v".
        if (text[i] != '&' && out.underlineAt == std::string::npos) {
            const Utf8Step step = DecodeUtf8(text, i);
            out.underlineAt = out.shown.size();
            out.underlineLength = step.length;
            out.mnemonic = step.character;
        }
        // Adds just one byte, which for "&&" is the second "&". The remaining bytes of a longer
        // character are copied by the next turns of the loop.
        out.shown += text[i];
    }
    return out;
}

std::string EscapeMnemonics(const std::string& text) {
    std::string out;
    // Going byte by byte is enough, since every byte of a multi-byte UTF-8 character is 0x80 or
    // above and cannot equal "&".
    for (char c : text) {
        out += c;
        if (c == '&') out += '&';
    }
    return out;
}

char32_t FoldCase(char32_t ch) {
    struct Run {
        char32_t first, last;
        std::int32_t delta;
        char32_t step;
    };
    static constexpr Run kRuns[] = {
#include "LowerCase.inc"
    };
    // Finds the first run that ends at or after ch, so the runs must be in ascending order and
    // must not overlap. With a step of 2, only every second character from `first` is mapped;
    // those between are returned unchanged.
    const Run* run = std::lower_bound(std::begin(kRuns), std::end(kRuns), ch,
                                      [](const Run& r, char32_t c) { return r.last < c; });
    if (run == std::end(kRuns) || ch < run->first || (ch - run->first) % run->step) return ch;
    return char32_t(std::int32_t(ch) + run->delta);
}

std::string LowerCase(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Step step = DecodeUtf8(text, i);
        // What stays, stray bytes too, keeps its own bytes.
        if (step.wellFormed && FoldCase(step.character) != step.character)
            AppendUtf8(FoldCase(step.character), out);
        else
            out.append(text, i, step.length);
        i += step.length;
    }
    return out;
}

std::vector<std::string> WrapText(const std::string& text, int maxWidth,
                                  const std::function<int(const std::string&)>& widthOf) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // With "<=", empty text still gives one empty line, and so does the end of a text after its
    // last "\n".
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string paragraph = text.substr(start, end - start);
        if (!paragraph.empty() && paragraph.back() == '\r') paragraph.pop_back();

        std::string line;
        std::size_t i = 0;
        while (i < paragraph.size()) {
            std::size_t wordEnd = paragraph.find(' ', i);
            if (wordEnd == std::string::npos) wordEnd = paragraph.size();
            const std::string word = paragraph.substr(i, wordEnd - i);
            const std::string joined = line.empty() ? word : line + " " + word;
            // Lines are filled greedily. With one unit per character and maxWidth 4, "ab cdefg h"
            // becomes "ab", "cdef" and "g h": the rest of a split word stays in `line`, and the
            // next word may join it.
            if (widthOf(joined) <= maxWidth) {
                line = joined;
            } else {
                if (!line.empty()) lines.push_back(line);
                line.clear();
                // A word wider than a line goes out in pieces that fit.
                for (std::size_t at = 0; at < word.size();) {
                    const std::size_t n = Utf8CharLength(word, at);
                    // The empty test lets a character wider than maxWidth have a line to itself,
                    // without pushing an empty line before it.
                    if (!line.empty() && widthOf(line + word.substr(at, n)) > maxWidth) {
                        lines.push_back(line);
                        line.clear();
                    }
                    line += word.substr(at, n);
                    at += n;
                }
            }
            i = wordEnd + 1;
        }
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// `out` must not be the same string as `text`, since it is cleared first. On failure it keeps the
// characters converted so far.
bool ToLatin1(const std::string& text, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Step step = DecodeUtf8(text, i);
        if (!step.wellFormed || step.character > 0xFF) return false;
        out += char(step.character);
        i += step.length;
    }
    return true;
}

}  // namespace plat
