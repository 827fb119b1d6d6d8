// A whole session under strace, with its home and working folders read-only:
// the launcher itself creates, changes or removes no file, and no file in the
// home folder, on the medium or in its temporary folder changes. The
// temporary folder is one of its own (TMPDIR), never the machine's /tmp,
// which others write into at any time.
#include "Fixture.h"
#include "Mounts.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace rel {
namespace {

// What a folder holds, to compare before and after.
struct Entry {
    long long mtime = 0, size = 0;
    unsigned mode = 0;
    bool operator==(const Entry& o) const { return mtime == o.mtime && size == o.size && mode == o.mode; }
};
using Snapshot = std::map<std::string, Entry>;

// Leaves out the folders in `skip` with all they hold, and the entries in
// `ignore` themselves.
void Take(const fs::path& folder, const std::vector<fs::path>& skip, const std::vector<fs::path>& ignore,
          Snapshot& into) {
    std::error_code error;
    auto it = fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, error);
    for (; it != fs::recursive_directory_iterator(); it.increment(error)) {
        const fs::path& p = it->path();
        if (std::find(skip.begin(), skip.end(), p) != skip.end()) {
            it.disable_recursion_pending();
            continue;
        }
        if (std::find(ignore.begin(), ignore.end(), p) != ignore.end()) continue;
        struct stat info;
        if (lstat(p.c_str(), &info) != 0) continue;
        into[p.string()] = {info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec, info.st_size, info.st_mode};
    }
}

std::string Differences(const Snapshot& before, const Snapshot& after) {
    std::ostringstream out;
    for (const auto& [path, entry] : before) {
        const auto found = after.find(path);
        if (found == after.end()) out << "removed " << path << "\n";
        else if (!(found->second == entry)) out << "changed " << path << "\n";
    }
    for (const auto& [path, entry] : after)
        if (!before.count(path)) out << "created " << path << "\n";
    return out.str();
}

// One traced system call: its name, its arguments and what it returned.
struct Call {
    std::string name, arguments;
    long long result = -1;
};

std::optional<Call> Parse(const std::string& line) {
    const std::size_t open = line.find('(');
    const std::size_t equals = line.rfind(") = ");
    if (open == std::string::npos || equals == std::string::npos || open == 0) return std::nullopt;
    Call call{line.substr(0, open), line.substr(open + 1, equals - open - 1)};
    call.result = std::atoll(line.c_str() + equals + 4);
    return call;
}

// The calls of one thread or process, with the lines strace splits round a
// signal joined again.
std::vector<Call> ReadCalls(const fs::path& log) {
    std::ifstream in(log);
    std::vector<Call> calls;
    std::string line, pending;
    while (std::getline(in, line)) {
        const std::string unfinished = " <unfinished ...>";
        if (line.size() > unfinished.size() && line.compare(line.size() - unfinished.size(), unfinished.size(),
                                                            unfinished) == 0) {
            pending = line.substr(0, line.size() - unfinished.size());
            continue;
        }
        if (line.rfind("<... ", 0) == 0) {
            const std::size_t resumed = line.find(" resumed>");
            if (resumed == std::string::npos) continue;
            line = pending + line.substr(resumed + 9);
        }
        if (auto call = Parse(line)) calls.push_back(*call);
    }
    return calls;
}

bool Writes(const Call& call) {
    static const std::set<std::string> changing = {
        "creat", "mkdir", "mkdirat", "rmdir", "unlink", "unlinkat", "rename", "renameat", "renameat2",
        "link", "linkat", "symlink", "symlinkat", "truncate", "ftruncate", "fallocate", "chmod", "fchmod",
        "fchmodat", "chown", "fchown", "lchown", "fchownat", "utime", "utimes", "utimensat", "futimesat",
        "mknod", "mknodat", "setxattr", "lsetxattr", "fsetxattr", "removexattr", "lremovexattr",
        "fremovexattr", "mount", "umount2"};
    if (changing.count(call.name)) return true;
    if (call.name == "open" || call.name == "openat" || call.name == "openat2") {
        // Opening the null device for writing changes nothing.
        if (call.arguments.find("\"/dev/null\"") != std::string::npos) return false;
        for (const char* flag : {"O_WRONLY", "O_RDWR", "O_CREAT", "O_TRUNC", "O_APPEND", "O_TMPFILE"})
            if (call.arguments.find(flag) != std::string::npos) return true;
    }
    // Anything said on stdout or stderr goes to a file of whoever started us.
    return call.name == "write" && (call.arguments.rfind("1,", 0) == 0 || call.arguments.rfind("2,", 0) == 0);
}

