#include "Shell.h"

#include "DefaultApplication.h"
#include "SessionBus.h"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace plat::linux_desktop {

namespace {

// ShellExecute's error results that we produce.
enum : int {
    kOutOfResources = 0,
    kFileNotFound = 2,
    kPathNotFound = 3,
    kAccessDenied = 5,
    kOutOfMemory = 8,
    kNoAssociation = 31,
    kStarted = 42,
};

int ResultFor(int error) {
    switch (error) {
        case ENOENT: return kFileNotFound;
        case ENOTDIR: return kPathNotFound;
        case EACCES:
        case EPERM: return kAccessDenied;
        case ENOMEM: return kOutOfMemory;
        case ENOEXEC: return kNoAssociation;
        default: return kOutOfResources;
    }
}

// What a child tells through the pipe before it ends: why it failed.
void Report(int pipe, int error) {
    while (write(pipe, &error, sizeof error) < 0 && errno == EINTR) {
    }
}

// The started program's side of the fork: the state of a fresh process, then
// the program. Only async-signal-safe calls: we may have other threads, whose
// locks the fork copied held.
[[noreturn]] void BecomeProgram(const char* file, char* const* argv, char* const* envp, const char* folder,
                                int report) {
    // Dispositions of a fresh process: handlers would go with the exec, but an
    // ignored signal would stay ignored in the program.
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    for (int number = 1; number < NSIG; ++number) sigaction(number, &byDefault, nullptr);
    // Its own session, so that it outlives us and our terminal; and it must
    // not read the terminal we may have been started from.
    bool ready = setsid() >= 0;
    if (ready) {
        const int in = open("/dev/null", O_RDONLY);
        ready = in >= 0 && (in == STDIN_FILENO || (dup2(in, STDIN_FILENO) == STDIN_FILENO && close(in) == 0));
    }
    ready = ready && (!folder || chdir(folder) == 0);
    if (ready) {
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execve(file, argv, envp);
    }
    Report(report, errno);
    _exit(127);
}

// The program is started by a child of ours that ends at once, so that the
// program is no child of ours: we never wait for it, and when it ends the
// system reaps it, not we. No handler for SIGCHLD is needed, and none of
// the libraries' own children is taken from them. We wait only for that
// brief child, and until the program's exec has succeeded or failed, as
// ShellExecute does to give its result.
int StartProgram(const ShellOpenRequest& request) {
    // Everything the children need is made before the fork.
    std::vector<char*> argv{const_cast<char*>(request.file.c_str())};
    // Windows hands a program its parameters as one command-line tail; we pass
    // them as one argument and never through a shell.
    if (!request.parameters.empty()) argv.push_back(const_cast<char*>(request.parameters.c_str()));
    argv.push_back(nullptr);
    const std::vector<char*> envp = InheritedEnvironment();
    const char* folder = request.directory.empty() ? nullptr : request.directory.c_str();

    // Closed by the program's exec: what comes through first is why it failed.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return ResultFor(errno);
    // No handler of ours may run in a child before the program's are reset.
    sigset_t all, saved;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &saved);
    const pid_t middle = fork();
    if (middle == 0) {
        close(report[0]);
        const pid_t program = fork();
        if (program == 0) BecomeProgram(request.file.c_str(), argv.data(), envp.data(), folder, report[1]);
        if (program < 0) Report(report[1], errno);
        _exit(0);
    }
    const int forkError = errno;
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    close(report[1]);

    int error = middle < 0 ? forkError : 0;
    if (middle > 0) {
        int reported = 0;
        ssize_t got;
        while ((got = read(report[0], &reported, sizeof reported)) < 0 && errno == EINTR) {
        }
        int status = 0;
        while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
        }
        if (got == ssize_t(sizeof reported)) error = reported;
        else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) error = ECHILD;
    }
    close(report[0]);
    return error == 0 ? kStarted : ResultFor(error);
}

// A file's first bytes: an ELF file's identification, type and machine.
struct FileStart {
    static constexpr std::size_t kMachine = EI_NIDENT + 2;  // e_machine, after e_type
    unsigned char bytes[kMachine + 2] = {};
    bool complete = false;  // all of them were there
};

FileStart ReadStart(const char* path) {
    FileStart start;
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return start;
    start.complete = read(fd, start.bytes, sizeof start.bytes) == ssize_t(sizeof start.bytes);
    close(fd);
    return start;
}

// A program this system runs itself: a script for its interpreter, or an ELF
// file of our own class, byte order and machine. Anything else marked
// executable (a text on exFAT, NTFS or a disc without Rock Ridge, where every
// file shows the bit; a Windows program) is a document for its application.
bool NativeProgram(const std::string& path) {
    const FileStart file = ReadStart(path.c_str());
    if (file.bytes[0] == '#' && file.bytes[1] == '!') return true;
    static const FileStart own = ReadStart("/proc/self/exe");
    constexpr std::size_t kMachine = FileStart::kMachine;
    return file.complete && own.complete && std::memcmp(file.bytes, ELFMAG, SELFMAG) == 0 &&
           file.bytes[EI_CLASS] == own.bytes[EI_CLASS] && file.bytes[EI_DATA] == own.bytes[EI_DATA] &&
           file.bytes[kMachine] == own.bytes[kMachine] && file.bytes[kMachine + 1] == own.bytes[kMachine + 1];
}

int OpenDocument(const ShellOpenRequest& request) {
    return OpenWithDefaultApplication(request.file, request.directory) ? kStarted : kNoAssociation;
}

int HasInterpreter(dl_phdr_info* info, std::size_t, void* found) {
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i)
        if (info->dlpi_phdr[i].p_type == PT_INTERP) *static_cast<bool*>(found) = true;
    return 1;  // the first object is the program itself
}

// Run through the dynamic loader by name (as from a FAT stick, where the
// launcher has no execute bit), the kernel started the loader: /proc/self/exe
// names it, and a dynamic program sees no interpreter base. The loader then
// gives the program's own path as argv[0].
bool StartedThroughTheLoader() {
    bool dynamic = false;
    dl_iterate_phdr(HasInterpreter, &dynamic);
    return dynamic && getauxval(AT_BASE) == 0 && program_invocation_name[0];
}

}  // namespace

std::string ProgramPath() {
    char path[PATH_MAX];
    const char* self = StartedThroughTheLoader() ? program_invocation_name : "/proc/self/exe";
    return realpath(self, path) ? std::string(path) : std::string();
}

bool FileExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

int ShellOpen(const ShellOpenRequest& request) {
    if (!FileExists(request.file)) return kFileNotFound;
    // As the Windows shell decides, by the name first: a name of a document's
    // type is opened as that document, whatever the file's execute bit, its
    // first bytes or where a link points. What the file holds decides only
    // for the other names; it is asked first, as it is cheap and most
    // documents fail it, so that the name's type is looked up only where it
    // can change the outcome.
    const bool program = access(request.file.c_str(), X_OK) == 0 && NativeProgram(request.file) &&
                         NameGivesNoDocumentType(request.file);
    return program ? StartProgram(request) : OpenDocument(request);
}

}  // namespace plat::linux_desktop
