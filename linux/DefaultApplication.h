// Opening a document with the application the desktop registers for its type.
#pragma once

#include <string>

namespace plat::linux_desktop {

// True once the application was started with `path`, working in `folder`
// (unless its desktop entry names a folder of its own; "" keeps ours); false
// when none is registered, it could not be started, or GIO is not installed.
bool OpenWithDefaultApplication(const std::string& path, const std::string& folder);

}  // namespace plat::linux_desktop
