#include "Unicode.h"

#include "Text.h"

namespace win32 {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The code point starting at `at`, which moves past it.
char32_t DecodeOne(std::string_view utf8, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(utf8[at++]);
    if (lead < 0x80) return lead;
    int length = 0;
    char32_t value = 0, least = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, least = 0x10000;
    } else {
        return kReplacement;
    }
    for (int i = 1; i < length; ++i) {
        if (at >= utf8.size() || !IsContinuation(static_cast<unsigned char>(utf8[at]))) return kReplacement;
        value = (value << 6) | (static_cast<unsigned char>(utf8[at++]) & 0x3F);
    }
    // Overlong forms and values beyond Unicode would name another string.
    return value < least || value > 0x10FFFF ? kReplacement : value;
}

bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

void WidenInto(std::string_view utf8, std::wstring& utf16) {
    utf16.clear();
    for (std::size_t at = 0; at < utf8.size();) {
        const char32_t value = DecodeOne(utf8, at);
        if (value < 0x10000) {
            utf16 += wchar_t(value);
        } else {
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
        if (IsHighSurrogate(unit) && at + 1 < utf16.size() && IsLowSurrogate(utf16[at + 1])) {
            plat::AppendUtf8(0x10000 + ((unit - 0xD800) << 10) + (char32_t(utf16[++at]) - 0xDC00), utf8);
        } else {
            plat::AppendUtf8(unit, utf8);  // a lone surrogate keeps its own three bytes
        }
    }
    return utf8;
}

}  // namespace win32