// The calls the launcher's own code made: its process from the exec of the
// real program on, its threads, and the processes it forks up to their exec
// of whatever they start.
std::vector<Call> LauncherCalls(const fs::path& folder, pid_t launcher, std::string& trail) {
    std::vector<Call> mine;
    std::vector<std::pair<pid_t, bool>> todo{{launcher, true}};  // and whether it runs strace's code first
    std::set<pid_t> seen;
    std::ostringstream followed;
    while (!todo.empty()) {
        const auto [tid, beforeExec] = todo.back();
        todo.pop_back();
        if (!seen.insert(tid).second) continue;
        followed << tid << " ";
        bool ours = !beforeExec;
        for (const Call& call : ReadCalls(folder / ("log." + std::to_string(tid)))) {
            if (call.name == "execve" && call.result == 0) {
                if (!ours && call.arguments.find("/Autorun.real\"") != std::string::npos) {
                    ours = true;
                    continue;
                }
                if (ours && !beforeExec) break;  // a started program from here on
            }
            if (!ours) continue;
            mine.push_back(call);
            if ((call.name == "clone" || call.name == "clone3" || call.name == "fork" || call.name == "vfork") &&
                call.result > 0)
                todo.emplace_back(pid_t(call.result), false);
        }
    }
    trail = followed.str();
    return mine;
}

class NothingWrittenTest : public ReliabilityTest {
protected:
    void SetUp() override {
        ReliabilityTest::SetUp();
        if (HasFatalFailure()) return;
        fs::remove(Installer());  // for the missing-file message
        fs::rename(medium() / "Autorun", medium() / "Autorun.real");
        CopyProgram(TRACED_PROGRAM, medium() / "Autorun");
        fs::create_directories(home_);
        fs::create_directories(work_);
        fs::create_directories(trace_);
        fs::create_directories(runtime_);
        fs::create_directories(temporary_);
    }

    std::optional<pid_t> TracerOf(pid_t pid) const {
        std::ifstream in("/proc/" + std::to_string(pid) + "/status");
        std::string line;
        while (std::getline(in, line))
            if (line.rfind("TracerPid:", 0) == 0) {
                const pid_t tracer = std::atoi(line.c_str() + 10);
                if (tracer > 0) return tracer;
            }
        return std::nullopt;
    }

    const fs::path home_ = root_.path() / "home", work_ = root_.path() / "work", trace_ = root_.path() / "trace",
                   runtime_ = root_.path() / "runtime", temporary_ = root_.path() / "tmp";
};

TEST_F(NothingWrittenTest, ASessionCreatesOrChangesNoFile) {
    // The stand-ins write their records, the tracer its log, and the test
    // the launcher's stderr, which must stay empty.
    const std::vector<fs::path> skip{records(), trace_};
    const fs::path errors = root_.path() / "launcher.stderr";
    const std::vector<fs::path> ignore{root_.path(), errors};
    Snapshot before, after;
    const std::vector<fs::path> watched{home_, medium(), temporary_};
    for (const fs::path& folder : watched) Take(folder, skip, ignore, before);
    ASSERT_GT(before.size(), 3u);

    ReadOnlyFolder lockedHome(home_), lockedWork(work_), lockedRuntime(runtime_);
    ASSERT_TRUE(lockedHome.effective() && lockedWork.effective() && lockedRuntime.effective())
        << "the home, working and runtime folders could not be made read-only here";
    // A desktop session has a runtime folder; without one GLib makes
    // ~/.cache to stand in for it.
    // LeakSanitizer cannot work under ptrace: in the sanitizer build it
    // would end the launcher with a failure of its own.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    ASSERT_TRUE(Start({{"HOME", home_.string()},
                       {"XDG_RUNTIME_DIR", runtime_.string()},
                       {"TMPDIR", temporary_.string()},
                       {"ASAN_OPTIONS", std::string(sanitizer ? sanitizer : "") + ":detect_leaks=0"},
                       {"AUTORUN_TRACE_LOG", (trace_ / "log").string()},
                       {"AUTORUN_TRACE_FOLDER", work_.string()}}));
    const std::optional<pid_t> tracer = TracerOf(pid());
    ASSERT_TRUE(tracer) << "the launcher runs untraced";

    for (Focus next : {Focus::B2, Focus::B3, Focus::B1}) {
        Keys({"Tab"});
        ASSERT_TRUE(ShowsFocusOn(next));
    }
    for (const Control* b : {&kB1, &kB2, &kB3, &kClose}) MoveTo(b->left + b->width / 2, b->top + b->height / 2);
    Click(kB2);
    ASSERT_EQ(WaitForRecords(1).size(), 1u) << "the read-me was not opened";
    Keys({"i"});
    ASSERT_TRUE(WaitForMessageBox()) << "no missing-file message";
    EXPECT_EQ(DismissMessageBoxes(), 1);
    ParkPointer();
    Keys({"Escape"});
    ASSERT_EQ(WaitForExit(), 0);
    ASSERT_TRUE(Eventually([&] {
        const auto state = StateOf(*tracer);
        return !state || state->state == 'Z';
    })) << "strace did not finish";

    for (const fs::path& folder : watched) Take(folder, skip, ignore, after);
    EXPECT_EQ(Differences(before, after), "");
    EXPECT_EQ(fs::file_size(errors), 0u) << "the launcher said something on stderr";

    std::string followed;
    const std::vector<Call> calls = LauncherCalls(trace_, pid(), followed);
    EXPECT_GT(calls.size(), 100u) << "too little traced to tell; followed " << followed;
    std::ostringstream writes;
    for (const Call& call : calls)
        if (Writes(call)) writes << call.name << "(" << call.arguments.substr(0, 300) << ") = " << call.result << "\n";
    EXPECT_EQ(writes.str(), "") << "followed " << followed;
}

}  // namespace
}  // namespace rel
