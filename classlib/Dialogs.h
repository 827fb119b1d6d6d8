#pragma once

#include <string>

namespace vcl {

// A modal message box with the text and an OK button, titled with the
// application's title.
void ShowMessage(const std::string& text);

}  // namespace vcl
