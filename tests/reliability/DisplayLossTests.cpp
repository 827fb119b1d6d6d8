// The display going away under the launcher: the server ended, or the
// connection cut from the server's side, ends it at once with one line on
// stderr and a failure code; a window manager's close request ends it as Exit
// does.
#include "Fixture.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

extern char** environ;

namespace rel {
namespace {

// A failure code of the program's own: not 0, and no signal, so no core dump.
testing::AssertionResult OwnFailure(const std::optional<int>& code) {
    if (!code) return testing::AssertionFailure() << "still running";
    if (*code == 0 || *code >= 128) return testing::AssertionFailure() << "exit code " << *code;
    return testing::AssertionSuccess();
}

// An Xvfb of the test's own, so the test may end it.
class PrivateServer {
public:
    PrivateServer() {
        int number[2];
        if (pipe(number) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, number[1], 3);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        // The starter execs Xvfb, so pid_ is the server's own.
        const char* argv[] = {XVFB_STARTER, nullptr};
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, const_cast<char**>(argv), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(number[1]);
        char digits[16] = {};
        const ssize_t n = read(number[0], digits, sizeof digits - 1);
        close(number[0]);
        if (n > 0) display_ = ":" + std::to_string(std::atoi(digits));
    }
    ~PrivateServer() { End(SIGKILL); }
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

    const std::string& display() const { return display_; }
    void End(int signal) {
        if (pid_ <= 0) return;
        kill(pid_, signal);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// Looks at another display than ours through a connection that is closed
// again on return, so ending that display cannot take the test with it.
std::size_t WindowCount(const std::string& display, pid_t pid) { return Screen(display).WindowsOf(pid).size(); }

struct Ending {
    const char* name;
    int signal;        // sent to the server
    bool messageBox;   // shown when the server ends
};
void PrintTo(const Ending& e, std::ostream* out) { *out << e.name; }

class ServerEndTest : public testing::TestWithParam<Ending> {};

TEST_P(ServerEndTest, EndsTheLauncherAtOnceWithOneLine) {
    TempFolder folder;
    const fs::path medium = folder.path() / "kit";
    fs::create_directories(medium);
    CopyProgram(AUTORUN_PROGRAM, medium / "Autorun");
    PrivateServer server;
    ASSERT_FALSE(server.display().empty()) << "no Xvfb";

    const fs::path errors = folder.path() / "stderr";
    Process launcher = Process::Start({(medium / "Autorun").string()},
                                      Environment({{"DISPLAY", server.display()}}), errors);
    ASSERT_TRUE(launcher.started());
    ASSERT_TRUE(Eventually([&] { return WindowCount(server.display(), launcher.pid()) == 1; }, 10s));
    if (GetParam().messageBox) {
        // No installer on this medium: "i" brings up the missing-file message.
        Input input(server.display());
        ASSERT_TRUE(input.connected());
        ASSERT_TRUE(Eventually([&] {
            input.Tap("i");
            input.Sync();
            return Eventually([&] { return WindowCount(server.display(), launcher.pid()) == 2; }, 1s);
        })) << "no message box";
    }

    const auto ended = Clock::now();
    server.End(GetParam().signal);
    const std::optional<int> code = launcher.Wait(10s);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - ended).count();
    std::printf("%s: the launcher ended %.0f ms after the server\n", GetParam().name, ms);
    EXPECT_TRUE(OwnFailure(code));
    EXPECT_TRUE(OneLine(ReadText(errors)));
}

INSTANTIATE_TEST_SUITE_P(Servers, ServerEndTest,
                         testing::Values(Ending{"Terminated", SIGTERM, false}, Ending{"Killed", SIGKILL, false},
                                         Ending{"KilledUnderAMessageBox", SIGKILL, true}),
                         [](const auto& info) { return std::string(info.param.name); });

class ConnectionTest : public ReliabilityTest {
protected:
    std::string Errors() const { return ReadText(root_.path() / "launcher.stderr"); }
};

TEST_F(ConnectionTest, CutByTheServerEndsTheLauncherWithOneLine) {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(KillClientOf(window()));
    EXPECT_TRUE(OwnFailure(WaitForExit(10s)));
    EXPECT_TRUE(OneLine(Errors()));
}

TEST_F(ConnectionTest, CutUnderAMessageBoxEndsTheLauncherWithOneLine) {
    fs::remove(Installer());
    ASSERT_TRUE(Start());
    Keys({"i"});
    const std::optional<WindowId> box = WaitForMessageBox();
    ASSERT_TRUE(box);
    ASSERT_TRUE(KillClientOf(*box));
    EXPECT_TRUE(OwnFailure(WaitForExit(10s)));
    EXPECT_TRUE(OneLine(Errors()));
}

TEST_F(ConnectionTest, AWindowManagersCloseRequestEndsItAsExitDoes) {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(TakesKeys(window()));
    if (WithWindowManager())
        Keys({"alt+F4"});  // openbox's own binding: it asks the window to close
    else
        ASSERT_TRUE(AskToClose(window()));
    EXPECT_EQ(WaitForExit(), 0);
    EXPECT_EQ(Errors(), "");
    EXPECT_TRUE(ReadRecords(records()).empty()) << "something was started";
}

}  // namespace
}  // namespace rel
