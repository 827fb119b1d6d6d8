// UTF-8 inside the program, UTF-16 at the Windows API: the layer converts
// here and nowhere else.
#pragma once

#include <string>
#include <string_view>

namespace win32 {

// Windows names need not be valid UTF-16: a lone surrogate is a legal
// character of a file name. Both directions therefore carry lone surrogates
// as three-byte sequences of their own (generalized UTF-8), so that a path
// read from Windows goes back to it unchanged. What is no UTF-8 at all
// becomes U+FFFD, one for each maximal subpart (plat::DecodeUtf8).
void WidenInto(std::string_view utf8, std::wstring& utf16);
std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

// UTF-16's surrogate pairs.
constexpr bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
// The character a high and a low surrogate stand for together.
constexpr char32_t FromSurrogates(char32_t high, char32_t low) {
    return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

}  // namespace win32
