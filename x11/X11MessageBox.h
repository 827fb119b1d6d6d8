// Our own modal message box: a caption, the text and one OK button.
#pragma once

#include "Platform.h"

#include <functional>
#include <string>
#include <vector>

namespace plat::x11 {

class Connection;
class FontCache;
class X11Window;

// Breaks `text` into lines at most `maxWidth` wide: at spaces where it can,
// inside a word too long for a line of its own, and always at "\n".
std::vector<std::string> WrapText(const std::string& text, int maxWidth,
                                  const std::function<int(const std::string&)>& widthOf);

// Returns when the box is dismissed; until then `owner` repaints but gets no input.
void RunMessageBox(Connection& connection, FontCache& fonts, const std::vector<unsigned long>& icon,
                   const X11Window* owner, const std::string& caption, const std::string& text);

}  // namespace plat::x11
