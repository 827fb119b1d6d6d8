// The system shell: starting programs and opening documents.
#pragma once

#include <string>

namespace plat { class Window; }

namespace vcl {

enum : int { SW_SHOWNORMAL = 1 };

// Starts `file` (a program) or opens it with the application registered
// for its type; never waits for it. Results above 32 mean success.
int ShellExecute(const plat::Window* owner, const std::string& verb, const std::string& file,
                 const std::string& parameters, const std::string& directory, int showMode);

}  // namespace vcl
