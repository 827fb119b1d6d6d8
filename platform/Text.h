// Text as the platform layers and the class library both need it: UTF-8
// checks, the "&" mnemonic of a caption, lower case, line wrapping and
// Latin-1. Nothing
// here needs a display.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// Which three-byte sequences count as characters: in UTF-8 proper no
// surrogate (U+D800 to U+DFFF) does; Windows names may hold a lone one,
// which the Win32 layer carries as its three bytes (see win32/Unicode.h).
enum class Utf8Form { Proper, Generalized };

// One step through UTF-8 text: the character that starts at byte `at` and
// its bytes; or, where no well-formed one starts there, U+FFFD for the
// maximal subpart there (the longest run that starts a well-formed
// sequence, at least one byte), as Unicode recommends: "\xE0\x80\x80" is
// three replacements, "\xE5\xAE" cut short one.
struct Utf8Step {
    char32_t character;
    std::size_t length;
    bool wellFormed;
};
Utf8Step DecodeUtf8(std::string_view text, std::size_t at, Utf8Form form = Utf8Form::Proper);

// The bytes of the UTF-8 character that starts at `at`; 1 for a byte that
// starts no well-formed character.
std::size_t Utf8CharLength(const std::string& text, std::size_t at);
// `text` with each maximal subpart of what is no well-formed UTF-8 (see
// DecodeUtf8) shown as one U+FFFD, and the rest as it is: text renderers
// stop at the first byte that is not UTF-8, and a folder's name may hold
// any bytes.
std::string ValidUtf8(const std::string& text);
// Appends `ch` to `utf8` in UTF-8. Any value up to U+10FFFF is encoded as it
// is, a lone surrogate too: Windows file names may hold one, and it must come
// back unchanged.
void AppendUtf8(char32_t ch, std::string& utf8);

// A caption as it is shown: "&x" marks x as the mnemonic, "&&" is a literal
// "&", a trailing "&" shows nothing. The shown text is well-formed UTF-8.
struct MnemonicText {
    std::string shown;
    std::size_t underlineAt = std::string::npos;  // byte offset in `shown`
    std::size_t underlineLength = 0;              // bytes of that character
    char32_t mnemonic = 0;                        // the underlined character, 0 for none
};
MnemonicText ParseMnemonic(const std::string& text);
// `text` with every "&" doubled, so that it shows as written.
std::string EscapeMnemonics(const std::string& text);

// The lower-case form of `ch` by Unicode's simple case mapping, one
// character for one, as Windows' CharLowerW gives it: only where the small
// letter's capital is `ch` itself (the Kelvin sign and the dotted capital I
// stay). A character without one is its own.
char32_t FoldCase(char32_t ch);
// `text` with every well-formed UTF-8 character in its lower-case form; any
// other byte stays as it is.
std::string LowerCase(const std::string& text);

// Breaks `text` into lines at most `maxWidth` wide: at spaces where it can,
// inside a word too long for a line of its own (never inside a UTF-8
// character), and always at "\n".
std::vector<std::string> WrapText(const std::string& text, int maxWidth,
                                  const std::function<int(const std::string&)>& widthOf);

// Latin-1 bytes for UTF-8 `text`, if every character has one.
bool ToLatin1(const std::string& text, std::string& out);

}  // namespace plat
