// Processes, folders and records of the end-to-end tests: everything apart
// from the display.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace e2e {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Polls `done` until it holds or `timeout` passes; true if it held.
template <class Predicate>
bool Eventually(Predicate done, Clock::duration timeout = 5s) {
    const auto end = Clock::now() + timeout;
    for (;;) {
        if (done()) return true;
        if (Clock::now() >= end) return false;
        std::this_thread::sleep_for(20ms);
    }
}

// A fresh folder under the system's temporary folder, removed with everything
// in it at the end.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// The environment of this process with some variables set (a value) or
// removed (no value).
using EnvironmentChanges = std::map<std::string, std::optional<std::string>>;
std::vector<std::string> Environment(const EnvironmentChanges& changes);

// A started child process; killed and reaped at the end if it still runs.
class Process {
public:
    Process() = default;
    // Started from an argument vector, never through a shell; stderr goes to
    // `stderrFile` and stdout to `stdoutFile` when they are named, and it
    // works in `folder` when one is.
    static Process Start(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                         const fs::path& stderrFile = {}, const fs::path& folder = {},
                         const fs::path& stdoutFile = {});
    ~Process();
    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // The exit code (128 + signal when killed), or nothing if it still runs
    // after `timeout`.
    std::optional<int> Wait(Clock::duration timeout);

private:
    void Finish();
    pid_t pid_ = -1;
    std::optional<int> exitCode_;
};

// Runs a tool (xdotool) to its end; its exit code, or nothing if it hung.
std::optional<int> RunToEnd(const std::vector<std::string>& argv);

// How a stand-in was started, as the recorder wrote it down.
struct Record {
    std::string program;  // the file name it was started as
    std::string folder;   // its working folder
    pid_t pid = 0, parent = 0, session = 0;
    std::vector<std::string> argv;
    std::vector<std::string> environment;  // "NAME=value" entries
};

// The finished records in `folder`, in no particular order.
std::vector<Record> ReadRecords(const fs::path& folder);

// What /proc/<pid>/stat tells of a process, or nothing once it is gone.
struct ProcessState {
    char state = '?';
    pid_t parent = 0;
    long long cpuTicks = 0;  // user and system time together
};
std::optional<ProcessState> StateOf(pid_t pid);
// The processes whose parent is `parent`, and those of them that are zombies.
std::vector<pid_t> ChildrenOf(pid_t parent);
std::vector<pid_t> ZombieChildren(pid_t parent);
// The NUL-terminated fields of a record file, as the recorder writes them.
std::vector<std::string> ReadFields(const fs::path& file);

// Decoded JPEG pixels, three bytes a pixel.
struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
};
std::optional<Picture> LoadJpeg(const fs::path& file);

void WriteFile(const fs::path& file, const std::string& text);
// All of a file's bytes; empty if it cannot be read.
std::string ReadText(const fs::path& file);
// A copy that keeps the source's execute permission.
void CopyProgram(const fs::path& from, const fs::path& to);

}  // namespace e2e
