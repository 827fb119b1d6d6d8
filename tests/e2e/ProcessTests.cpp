// The launcher and the programs it starts as processes: no zombies, no
// waiting on them, the installer outliving the launcher, and no session bus
// started for them.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "LauncherFixture.h"

namespace e2e {
namespace {

struct Started {
    const char* name;
    const char* key;
};
void PrintTo(const Started& s, std::ostream* out) { *out << s.name; }

class ReapTest : public LauncherTest, public testing::WithParamInterface<Started> {};

TEST_P(ReapTest, LeavesNoZombieWhenTheStartedProgramEnds) {
    ASSERT_TRUE(Start());
    Keys({GetParam().key});
    const std::vector<Record> started = WaitForRecords(1);
    ASSERT_EQ(started.size(), 1u);
    const pid_t child = started[0].pid;
    ASSERT_TRUE(Eventually([&] {
        const auto state = StateOf(child);
        return !state || state->state == 'Z';
    })) << "the stand-in did not end";
    EXPECT_TRUE(Eventually([&] { return ZombieChildren(pid()).empty(); }))
        << "the launcher leaves its ended children as zombies";
    EXPECT_FALSE(WaitForExit(0s));
}

INSTANTIATE_TEST_SUITE_P(Programs, ReapTest,
                         testing::Values(Started{"Installer", "i"}, Started{"Viewer", "n"}),
                         [](const auto& info) { return std::string(info.param.name); });

using LingerTest = LauncherTest;

TEST_F(LingerTest, TheInstallerNeitherBlocksTheLauncherNorEndsWithIt) {
    ASSERT_TRUE(Start({{"AUTORUN_E2E_LINGER_MS", "60000"}}));
    Keys({"i"});
    const std::vector<Record> started = WaitForRecords(1);
    ASSERT_EQ(started.size(), 1u);
    const pid_t installer = started[0].pid;

    Keys({"Tab"});
    EXPECT_TRUE(ShowsFocusOn(Focus::B2)) << "the launcher waits for the installer";
    Keys({"Escape"});
    EXPECT_EQ(WaitForExit(), 0);
    const auto state = StateOf(installer);
    ASSERT_TRUE(state) << "the installer ended with the launcher";
    EXPECT_NE(state->state, 'Z');
}

// The read-me opened where no session bus runs, where one is named, and where
// one waits in the runtime folder. With none, GIO would have dbus-launch
// (installed with most desktops) start one, which outlives the launcher and
// writes into the home folder. While the launcher runs the test is the
// subreaper of every process orphaned under it, so that whatever the
// launcher leaves behind is found among the test's own children.
enum class BusKind { None, Named, InRuntimeFolder };
struct SessionBus {
    const char* name;
    BusKind kind;
};
void PrintTo(const SessionBus& b, std::ostream* out) { *out << b.name; }

class SessionBusTest : public LauncherTest, public testing::WithParamInterface<SessionBus> {
protected:
    void SetUp() override {
        LauncherTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
        fs::create_directories(home_);
        fs::create_directories(runtime_);
    }
    void TearDown() override {
        monitor_ = Process();
        if (bus_ > 0) {
            kill(bus_, SIGTERM);
            waitpid(bus_, nullptr, 0);
        }
        LauncherTest::TearDown();
        prctl(PR_SET_CHILD_SUBREAPER, 0);
        for (pid_t orphan : ChildrenOf(getpid())) {
            kill(orphan, SIGKILL);
            waitpid(orphan, nullptr, 0);
        }
    }

