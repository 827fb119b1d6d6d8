#include "WineSupport.h"

#include <iconv.h>
#include <signal.h>

#include <cstdlib>

namespace wine {

std::string Setting(const char* variable) {
    const char* value = std::getenv(variable);
    return value ? value : "";
}

namespace {

class Converter {
public:
    Converter(const char* to, const char* from) : handle_(iconv_open(to, from)) {}
    ~Converter() {
        if (ok()) iconv_close(handle_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool ok() const { return handle_ != reinterpret_cast<iconv_t>(-1); }
    std::optional<std::string> Convert(std::string text) const {
        std::string result(text.size() * 4, '\0');
        char* in = text.data();
        std::size_t inLeft = text.size();
        char* out = result.data();
        std::size_t outLeft = result.size();
        if (iconv(handle_, &in, &inLeft, &out, &outLeft) == std::size_t(-1)) return std::nullopt;
        result.resize(result.size() - outLeft);
        return result;
    }

private:
    iconv_t handle_;
};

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
    const Converter toAnsi("CP1252", "UTF-8");
    if (!toAnsi.ok()) return "";
    return toAnsi.Convert(dos).value_or("");
}

WineProgram WineProgram::Start(const fs::path& exe, const EnvironmentChanges& changes, const fs::path& stderrFile,
                               const std::vector<std::string>& arguments) {
    WineProgram program;
    std::vector<std::string> argv{Setting("AUTORUN_WINE_RUN"), "--prefix=" + Setting("AUTORUN_WINE_PREFIX"), exe.string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    program.runner_ = Process::Start(argv, Environment(changes), stderrFile);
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
    for (pid_t child : ChildrenOf(runner_.pid())) kill(child, SIGKILL);
    // wine-run then ends by itself, removing its scratch folder.
    runner_.Wait(10s);
}

std::vector<WindowId> WineProgram::Windows(const Screen& screen) const {
    std::vector<WindowId> windows;
    if (!runner_.started()) return windows;
    for (pid_t child : ChildrenOf(runner_.pid())) {
        const std::vector<WindowId> own = screen.WindowsOf(child);
        windows.insert(windows.end(), own.begin(), own.end());
    }
    return windows;
}

std::optional<Grab> SettledGrab(const Screen& screen, const Box& box,
                                const std::function<bool(const Grab&)>& ready, Clock::duration timeout) {
    std::optional<Grab> last, settled;
    Eventually(
        [&] {
            Grab now = screen.Read(box);
            if (last && SamePixels(*last, now) && ready(now)) settled = now;
            last = std::move(now);
            return settled.has_value();
        },
        timeout);
    return settled;
}

}  // namespace wine
