// The medium as a customer gets it: images made by scripts/make-medium, and
// each mounted read-only with the permission bits a desktop's automounter
// (udisks2, with its default options) gives on that file system.
#pragma once

#include "Support.h"

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace medium {

using namespace e2e;

enum class FileSystem { Iso9660, Fat32, ExFat };
constexpr FileSystem kFileSystems[] = {FileSystem::Iso9660, FileSystem::Fat32, FileSystem::ExFat};
const char* NameOf(FileSystem fileSystem);
inline void PrintTo(FileSystem fileSystem, std::ostream* out) { *out << NameOf(fileSystem); }

// What the payload's Velmora/Setup.exe is on a medium.
enum class Payload {
    Native,   // the Linux stand-in, which writes a record
    Windows,  // a real installer built by NSIS from Installer.nsi, which writes the same record under Wine
};

// The image of `payload` on `fileSystem`, made once per test program, and
// the medium's tree it was made from.
fs::path ImageOf(Payload payload, FileSystem fileSystem);
fs::path TreeOf(Payload payload);

// Runs scripts/make-medium with these arguments before the payload and the
// output folder; true if it succeeded.
bool MakeMedium(const std::vector<std::string>& options, const fs::path& payload, const fs::path& output);
void WritePayload(Payload payload, const fs::path& folder);

// How a run of a tool ended and what it wrote.
struct Ran {
    int exit = -1;  // -1: it did not start or did not end in time
    std::string out, err;
};
// Runs scripts/make-medium with `arguments` as they stand (the launchers are
// not added), with `changes` to the environment, in `folder` if one is named.
Ran RunMakeMedium(const std::vector<std::string>& arguments, const EnvironmentChanges& changes = {},
                  const fs::path& folder = {});
// The same with the launchers of this build named first.
Ran RunMakeMediumWithLaunchers(const std::vector<std::string>& arguments, const EnvironmentChanges& changes = {});
// Runs any tool the same way.
Ran RunTool(const std::vector<std::string>& argv, const EnvironmentChanges& changes = {},
            const fs::path& folder = {}, Clock::duration timeout = 120s);

// The attributes of the entries in an exFAT image's root folder, by name, as
// Windows reads them from the directory entries (0x02: hidden); no Debian tool
// shows them.
std::map<std::string, unsigned> ExFatRootAttributes(const fs::path& image);

// ASCII letters in lower case, as Windows compares names and keys.
std::string Lowered(std::string text);

// What a tool writes on its standard output, or nothing if it failed; tools
// run in a UTF-8 locale, so that they print labels as they are.
std::optional<std::string> OutputOf(const std::vector<std::string>& argv);

// An image mounted under AUTORUN_MEDIUM_MOUNTS in this process's private
// mount namespace, as the desktop would show it; unmounted at the end.
//
// Under udisks2's defaults (https://storaged.org/udisks/docs/mount_options.html;
// udisksd runs with umask 022):
// - iso9660: mode=0400,dmode=0500, which Rock Ridge bits override (kernel
//   isofs: "unless Rock Ridge extensions set the permissions otherwise").
//   fuseiso shows the Rock Ridge bits as they are, but answers every access
//   check with yes, so bindfs lays the kernel's checking of those bits over it.
// - vfat: showexec (execute bits only for .exe, .com and .bat), fmask and
//   dmask from the umask: files 0644, those 0755, folders 0755. fusefat shows
//   every entry 0700, so bindfs presents the others' bits over it.
// - exfat: fmask and dmask from the umask, 0755 for all. exfat-fuse takes
//   the same masks.
class MountedImage {
public:
    // `withoutInstaller`: Velmora/ shows empty, as on a copy that lost its
    // installer (make-medium makes no medium without one).
    MountedImage(FileSystem fileSystem, const fs::path& image, bool withoutInstaller = false);
    ~MountedImage();
    MountedImage(const MountedImage&) = delete;
    MountedImage& operator=(const MountedImage&) = delete;

    // Empty if mounting failed; `error` then says why.
    const fs::path& root() const { return root_; }
    const std::string& error() const { return error_; }

private:
    bool Mount(const std::vector<std::string>& argv, const fs::path& point, const EnvironmentChanges& env = {});
    bool BindExecutables(const fs::path& plain, const fs::path& executable);
    fs::path NewPoint(const char* name);

    fs::path root_, folder_;
    std::vector<fs::path> mounts_;  // in the order made
    std::string error_;
};

}  // namespace medium
