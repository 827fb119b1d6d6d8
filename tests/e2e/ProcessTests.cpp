// The launcher and the programs it starts as processes: no zombies, no
// waiting on them, and the installer outliving the launcher.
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
// found: not for none, nor for an address that a bus gone since left behind.
struct Bus {
    const char* name;
    std::optional<std::string> address;  // AT_SPI_BUS_ADDRESS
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

TEST_P(AccessibilityLoadTest, NothingIsLoadedWithoutABus) {
    // A runtime folder of our own holds no bus launcher's socket.
    const fs::path runtime = root_.path() / "runtime";
    fs::create_directory(runtime);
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
    testing::Values(Bus{"None", std::nullopt}, Bus{"NamedButGone", "unix:path=/nonexistent/at-spi/bus"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
