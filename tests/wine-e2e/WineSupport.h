// Windows programs started under Wine and seen from the X server Wine
// renders to, for the Linux test programs that check them.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Screen.h"
#include "Support.h"

namespace wine {

using namespace e2e;

// A variable run-wine-e2e.sh or ctest sets; empty if it is missing.
std::string Setting(const char* variable);
// A setting that is a whole number; 0 if it is missing.
int SettingNumber(const char* variable);

// The path a Windows program sees for `path` (through drive Z:), in UTF-8 as
// the launcher and the stand-ins write it.
std::string WindowsPath(const fs::path& path);

// Runs a Windows program (a tool of Wine's, say "reg") with wine-run on the
// test's prefix to its end; its exit code, or nothing if it hung.
std::optional<int> RunWine(const std::vector<std::string>& argv);

// A Windows program started with wine-run on the Wine prefix the settings
// name. Wine runs it in a child process of wine-run; that is the process
// its windows belong to. Ended with its child at the end if still running.
class WineProgram {
public:
    WineProgram() = default;
    // `exe` is a path Wine understands, Unix or Windows, started with
    // `arguments`; the program starts in `folder` (as Wine maps it) when one
    // is named.
    static WineProgram Start(const std::string& exe, const EnvironmentChanges& changes, const fs::path& stderrFile,
                             const fs::path& folder = {}, const std::vector<std::string>& arguments = {});
    ~WineProgram();
    WineProgram(WineProgram&&) = default;
    WineProgram& operator=(WineProgram&& other) noexcept;

    bool started() const { return runner_.started(); }
    // The program's exit code, which wine-run passes on, or nothing if it
    // still runs after `timeout`.
    std::optional<int> Wait(Clock::duration timeout) { return runner_.Wait(timeout); }
    // The viewable top-level windows of the program and of the programs it
    // started, found on `screen`.
    std::vector<WindowId> Windows(const Screen& screen) const;

private:
    void KillProgram();
    Process runner_;
};

// Waits until the area `box` of `screen` shows the same pixels twice in a
// row, `ready` holding for them; gives those pixels.
std::optional<Grab> SettledGrab(const Screen& screen, const Box& box,
                                const std::function<bool(const Grab&)>& ready, Clock::duration timeout);

}  // namespace wine