    // Starts a bus of our own and a monitor of the launches GIO announces on it;
    // its address, once both are up. The bus takes in the services it starts
    // (gvfs's daemon, asked for by GIO), as a desktop's bus does: they are
    // the desktop's, not left behind by the launcher.
    std::string StartBus(const fs::path& socket) {
        const std::string address = "unix:path=" + socket.string();
        const std::string addressOption = "--address=" + address, log = (root_.path() / "bus.log").string();
        char* argv[] = {const_cast<char*>("dbus-daemon"), const_cast<char*>("--session"),
                        const_cast<char*>("--nofork"), const_cast<char*>(addressOption.c_str()), nullptr};
        bus_ = fork();
        if (bus_ == 0) {
            const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out < 0 || dup2(out, STDERR_FILENO) < 0 || prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) _exit(126);
            execvp(argv[0], argv);
            _exit(127);
        }
        if (bus_ < 0 || !Eventually([&] { return fs::exists(socket); })) return {};
        monitor_ = Process::Start({"dbus-monitor", "--address", address, "interface='org.gtk.gio.DesktopAppInfo'"},
                                  Environment({}), root_.path() / "monitor.log", {}, announcements_);
        // It has turned into a monitor once it has given up its name.
        if (!Eventually([&] { return ReadText(announcements_).find("member=NameLost") != std::string::npos; }))
            return {};
        return address;
    }

    // Our children that still run, but for the bus and its monitor; ended
    // ones are reaped on the way.
    std::string Lingering() {
        std::string lingering;
        for (pid_t child : ChildrenOf(getpid())) {
            const auto state = StateOf(child);
            if (!state || child == bus_ || child == monitor_.pid()) continue;
            if (state->state == 'Z') {
                waitpid(child, nullptr, WNOHANG);
                continue;
            }
            lingering += std::to_string(child) + " " + ReadText("/proc/" + std::to_string(child) + "/comm");
        }
        return lingering;
    }

