/*
 * Routes path and file questions to the one installed platform, which InstallPlatform must set
 * before anything here calls Sys.
 */
#include "System.h"

namespace vcl {

namespace {
plat::Platform* installedPlatform = nullptr;

// Returns 0 without a delimiter, so the folder is empty and the name is the whole path; with '/'
// as delimiter, "a/bc" gives 2.
std::size_t AfterLastDelimiter(const std::string& path) {
    std::size_t cut = path.find_last_of(Sys().PathDelimiters());
    return cut == std::string::npos ? 0 : cut + 1;
}
}  // namespace

plat::Platform& Sys() { return *installedPlatform; }

void InstallPlatform(plat::Platform* platform) { installedPlatform = platform; }

std::string ExtractFilePath(const std::string& path) { return path.substr(0, AfterLastDelimiter(path)); }

std::string ExtractFileName(const std::string& path) { return path.substr(AfterLastDelimiter(path)); }

bool FileExists(const std::string& path) { return Sys().FileExists(path); }

char PathDelim() { return Sys().PathDelimiters()[0]; }

}  // namespace vcl
