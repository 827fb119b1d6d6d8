// Files and programs: which paths count as files, and how programs and
// documents are started, whatever the characters in their paths.
#include "Support.h"
#include "TestSupport.h"
#include "Shell.h"

#include <glib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace x11test {
namespace {

using namespace plat;

using e2e::WriteFile;

// The fields the started program wrote down, once it has.
std::vector<std::string> WaitForRecord(const std::string& path) {
    e2e::Eventually([&] { return access(path.c_str(), F_OK) == 0; });
    return e2e::ReadFields(path);
}

TEST(FileExists, OnlyRegularFilesFollowingLinks) {
    const e2e::TempFolder temp;
    const std::string dir = temp.path().string();
    const std::string file = dir + "/ReadMe.txt", folder = dir + "/Velmora";
    WriteFile(file, "hello");
    mkdir(folder.c_str(), 0755);
    symlink(file.c_str(), (dir + "/to-file").c_str());
    symlink(folder.c_str(), (dir + "/to-folder").c_str());
    symlink((dir + "/nowhere").c_str(), (dir + "/dangling").c_str());
    const std::pair<std::string, bool> cases[] = {
        {file, true},
        {dir + "/to-file", true},
        {folder, false},
        {dir + "/to-folder", false},
        {dir + "/dangling", false},
        {dir + "/missing.txt", false},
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
        record = root + "/record";
        setenv("X11_TEST_RECORD", record.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("X11_TEST_RECORD");
        // Nothing any shell could have made from those names.
        for (const char* trace : {"pwned-dollar", "pwned-backtick", "pwned-semicolon"}) {
            EXPECT_NE(access((root + "/" + trace).c_str(), F_OK), 0) << trace;
            EXPECT_NE(access(trace, F_OK), 0) << trace;
        }
    }
    // A program for the installer's place, in a folder of this name.
    std::string PlaceProgram(const std::string& folderName) {
        const std::string folder = root + "/" + folderName;
        mkdir(folder.c_str(), 0755);
        const std::string program = folder + "/Setup.exe";
        e2e::CopyProgram(RECORD_START_PROGRAM, program);
        return program;
    }

    const e2e::TempFolder temp;
    const std::string root = temp.path().string();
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
    ShellOpenRequest request{nullptr, "open", program, "", root + "/Velmora", 1};
    const int result = platform().ShellOpen(request);
    sigprocmask(SIG_SETMASK, &saved, nullptr);
    sigaction(SIGUSR2, &old, nullptr);
    ASSERT_EQ(result, 42);
    const std::vector<std::string> fields = WaitForRecord(record);
    ASSERT_EQ(fields.size(), 7u);
    EXPECT_EQ(fields[5], "ignored-signals=0") << "our ignored SIGUSR2 stays with us";
    EXPECT_EQ(fields[6], "blocked-signals=0") << "our blocked SIGUSR1 stays with us";

    EXPECT_TRUE(e2e::Eventually([] { return e2e::ZombieChildren(getpid()).empty(); }));
}

// Libraries wait for the children they start themselves (GLib's g_spawn_sync,
// as GIO runs dbus-launch): our start-up takes none of them away.
TEST_F(X11Test, ALibraryWaitingForItsOwnChildGetsItsExitStatus) {
    char* argv[] = {const_cast<char*>("/bin/sh"), const_cast<char*>("-c"), const_cast<char*>("exit 3"), nullptr};
    gint status = -1;
    GError* error = nullptr;
    const gboolean ran =
        g_spawn_sync(nullptr, argv, nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, nullptr, &status, &error);
    ASSERT_TRUE(ran) << error->message;
    ASSERT_TRUE(WIFEXITED(status)) << "wait status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 3);
}

TEST_F(ShellOpenTest, ParametersArriveAsOneArgument) {
    const std::string program = PlaceProgram("Velmora");
    ShellOpenRequest request{nullptr, "open", program, "/S $(touch pwned-dollar) two", root, 1};
    ASSERT_EQ(platform().ShellOpen(request), 42);
    const std::vector<std::string> fields = WaitForRecord(record);
    ASSERT_EQ(fields.size(), 8u);
    EXPECT_EQ(fields[0], root);
    EXPECT_EQ(fields[1], "2");
    EXPECT_EQ(fields[3], "/S $(touch pwned-dollar) two");
}

TEST_F(ShellOpenTest, FailuresReportShellExecuteErrors) {
    const std::string program = PlaceProgram("Velmora");
    struct Case {
        const char* what;
        std::string file, directory;
        int result;
    };
    const Case cases[] = {
        {"missing file", root + "/nothing.exe", root, 2},
        {"folder", root + "/Velmora", root, 2},
        {"missing working folder", program, root + "/gone", 2},
    };
    for (const Case& c : cases) {
        ShellOpenRequest request{nullptr, "open", c.file, "", c.directory, 1};
        EXPECT_EQ(platform().ShellOpen(request), c.result) << c.what;
    }
}

TEST_F(ShellOpenTest, ScriptsWithTheirInterpreterLineRunAsPrograms) {
    const std::string script = root + "/Setup.sh";
    WriteFile(script, "#!/bin/sh\nexec \"" + std::string(RECORD_START_PROGRAM) + "\" \"$@\"\n");
    chmod(script.c_str(), 0755);
    ShellOpenRequest request{nullptr, "open", script, "", root, 1};
    ASSERT_EQ(platform().ShellOpen(request), 42);
    const std::vector<std::string> fields = WaitForRecord(record);
    ASSERT_EQ(fields.size(), 7u);
    EXPECT_EQ(fields[0], root);
}

// GIO reads the desktop's associations once per process, so each of these
// runs in a child with its own XDG folders.
class DocumentTest : public ShellOpenTest {
protected:
    int OpenInChild(const std::string& document, const std::string& dataDirs, const std::string& directory = {}) {
        int pipe[2];
        EXPECT_EQ(::pipe(pipe), 0);
        const pid_t child = fork();
        if (child == 0) {
            close(pipe[0]);
            setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
            setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
            setenv("XDG_DATA_DIRS", dataDirs.c_str(), 1);
            ShellOpenRequest request{nullptr, "open", document, "", directory.empty() ? root : directory, 1};
            const int result = linux_desktop::ShellOpen(request);
            [[maybe_unused]] auto written = write(pipe[1], &result, sizeof result);
            _exit(0);
        }
        close(pipe[1]);
        int result = -1;
        if (read(pipe[0], &result, sizeof result) != sizeof result) result = -1;
        close(pipe[0]);
        return result;
    }
    void NoApplications() {
        mkdir((root + "/data").c_str(), 0755);
        mkdir((root + "/config").c_str(), 0755);
    }
    // The viewer opens files of `types`; `entryLines` go into its desktop
    // entry as they stand.
    void RegisterViewer(const std::string& entryLines = "", const std::vector<std::string>& types = {"text/plain"}) {
        mkdir((root + "/data").c_str(), 0755);
        mkdir((root + "/data/applications").c_str(), 0755);
        mkdir((root + "/config").c_str(), 0755);
        std::string mimeTypes, defaults;
        for (const std::string& type : types) {
            mimeTypes += type + ";";
            defaults += type + "=velmora-test-viewer.desktop\n";
        }
        WriteFile(root + "/data/applications/velmora-test-viewer.desktop",
                  "[Desktop Entry]\nType=Application\nName=Test viewer\nExec=" +
                      std::string(RECORD_START_PROGRAM) + " %f\nMimeType=" + mimeTypes + "\n" + entryLines);
        WriteFile(root + "/config/mimeapps.list", "[Default Applications]\n" + defaults);
    }
};

TEST_F(DocumentTest, OpensWithTheRegisteredApplicationAndThePathAsItsArgument) {
    RegisterViewer();
    const std::string folder = root + "/$(touch pwned-dollar) `touch pwned-backtick`; x";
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
    NoApplications();
    const std::string document = root + "/ReadMe.velmora";
    WriteFile(document, std::string("\x01\x02\x03\x04\xFF\xFE", 6));
    EXPECT_EQ(OpenInChild(document, root + "/no-such-folder"), 31);
}

// exFAT, NTFS and discs without Rock Ridge show every file executable: the
// bit alone must not make a read-me a program.
TEST_F(DocumentTest, AnExecutableReadMeOpensInItsViewerWorkingInTheGivenFolder) {
    RegisterViewer();
    const std::string folder = root + "/medium";
    mkdir(folder.c_str(), 0755);
    const std::string document = folder + "/ReadMe.txt";
    WriteFile(document, "Velmora 5\ntouch pwned-semicolon\n");
    chmod(document.c_str(), 0755);
    EXPECT_EQ(OpenInChild(document, "/usr/share", folder), 42);
    const std::vector<std::string> fields = WaitForRecord(record);
    ASSERT_EQ(fields.size(), 8u);
    EXPECT_EQ(fields[0], folder) << "working folder";
    EXPECT_EQ(fields[3], document);
    EXPECT_NE(access((folder + "/pwned-semicolon").c_str(), F_OK), 0);
}

TEST_F(DocumentTest, AnApplicationThatNamesItsOwnFolderWorksThere) {
    const std::string own = root + "/viewer's own";
    mkdir(own.c_str(), 0755);
    RegisterViewer("Path=" + own + "\n");
    const std::string document = root + "/ReadMe.txt";
    WriteFile(document, "Velmora 5\n");
    EXPECT_EQ(OpenInChild(document, "/usr/share", root), 42);
    const std::vector<std::string> fields = WaitForRecord(record);
    ASSERT_EQ(fields.size(), 8u);
    EXPECT_EQ(fields[0], own) << "working folder";
}

// As Wine registers itself for them on a desktop that has it.
TEST_F(DocumentTest, AWindowsInstallerGoesToTheApplicationForWindowsPrograms) {
    RegisterViewer("", {"application/x-ms-dos-executable"});
    const std::string folder = root + "/Velmora";
    mkdir(folder.c_str(), 0755);
    const std::string installer = folder + "/Setup.exe";
    WriteFile(installer, std::string("MZ\x90\0\3\0\0\0", 8) + std::string(120, '\0'));
    chmod(installer.c_str(), 0755);
    EXPECT_EQ(OpenInChild(installer, "/usr/share", folder), 42);
    const std::vector<std::string> fields = WaitForRecord(record);
    ASSERT_EQ(fields.size(), 8u);
    EXPECT_EQ(fields[0], folder) << "working folder";
    EXPECT_EQ(fields[3], installer);
}

// The name decides first, by the desktop's MIME globs: a name of a
// document's type opens in its viewer even when the file is a program of
// this machine with its execute bit, whatever the case of its letters or
// whether it has an extension at all; a name of no type, or of a program's,
// runs it.
TEST_F(DocumentTest, ANameOfADocumentsTypeOpensEvenAProgram) {
    RegisterViewer("", {"text/plain", "text/x-readme", "text/markdown"});
    struct Case {
        const char* name;
        bool started;  // as a program, not opened in the viewer
    };
    const Case cases[] = {
        {"Setup", true},       {"Setup.exe", true},   {"SETUP.EXE", true}, {"Setup.sh", true},
        {"setup.bin", true},  // a glob for no type in particular
        {"ReadMe.txt", false}, {"README.TXT", false}, {"README", false},   {"README.md", false},
    };
    for (const Case& c : cases) {
        unlink(record.c_str());
        const std::string file = root + "/" + c.name;
        e2e::CopyProgram(RECORD_START_PROGRAM, file);
        EXPECT_EQ(OpenInChild(file, "/usr/share"), 42) << c.name;
        const std::vector<std::string> fields = WaitForRecord(record);
        ASSERT_GE(fields.size(), 7u) << c.name;
        if (c.started) {
            EXPECT_EQ(fields[1], "1") << c.name << " was not started as a program";
            EXPECT_EQ(fields[2], file) << c.name;
        } else {
            ASSERT_EQ(fields[1], "2") << c.name << " was not opened in its viewer";
            EXPECT_EQ(fields[3], file) << c.name;
        }
    }
}

// Files that are no program of this machine go to the application registered
// for their type, whatever their execute bit says. With one registered for
// each type, a file wrongly started (which fails: ENOEXEC for a foreign
// program, EACCES without the execute bit) and one rightly opened end apart.
TEST_F(DocumentTest, FilesThatAreNoProgramToRunHereOpenInTheirApplication) {
    RegisterViewer("", {"text/plain", "application/x-executable", "application/x-ms-dos-executable"});
    const std::string native = e2e::ReadText(RECORD_START_PROGRAM);
    ASSERT_GT(native.size(), 20u);
    std::string foreign = native;
    foreign[18] = char(foreign[18] ^ 0x7F);  // e_machine: another architecture
    std::string otherClass = native;
    otherClass[4] = otherClass[4] == 1 ? 2 : 1;  // EI_CLASS: the other word size
    struct Case {
        const char* name;
        std::string content;
        mode_t mode;
    };
    const Case cases[] = {
        {"Setup.exe", std::string("MZ\x90\0\3\0\0\0", 8) + std::string(120, '\0'), 0755},
        {"ReadMe.txt", "Velmora 5\n", 0755},
        {"foreign-machine", foreign, 0755},
        {"foreign-class", otherClass, 0755},
        {"empty", "", 0755},
        {"native-not-executable", native, 0644},
    };
    for (const Case& c : cases) {
        unlink(record.c_str());
        const std::string file = root + "/" + c.name;
        WriteFile(file, c.content);
        chmod(file.c_str(), c.mode);
        EXPECT_EQ(OpenInChild(file, "/usr/share"), 42) << c.name;
        const std::vector<std::string> fields = WaitForRecord(record);
        ASSERT_EQ(fields.size(), 8u) << c.name;
        EXPECT_EQ(fields[3], file) << c.name << " was not opened in its viewer";
    }
}

}  // namespace
}  // namespace x11test
