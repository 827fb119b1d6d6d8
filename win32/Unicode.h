// UTF-8 inside the program, UTF-16 at the Windows API: the layer converts
// here and nowhere else.
#pragma once

#include <string>
#include <string_view>

namespace win32 {

// Windows names need not be valid UTF-16: a lone surrogate is a legal
// character of a file name. Both directions therefore carry lone surrogates
// as three-byte sequences of their own (generalized UTF-8), so that a path
// read from Windows goes back to it unchanged. Bytes that are no UTF-8 at
// all become U+FFFD.
void WidenInto(std::string_view utf8, std::wstring& utf16);
std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

}  // namespace win32
