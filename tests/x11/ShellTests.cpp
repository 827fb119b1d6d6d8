// Files and programs: which paths count as files, and how programs and
// documents are started, whatever the characters in their paths.
#include "TestSupport.h"
#include "X11Shell.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace x11test {
namespace {

using namespace plat;

// A fresh folder under the system's temporary folder, removed afterwards.
class TempDir {
public:
    TempDir() {
        char pattern[] = "/tmp/x11-shell-XXXXXX";
        path_ = mkdtemp(pattern);
    }
    ~TempDir() {
        const std::string command = "rm -rf -- '" + path_ + "'";
        [[maybe_unused]] int ignored = std::system(command.c_str());
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

void WriteFile(const std::string& path, const std::string& content, mode_t mode = 0644) {
    std::ofstream(path, std::ios::binary) << content;
    chmod(path.c_str(), mode);
}

void CopyFile(const std::string& from, const std::string& to, mode_t mode) {
    std::ifstream in(from, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    WriteFile(to, content.str(), mode);
}

// The fields the started program wrote down, once it has.
std::vector<std::string> WaitForRecord(const std::string& path) {
    for (int i = 0; i < 500; ++i) {
        std::ifstream in(path, std::ios::binary);
        if (in) {
            std::vector<std::string> fields;
            std::string field;
            while (std::getline(in, field, '\0')) fields.push_back(field);
            return fields;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
}

// Our child processes in the zombie state.
int Zombies() {
    int count = 0;
    DIR* proc = opendir("/proc");
    while (dirent* entry = readdir(proc)) {
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        const std::size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        char state;
        int parent;
        rest >> state >> parent;
        if (parent == getpid() && state == 'Z') ++count;
    }
    closedir(proc);
    return count;
}

TEST(FileExists, OnlyRegularFilesFollowingLinks) {
    TempDir dir;
    const std::string file = dir.path() + "/ReadMe.txt", folder = dir.path() + "/Velmora";
    WriteFile(file, "hello");
    mkdir(folder.c_str(), 0755);
    symlink(file.c_str(), (dir.path() + "/to-file").c_str());
    symlink(folder.c_str(), (dir.path() + "/to-folder").c_str());
    symlink((dir.path() + "/nowhere").c_str(), (dir.path() + "/dangling").c_str());
    const std::pair<std::string, bool> cases[] = {
        {file, true},
        {dir.path() + "/to-file", true},
        {folder, false},
        {dir.path() + "/to-folder", false},
        {dir.path() + "/dangling", false},
        {dir.path() + "/missing.txt", false},
        {"", false},
        {"/dev/null", false},
    };
    x11::X11Platform platform;
    for (const auto& [path, exists] : cases) EXPECT_EQ(platform.FileExists(path), exists) << path;
}

TEST(ProgramPath, IsThisProgramsResolvedFullPath) {
    x11::X11Platform platform;
    const std::string path = platform.ProgramPath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), '/');
    EXPECT_TRUE(platform.FileExists(path));
    char* resolved = realpath("/proc/self/exe", nullptr);
    EXPECT_EQ(path, resolved);
    std::free(resolved);
    EXPECT_STREQ(platform.PathDelimiters(), "/");
}

// Folder names that a shell would take apart, expand or run.
const char* const kHostileNames[] = {
    "Velmora",
    "with space",
    "quote ' and \" both",
    "$(touch pwned-dollar)",
    "`touch pwned-backtick`",
    "semi; touch pwned-semicolon",
    "new\nline",
    "-leading dash",
    "\xC3\xAEnc\xC4\x83rc\xC4\x83tor \xC8\x99i \xC8\x9B",
    "*?[glob]",
};

class ShellOpenTest : public X11Test {
protected:
    void SetUp() override {
        X11Test::SetUp();
        if (HasFatalFailure()) return;
        record = root.path() + "/record";
        setenv("X11_TEST_RECORD", record.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("X11_TEST_RECORD");
        // Nothing any shell could have made from those names.
        for (const char* trace : {"pwned-dollar", "pwned-backtick", "pwned-semicolon"}) {
            EXPECT_NE(access((root.path() + "/" + trace).c_str(), F_OK), 0) << trace;
            EXPECT_NE(access(trace, F_OK), 0) << trace;
        }
    }
    // A program for the installer's place, in a folder of this name.
    std::string PlaceProgram(const std::string& folderName) {
        const std::string folder = root.path() + "/" + folderName;
        mkdir(folder.c_str(), 0755);
        const std::string program = folder + "/Setup.exe";
        CopyFile(RECORD_START_PROGRAM, program, 0755);
        return program;
    }

    TempDir root;
    std::string record;
};

TEST_F(ShellOpenTest, StartsProgramsInTheirFolderWithNoArgumentsButTheirPath) {
    for (const char* name : kHostileNames) {
        unlink(record.c_str());
        const std::string program = PlaceProgram(name);
        const std::string folder = program.substr(0, program.rfind('/'));
        ShellOpenRequest request{nullptr, "open", program, "", folder, 1};
        EXPECT_EQ(platform().ShellOpen(request), 42) << name;
        const std::vector<std::string> fields = WaitForRecord(record);
        ASSERT_EQ(fields.size(), 7u) << name;
        EXPECT_EQ(fields[0], folder) << "working folder";
        EXPECT_EQ(fields[1], "1") << "argc";
        EXPECT_EQ(fields[2], program) << "argv[0]";
        EXPECT_EQ(fields[3], "stdin-null");
        EXPECT_EQ(fields[4], "own-session");
    }
}

TEST_F(ShellOpenTest, StartedProgramsGetFreshSignalsAndLeaveNoZombie) {
    // Things a started program must not inherit from us.
    sigset_t blocked, saved;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    sigprocmask(SIG_BLOCK, &blocked, &saved);
    struct sigaction ignore {}, old;
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGUSR2, &ignore, &old);

    const std::string program = PlaceProgram("Velmora");
    ShellOpenRequest request{nullptr, "open", program, "", root.path() + "/Velmora", 1};
    const int result = platform().ShellOpen(request);
    sigprocmask(SIG_SETMASK, &saved, nullptr);
    sigaction(SIGUSR2, &old, nullptr);
    ASSERT_EQ(result, 42);
    const std::vector<std::string> fields = WaitForRecord(record);
    ASSERT_EQ(fields.size(), 7u);
#ifndef __SANITIZE_ADDRESS__
    // A sanitized helper's runtime installs signal handlers of its own.
    EXPECT_EQ(fields[5], "changed-signals=0") << "our ignored SIGCHLD and SIGUSR2 stay with us";
#endif
    EXPECT_EQ(fields[6], "blocked-signals=0");

    int zombies = 1;
    for (int i = 0; i < 200 && (zombies = Zombies()) > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(zombies, 0);
}

TEST_F(ShellOpenTest, ParametersArriveAsOneArgument) {
    const std::string program = PlaceProgram("Velmora");
    ShellOpenRequest request{nullptr, "open", program, "/S $(touch pwned-dollar) two", root.path(), 1};
    ASSERT_EQ(platform().ShellOpen(request), 42);
    const std::vector<std::string> fields = WaitForRecord(record);
    ASSERT_EQ(fields.size(), 8u);
    EXPECT_EQ(fields[0], root.path());
    EXPECT_EQ(fields[1], "2");
    EXPECT_EQ(fields[3], "/S $(touch pwned-dollar) two");
}

TEST_F(ShellOpenTest, FailuresReportShellExecuteErrors) {
    const std::string script = root.path() + "/Setup.exe";
    // Executable but no program: a shell would run it, we must not.
    WriteFile(script, "touch pwned-semicolon\n", 0755);
    const std::string program = PlaceProgram("Velmora");
    struct Case {
        const char* what;
        std::string file, directory;
        int result;
    };
    const Case cases[] = {
        {"missing file", root.path() + "/nothing.exe", root.path(), 2},
        {"folder", root.path() + "/Velmora", root.path(), 2},
        {"text marked executable", script, root.path(), 31},
        {"missing working folder", program, root.path() + "/gone", 2},
    };
    for (const Case& c : cases) {
        ShellOpenRequest request{nullptr, "open", c.file, "", c.directory, 1};
        EXPECT_EQ(platform().ShellOpen(request), c.result) << c.what;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_NE(access((root.path() + "/pwned-semicolon").c_str(), F_OK), 0);
}

// GIO reads the desktop's associations once per process, so each of these
// runs in a child with its own XDG folders.
class DocumentTest : public ShellOpenTest {
protected:
    int OpenInChild(const std::string& document, const std::string& dataDirs) {
        int pipe[2];
        EXPECT_EQ(::pipe(pipe), 0);
        const pid_t child = fork();
        if (child == 0) {
            close(pipe[0]);
            setenv("XDG_DATA_HOME", (root.path() + "/data").c_str(), 1);
            setenv("XDG_CONFIG_HOME", (root.path() + "/config").c_str(), 1);
            setenv("XDG_DATA_DIRS", dataDirs.c_str(), 1);
            ShellOpenRequest request{nullptr, "open", document, "", root.path(), 1};
            const int result = x11::ShellOpen(request);
            [[maybe_unused]] auto written = write(pipe[1], &result, sizeof result);
            _exit(0);
        }
        close(pipe[1]);
        int result = -1;
        if (read(pipe[0], &result, sizeof result) != sizeof result) result = -1;
        close(pipe[0]);
        return result;
    }
    void RegisterViewer() {
        mkdir((root.path() + "/data").c_str(), 0755);
        mkdir((root.path() + "/data/applications").c_str(), 0755);
        mkdir((root.path() + "/config").c_str(), 0755);
        WriteFile(root.path() + "/data/applications/velmora-test-viewer.desktop",
                  "[Desktop Entry]\nType=Application\nName=Test viewer\nExec=" +
                      std::string(RECORD_START_PROGRAM) + " %f\nMimeType=text/plain;\n");
        WriteFile(root.path() + "/config/mimeapps.list",
                  "[Default Applications]\ntext/plain=velmora-test-viewer.desktop\n");
    }
};

TEST_F(DocumentTest, OpensWithTheRegisteredApplicationAndThePathAsItsArgument) {
    RegisterViewer();
    const std::string folder = root.path() + "/$(touch pwned-dollar) `touch pwned-backtick`; x";
    mkdir(folder.c_str(), 0755);
    const std::string document = folder + "/Read Me \"now\".txt";
    WriteFile(document, "Velmora 5\n");
    EXPECT_EQ(OpenInChild(document, "/usr/share"), 42);
    const std::vector<std::string> fields = WaitForRecord(record);
    ASSERT_EQ(fields.size(), 8u);
    EXPECT_EQ(fields[1], "2");
    EXPECT_EQ(fields[3], document);
    EXPECT_EQ(fields[4], "stdin-null");
}

TEST_F(DocumentTest, WithoutAnApplicationForItReportsNoAssociation) {
    mkdir((root.path() + "/data").c_str(), 0755);
    mkdir((root.path() + "/config").c_str(), 0755);
    const std::string document = root.path() + "/ReadMe.velmora";
    WriteFile(document, std::string("\x01\x02\x03\x04\xFF\xFE", 6));
    const int result = OpenInChild(document, root.path() + "/no-such-folder");
    EXPECT_GE(result, 0);
    EXPECT_LE(result, 32);
}

}  // namespace
}  // namespace x11test
