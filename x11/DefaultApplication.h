// Opening a document with the application the desktop registers for its type.
#pragma once

#include <string>

namespace plat::x11 {

// True once the application was started with `path`; false when none is
// registered, it could not be started, or GIO is not installed.
bool OpenWithDefaultApplication(const std::string& path);

}  // namespace plat::x11
