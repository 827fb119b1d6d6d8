// Files and programs: the parts of the platform that need no display.
#pragma once

#include "Platform.h"

#include <string>

namespace plat::linux_desktop {

std::string ProgramPath();
bool FileExists(const std::string& path);
// Results as ShellExecute gives them: above 32 is success.
int ShellOpen(const ShellOpenRequest& request);

}  // namespace plat::linux_desktop
