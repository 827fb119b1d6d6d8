/*
 * Converts text character by character, splitting and joining surrogate pairs here and leaving the
 * UTF-8 bytes to plat::DecodeUtf8 and plat::AppendUtf8.
 */
#include "Unicode.h"

#include "Text.h"

namespace win32 {

void WidenInto(std::string_view utf8, std::wstring& utf16) {
    utf16.clear();
    for (std::size_t at = 0; at < utf8.size();) {
        const plat::Utf8Step step = plat::DecodeUtf8(utf8, at, plat::Utf8Form::Generalized);
        at += step.length;
        const char32_t value = step.character;
        if (value < 0x10000) {
            utf16 += wchar_t(value);
        } else {
            // U+1F600 less 0x10000 is 0xF600: its upper bits, 0x3D, give 0xD83D, and its low ten,
            // 0x200, give 0xDE00.
            utf16 += wchar_t(0xD800 + ((value - 0x10000) >> 10));
            utf16 += wchar_t(0xDC00 + ((value - 0x10000) & 0x3FF));
        }
    }
}

std::wstring Widen(std::string_view utf8) {
    std::wstring utf16;
    WidenInto(utf8, utf16);
    return utf16;
}

std::string Narrow(std::wstring_view utf16) {
    std::string utf8;
    utf8.reserve(utf16.size());
    for (std::size_t at = 0; at < utf16.size(); ++at) {
        const char32_t unit = utf16[at];
        // The bound check comes first, so a high surrogate ending the text counts as lone.
        if (IsHighSurrogate(unit) && at + 1 < utf16.size() && IsLowSurrogate(utf16[at + 1])) {
            plat::AppendUtf8(FromSurrogates(unit, utf16[++at]), utf8);
        } else {
            plat::AppendUtf8(unit, utf8);  // a lone surrogate keeps its own three bytes
        }
    }
    return utf8;
}

}  // namespace win32
