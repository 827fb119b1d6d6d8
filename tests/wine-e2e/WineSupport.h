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

// The path a Windows program sees for `path` (through drive Z:), in the
// prefix's ANSI code page (Windows-1252), as the launcher's ANSI calls give
// it; empty if a character has no place in that code page.
std::string WindowsPath(const fs::path& path);

// A Windows program started with wine-run on the Wine prefix the settings
// name. Wine runs it in a child process of wine-run; that is the process
// its windows belong to. Ended with its child at the end if still running.
class WineProgram {
public:
    WineProgram() = default;
    static WineProgram Start(const fs::path& exe, const EnvironmentChanges& changes, const fs::path& stderrFile,
                             const std::vector<std::string>& arguments = {});
    ~WineProgram();
    WineProgram(WineProgram&&) = default;
    WineProgram& operator=(WineProgram&& other) noexcept;

    bool started() const { return runner_.started(); }
    // The program's exit code, which wine-run passes on, or nothing if it
    // still runs after `timeout`.
    std::optional<int> Wait(Clock::duration timeout) { return runner_.Wait(timeout); }
    // The viewable top-level windows of the program, found on `screen`.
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