    const fs::path home_ = root_.path() / "home", runtime_ = root_.path() / "runtime",
                   announcements_ = root_.path() / "announcements";
    pid_t bus_ = -1;
    Process monitor_;
};

TEST_P(SessionBusTest, TheReadMeOpensTheInstallerStartsAndNothingIsLeftBehind) {
    EnvironmentChanges environment{{"HOME", home_.string()},
                                   {"XDG_RUNTIME_DIR", runtime_.string()},
                                   {"DBUS_SESSION_BUS_ADDRESS", std::nullopt}};
    const BusKind kind = GetParam().kind;
    if (kind != BusKind::None) {
        const std::string address = StartBus(kind == BusKind::Named ? root_.path() / "bus" : runtime_ / "bus");
        ASSERT_FALSE(address.empty()) << "no bus of our own";
        if (kind == BusKind::Named) environment["DBUS_SESSION_BUS_ADDRESS"] = address;
    }
    ASSERT_TRUE(Start(environment));
    Keys({"n", "i"});
    const std::vector<Record> started = WaitForRecords(2);
    ASSERT_EQ(started.size(), 2u) << "the read-me and the installer were not both started";
    Keys({"Escape"});
    ASSERT_EQ(WaitForExit(), 0);
    // Both with the environment the launcher was given.
    const std::optional<std::string>& given = environment["DBUS_SESSION_BUS_ADDRESS"];
    for (const Record& r : started) {
        std::optional<std::string> seen;
        for (const std::string& variable : r.environment)
            if (variable.rfind("DBUS_SESSION_BUS_ADDRESS=", 0) == 0) seen = variable.substr(variable.find('=') + 1);
        EXPECT_EQ(seen, given) << r.program << "'s bus address";
    }

    if (kind != BusKind::None) {
        EXPECT_TRUE(Eventually([&] { return ReadText(announcements_).find("member=Launched") != std::string::npos; }))
            << "the launch was not announced on the bus";
    }
    std::string lingering;
    EXPECT_TRUE(Eventually([&] { return (lingering = Lingering()).empty(); })) << "left behind: " << lingering;
    std::string written;
    for (const auto& entry : fs::recursive_directory_iterator(home_)) written += entry.path().string() + " ";
    EXPECT_EQ(written, "") << "written into the home folder";
    EXPECT_EQ(ReadText(root_.path() / "launcher.stderr"), "");
}

INSTANTIATE_TEST_SUITE_P(Buses, SessionBusTest,
                         testing::Values(SessionBus{"None", BusKind::None}, SessionBus{"Named", BusKind::Named},
                                         SessionBus{"InRuntimeFolder", BusKind::InRuntimeFolder}),
                         [](const auto& info) { return std::string(info.param.name); });

// Without a display: exit code 1 and one line on stderr.
struct NoDisplay {
    const char* name;
    std::optional<std::string> display;
};
void PrintTo(const NoDisplay& d, std::ostream* out) { *out << d.name; }

std::string UnusedDisplay() {
    int n = 4000;
    while (fs::exists("/tmp/.X11-unix/X" + std::to_string(n))) ++n;
    return ":" + std::to_string(n);
}

class NoDisplayTest : public testing::TestWithParam<NoDisplay> {};

TEST_P(NoDisplayTest, SaysWhyInOneLineAndFails) {
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const fs::path errors = folder.path() / "stderr";
    Process launcher =
        Process::Start({AUTORUN_PROGRAM}, Environment({{"DISPLAY", GetParam().display}}), errors);
    ASSERT_TRUE(launcher.started());
    EXPECT_EQ(launcher.Wait(10s), 1);

    const std::string text = ReadText(errors);
    EXPECT_GT(text.size(), 1u) << "nothing said";
    EXPECT_TRUE(OneLine(text));
}

INSTANTIATE_TEST_SUITE_P(Displays, NoDisplayTest,
                         testing::Values(NoDisplay{"Unset", std::nullopt}, NoDisplay{"Empty", ""},
                                         NoDisplay{"NoServer", UnusedDisplay()},
                                         NoDisplay{"NotADisplayName", "not a display"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Screen readers' libraries are loaded only when a screen reader's bus can be
// found: not for none, nor for an address that a bus gone since left behind,
// nor for the bus launcher's socket where no session bus runs: the bridge
// would ask the session bus for its address, and libdbus start one to ask.
struct Bus {
    const char* name;
    std::optional<std::string> address;  // AT_SPI_BUS_ADDRESS
    bool launcherSocket;                 // the bus launcher's socket for this display
};
void PrintTo(const Bus& b, std::ostream* out) { *out << b.name; }

class AccessibilityLoadTest : public LauncherTest, public testing::WithParamInterface<Bus> {};

bool Maps(pid_t pid, const std::string& library) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (line.find(library) != std::string::npos) return true;
    }
    return false;
}

// A socket file where the bus launcher puts a screen reader's bus for this
// display; no server listens on it.
bool BindLauncherSocket(const fs::path& runtime) {
    std::string display = std::getenv("DISPLAY");
    std::replace(display.begin(), display.end(), ':', '_');
    const fs::path path = runtime / "at-spi" / ("bus" + display);
    fs::create_directories(path.parent_path());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.string().size() >= sizeof address.sun_path) return false;
    path.string().copy(address.sun_path, sizeof address.sun_path - 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0) close(fd);
    return bound;
}

TEST_P(AccessibilityLoadTest, NothingIsLoadedWithoutABus) {
    // A runtime folder of our own holds no bus launcher's socket, unless the
    // case puts one there, and no session bus.
    const fs::path runtime = root_.path() / "runtime";
    fs::create_directory(runtime);
    if (GetParam().launcherSocket) {
        ASSERT_TRUE(BindLauncherSocket(runtime));
    }
    ASSERT_TRUE(Start({{"AT_SPI_BUS_ADDRESS", GetParam().address},
                       {"XDG_RUNTIME_DIR", runtime.string()},
                       {"DBUS_SESSION_BUS_ADDRESS", std::nullopt},
                       {"NO_AT_BRIDGE", std::nullopt}}));
    // Past the first frame and back in the event loop, which looked then.
    Keys({"Tab"});
    ASSERT_TRUE(ShowsFocusOn(Focus::B2));
    EXPECT_FALSE(Maps(pid(), "libatk-bridge-2.0"));
    EXPECT_FALSE(Maps(pid(), "libdbus-1"));
    Keys({"Tab"});
    EXPECT_TRUE(ShowsFocusOn(Focus::B3)) << "the launcher stopped answering";
    Keys({"Escape"});
    EXPECT_EQ(WaitForExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Buses, AccessibilityLoadTest,
    testing::Values(Bus{"None", std::nullopt, false}, Bus{"NamedButGone", "unix:path=/nonexistent/at-spi/bus", false},
                    Bus{"LauncherSocketButNoSessionBus", std::nullopt, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
