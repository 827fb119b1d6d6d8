/*
 * Makes folders unwritable for as long as a guard object lives. A process-wide flag, set by
 * UsePrivateMounts, chooses the way: a read-only bind mount of the folder onto itself or, without
 * the flag or when mounting fails, write permission taken from the folder and its subfolders, with
 * the old permissions kept for the destructor. UsePrivateMounts therefore has to run before the
 * first guard is built.
 */
#include "Mounts.h"

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace rel {

namespace {

bool privateMounts = false;

}  // namespace

void UsePrivateMounts() {
    if (geteuid() != 0 || unshare(CLONE_NEWNS) != 0) return;
    // Otherwise our mounts would show, and stay, in the namespace we came from.
    privateMounts = mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

bool PrivateMounts() { return privateMounts; }

ReadOnlyFolder::ReadOnlyFolder(const fs::path& folder) : folder_(folder) {
    if (privateMounts && mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0) {
        mounted_ = true;
        // The first bind ignores MS_RDONLY, so read-only takes this second call.
        effective_ = mount(nullptr, folder.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
        if (effective_) return;
    }
    std::error_code error;
    const auto protect = [&](const fs::path& p) {
        const fs::perms now = fs::status(p, error).permissions();
        restore_.emplace_back(p, now);
        fs::permissions(p, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove, error);
    };
    protect(folder);
    for (auto it = fs::recursive_directory_iterator(folder, error); it != fs::recursive_directory_iterator();
         it.increment(error)) {
        if (it->is_directory(error) && !it->is_symlink(error)) protect(it->path());
    }
    // Root writes whatever the permissions say.
    effective_ = geteuid() != 0;
}

ReadOnlyFolder::~ReadOnlyFolder() {
    // Detaching works even while something still uses the mount.
    if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
    std::error_code ignored;
    for (const auto& [path, perms] : restore_) fs::permissions(path, perms, ignored);
}

}  // namespace rel
