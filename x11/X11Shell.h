// Files and programs: the parts of the platform that need no display.
#pragma once

#include "Platform.h"

#include <string>

namespace plat::x11 {

std::string ProgramPath();
bool FileExists(const std::string& path);
// Started programs are never waited for; call once so they leave no zombies.
void IgnoreChildExits();
// Results as ShellExecute gives them: above 32 is success.
int ShellOpen(const ShellOpenRequest& request);

// ShellExecute's error results that we produce.
enum : int {
    kOutOfResources = 0,
    kFileNotFound = 2,
    kPathNotFound = 3,
    kAccessDenied = 5,
    kOutOfMemory = 8,
    kNoAssociation = 31,
    kStarted = 42,
};

}  // namespace plat::x11
