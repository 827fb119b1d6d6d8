#include "X11Shell.h"

#include "DefaultApplication.h"

#include <elf.h>
#include <link.h>
#include <signal.h>
#include <spawn.h>
#include <fcntl.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

extern char** environ;

namespace plat::x11 {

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

template <typename T, int (*Init)(T*), int (*Destroy)(T*)>
class SpawnSetting {
public:
    SpawnSetting() { Init(&value_); }
    ~SpawnSetting() { Destroy(&value_); }
    SpawnSetting(const SpawnSetting&) = delete;
    SpawnSetting& operator=(const SpawnSetting&) = delete;
    T* get() { return &value_; }

private:
    T value_;
};
using SpawnActions = SpawnSetting<posix_spawn_file_actions_t, posix_spawn_file_actions_init,
                                  posix_spawn_file_actions_destroy>;
using SpawnAttributes = SpawnSetting<posix_spawnattr_t, posix_spawnattr_init, posix_spawnattr_destroy>;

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

int StartProgram(const ShellOpenRequest& request) {
    SpawnActions actions;
    // The started program must not read the terminal we may have been started from.
    posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (!request.directory.empty())
        posix_spawn_file_actions_addchdir_np(actions.get(), request.directory.c_str());

    SpawnAttributes attributes;
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    // Its own session, so it outlives us and our terminal; and the signal
    // dispositions of a fresh process, not our ignored SIGCHLD.
    posix_spawnattr_setflags(attributes.get(),
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    posix_spawnattr_setsigdefault(attributes.get(), &all);
    posix_spawnattr_setsigmask(attributes.get(), &none);

    // Windows hands a program its parameters as one command-line tail; we pass
    // them as one argument and never through a shell.
    std::vector<char*> argv{const_cast<char*>(request.file.c_str())};
    if (!request.parameters.empty()) argv.push_back(const_cast<char*>(request.parameters.c_str()));
    argv.push_back(nullptr);

    pid_t child = 0;
    const int error =
        posix_spawn(&child, request.file.c_str(), actions.get(), attributes.get(), argv.data(), environ);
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

void IgnoreChildExits() {
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    action.sa_flags = SA_NOCLDWAIT;
    sigemptyset(&action.sa_mask);
    sigaction(SIGCHLD, &action, nullptr);
}

int ShellOpen(const ShellOpenRequest& request) {
    if (!FileExists(request.file)) return kFileNotFound;
    const bool program = access(request.file.c_str(), X_OK) == 0 && NativeProgram(request.file);
    return program ? StartProgram(request) : OpenDocument(request);
}

}  // namespace plat::x11
