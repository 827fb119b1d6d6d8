// The operating system's services, as the running program sees them.
#pragma once

#include <string>

#include "Platform.h"

namespace vcl {

// The one platform of the process, installed by the application object.
plat::Platform& Sys();
void InstallPlatform(plat::Platform* platform);

// The folder part of a path: up to and including the last path delimiter,
// or empty if there is none.
std::string ExtractFilePath(const std::string& path);
std::string ExtractFileName(const std::string& path);
bool FileExists(const std::string& path);
// The path separator that joins a folder and a name on this system.
char PathDelim();

}  // namespace vcl
