/*
 * Runs Windows programs through wine-run for the tests and watches what they draw on the X screen.
 * Environment settings pick the runner and the prefix; WineCommand puts both in front of a
 * program's own arguments for RunWine, which waits for the end, and for WineProgram::Start, which
 * leaves the program running in an object that owns the process. Listing the windows and killing
 * the program both start from the children of that process. SettledGrab reads the screen again and
 * again until the picture stops changing.
 */
#include "WineSupport.h"

#include <signal.h>

#include <cstdlib>

namespace wine {

std::string Setting(const char* variable) {
    const char* value = std::getenv(variable);
    return value ? value : "";
}

int SettingNumber(const char* variable) {
    const std::string value = Setting(variable);
    // A value that does not begin with a number makes std::stoi throw, while text after the digits
    // is ignored: "12x" gives 12.
    return value.empty() ? 0 : std::stoi(value);
}

namespace {

bool SamePixels(const Grab& a, const Grab& b) {
    const Box& area = a.area();
    if (!(area == b.area())) return false;
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x)
            if (a.At(x, y) != b.At(x, y)) return false;
    return true;
}

}  // namespace

std::string WindowsPath(const fs::path& path) {
    std::string dos = "Z:" + path.string();
    for (char& c : dos)
        if (c == '/') c = '\\';
    return dos;
}

namespace {

// wine-run on the test's prefix with `argv`.
std::vector<std::string> WineCommand(const std::vector<std::string>& argv) {
    std::vector<std::string> command{Setting("AUTORUN_WINE_RUN"), "--prefix=" + Setting("AUTORUN_WINE_PREFIX")};
    command.insert(command.end(), argv.begin(), argv.end());
    return command;
}

}  // namespace

std::optional<int> RunWine(const std::vector<std::string>& argv) {
    Process tool = Process::Start(WineCommand(argv), Environment({}));
    if (!tool.started()) return std::nullopt;
    return tool.Wait(60s);
}

WineProgram WineProgram::Start(const std::string& exe, const EnvironmentChanges& changes, const fs::path& stderrFile,
                               const fs::path& folder, const std::vector<std::string>& arguments) {
    WineProgram program;
    std::vector<std::string> argv{exe};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    program.runner_ = Process::Start(WineCommand(argv), Environment(changes), stderrFile, folder);
    return program;
}

WineProgram::~WineProgram() { KillProgram(); }

WineProgram& WineProgram::operator=(WineProgram&& other) noexcept {
    if (this != &other) {
        KillProgram();
        runner_ = std::move(other.runner_);
    }
    return *this;
}

void WineProgram::KillProgram() {
    if (!runner_.started() || runner_.Wait(Clock::duration::zero())) return;
    // The signal goes to the children and not to wine-run, which a SIGKILL would leave no chance
    // to clean up.
    for (pid_t child : ChildrenOf(runner_.pid())) kill(child, SIGKILL);
    // wine-run then ends by itself, removing its scratch folder.
    runner_.Wait(10s);
}

std::vector<WindowId> WineProgram::Windows(const Screen& screen) const {
    std::vector<WindowId> windows;
    if (!runner_.started()) return windows;
    std::vector<pid_t> processes = ChildrenOf(runner_.pid());
    // The list grows while it is walked, so grandchildren and deeper are reached too; an index
    // stays valid where an iterator would not.
    for (std::size_t i = 0; i < processes.size(); ++i) {
        const std::vector<WindowId> own = screen.WindowsOf(processes[i]);
        windows.insert(windows.end(), own.begin(), own.end());
        const std::vector<pid_t> children = ChildrenOf(processes[i]);
        processes.insert(processes.end(), children.begin(), children.end());
    }
    return windows;
}

std::optional<Grab> SettledGrab(const Screen& screen, const Box& box,
                                const std::function<bool(const Grab&)>& ready, Clock::duration timeout) {
    std::optional<Grab> last, settled;
    Eventually(
        [&] {
            Grab now = screen.Read(box);
            // The first grab has nothing to compare with, so at least two reads are needed; ready
            // is asked only about a picture that stood still.
            if (last && SamePixels(*last, now) && ready(now)) settled = now;
            last = std::move(now);
            return settled.has_value();
        },
        timeout);
    return settled;
}

}  // namespace wine
