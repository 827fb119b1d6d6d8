// Read-only folders for the tests: a read-only bind mount in a mount
// namespace of the test process's own, where that is allowed (as root),
// else the folders' write permission taken away for the while.
#pragma once

#include <filesystem>
#include <vector>

namespace rel {

namespace fs = std::filesystem;

// Gives this process a mount namespace of its own when it may; call it from
// main, before any thread starts.
void UsePrivateMounts();
bool PrivateMounts();

class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const fs::path& folder);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    // True when the folder really cannot be written: mounted read-only, or
    // protected by permissions that bind this process.
    bool effective() const { return effective_; }

private:
    fs::path folder_;
    bool mounted_ = false, effective_ = false;
    std::vector<std::pair<fs::path, fs::perms>> restore_;
};

}  // namespace rel
