// Our own modal message box: a caption, the text and one OK button.
#pragma once

#include "Platform.h"

#include <string>
#include <vector>

namespace plat::x11 {

class Connection;
class FontCache;
class X11Window;

// Returns when the box is dismissed; until then `owner` repaints but gets no input.
void RunMessageBox(Connection& connection, const SystemColors& colors, FontCache& fonts,
                   const std::vector<unsigned long>& icon, const X11Window* owner, const std::string& caption,
                   const std::string& text);

}  // namespace plat::x11
