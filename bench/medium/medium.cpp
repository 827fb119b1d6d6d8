// A read-only FUSE view of a medium's folder that serves it as slowly as a
// real drive would, and writes down every request it served.
//
//   cold_medium [--cd | --usb | --rate BYTES_PER_S --access-ms MS] [--showexec]
//               --log FILE [--ready FILE] SOURCE MOUNTPOINT
//
// The drive model (--cd: 3.6 MB/s and 100 ms, a 24x CD drive; --usb: 25 MB/s
// and 1 ms, a USB 2.0 stick; MB = 10^6 bytes) charges
//   - an access for every read of file data that does not continue the
//     previous operation on the medium (the same file, from the byte after
//     the last one served), and for the first lookup or listing of a folder,
//     which reads that folder's records; a folder read once stays cached, so
//     its listing and every name in it are free from then on;
//   - the bytes of file data it reads, at the rate.
// Attributes, opens and closes cost nothing (the folder's records hold
// them). Every request is served in turn, as by one drive, and answered only
// once its modelled time has passed, so the wall clock sees the drive too.
//
// The kernel may keep what it learnt for the whole mount (names, attributes
// and file data), as for a real read-only medium: a fresh mount is a cold
// medium. Each served request is one line of the log:
//   <CLOCK_MONOTONIC ns when answered> <what> <path> <offset> <bytes> <access 0|1> <modelled µs>
// what: read (file data), list (a folder's listing), name (a name looked up,
// found or not) or info (the kernel's readahead for this mount, once).
//
// --showexec shows the files as a desktop mounts a FAT stick (udisks2's
// showexec): only .exe, .com and .bat files keep their execute bits.
// --ready FILE is created once the kernel talks to the mount. The program
// runs in the foreground and ends when the mount goes (or on SIGTERM, which
// unmounts it first, as does the death of the process that started it). It
// mounts through the kernel's FUSE device itself, so it needs root; run it
// in a mount namespace of its own.
#define FUSE_USE_VERSION 35
#include <fuse.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>
#include <string>
#include <vector>

namespace {

struct Model {
    double bytesPerSecond = 3.6e6;
    double accessSeconds = 0.1;
};

struct Medium {
    Model model;
    bool showexec = false;
    std::string source, log, ready;
    FILE* logFile = nullptr;
    // Where the drive's head is: the file and the byte after the last one read.
    std::string headFile;
    off_t headEnd = -1;
    std::set<std::string> readFolders;
};

Medium& State() { return *static_cast<Medium*>(fuse_get_context()->private_data); }

long long Now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

// Waits for what the model charges, then writes the request down.
void Serve(Medium& m, const char* what, const std::string& path, off_t offset, std::size_t bytes, bool access) {
    const double seconds = (access ? m.model.accessSeconds : 0) + bytes / m.model.bytesPerSecond;
    if (seconds > 0) {
        timespec pause;
        pause.tv_sec = time_t(seconds);
        pause.tv_nsec = long((seconds - double(pause.tv_sec)) * 1e9);
        while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
        }
    }
    std::fprintf(m.logFile, "%lld %s %s %lld %zu %d %.0f\n", Now(), what, path.c_str(), (long long)offset, bytes,
                 access ? 1 : 0, seconds * 1e6);
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A folder's records are read once, with one access; the head is then there.
bool ReadFolder(Medium& m, const std::string& folder) {
    if (!m.readFolders.insert(folder).second) return false;
    m.headFile.clear();
    m.headEnd = -1;
    return true;
}

bool Executable(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return false;
    std::string type = path.substr(dot + 1);
    for (char& c : type) c = char(std::tolower((unsigned char)c));
    return type == "exe" || type == "com" || type == "bat";
}

void* Init(fuse_conn_info* connection, fuse_config* config) {
    Medium& m = State();
    // A drive's readahead: the block layer's default for a CD drive or a
    // USB stick (read_ahead_kb 128), also FUSE's own.
    connection->max_readahead = 128 * 1024;
    // A read-only medium: whatever the kernel learnt stays true for the mount.
    config->entry_timeout = config->attr_timeout = config->negative_timeout = 86400;
    config->kernel_cache = 1;
    config->direct_io = 0;
    config->use_ino = 0;
    std::fprintf(m.logFile, "%lld info max_readahead %u 0 0 0\n", Now(), connection->max_readahead);
    if (!m.ready.empty()) {
        const int fd = open(m.ready.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd >= 0) close(fd);
    }
    return &m;
}

int GetAttr(const char* path, struct stat* info, fuse_file_info*) {
    Medium& m = State();
    const std::string name = path;
    const bool root = name == "/";
    const int status = lstat((m.source + name).c_str(), info) == 0 ? 0 : -errno;
    if (!root) Serve(m, "name", name, 0, 0, ReadFolder(m, FolderOf(name)));
    if (status == 0 && m.showexec && S_ISREG(info->st_mode) && !Executable(name))
        info->st_mode &= ~mode_t(S_IXUSR | S_IXGRP | S_IXOTH);
    return status;
}

int ReadLink(const char* path, char* buffer, std::size_t size) {
    Medium& m = State();
    const ssize_t n = readlink((m.source + path).c_str(), buffer, size - 1);
    if (n < 0) return -errno;
    buffer[n] = '\0';
    return 0;
}

int ReadDir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*, fuse_readdir_flags) {
    Medium& m = State();
    DIR* dir = opendir((m.source + path).c_str());
    if (!dir) return -errno;
    Serve(m, "list", path, 0, 0, ReadFolder(m, path));
    while (dirent* entry = readdir(dir)) fill(buffer, entry->d_name, nullptr, 0, fuse_fill_dir_flags(0));
    closedir(dir);
    return 0;
}

int Open(const char* path, fuse_file_info* file) {
    if ((file->flags & O_ACCMODE) != O_RDONLY) return -EROFS;
    const int fd = open((State().source + path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -errno;
    file->fh = uint64_t(fd);
    file->keep_cache = 1;
    return 0;
}

int Read(const char* path, char* buffer, std::size_t size, off_t offset, fuse_file_info* file) {
    Medium& m = State();
    const ssize_t n = pread(int(file->fh), buffer, size, offset);
    if (n < 0) return -errno;
    const bool access = m.headFile != path || m.headEnd != offset;
    m.headFile = path;
    m.headEnd = offset + n;
    Serve(m, "read", path, offset, std::size_t(n), access);
    return int(n);
}

int Release(const char*, fuse_file_info* file) {
    close(int(file->fh));
    return 0;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: cold_medium [--cd | --usb | --rate BYTES_PER_S --access-ms MS] [--showexec]\n"
                 "                   --log FILE [--ready FILE] SOURCE MOUNTPOINT\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    Medium m;
    std::vector<std::string> places;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool more = i + 1 < argc;
        if (arg == "--cd") m.model = Model{3.6e6, 0.1};
        else if (arg == "--usb") m.model = Model{25e6, 0.001};
        else if (arg == "--rate" && more) m.model.bytesPerSecond = std::atof(argv[++i]);
        else if (arg == "--access-ms" && more) m.model.accessSeconds = std::atof(argv[++i]) / 1000;
        else if (arg == "--showexec") m.showexec = true;
        else if (arg == "--log" && more) m.log = argv[++i];
        else if (arg == "--ready" && more) m.ready = argv[++i];
        else if (!arg.empty() && arg[0] != '-') places.push_back(arg);
        else return Usage();
    }
    if (places.size() != 2 || m.log.empty() || !(m.model.bytesPerSecond > 0) || m.model.accessSeconds < 0)
        return Usage();
    char source[PATH_MAX];
    if (!realpath(places[0].c_str(), source)) {
        std::perror(places[0].c_str());
        return 1;
    }
    m.source = source;
    m.logFile = std::fopen(m.log.c_str(), "we");
    if (!m.logFile) {
        std::perror(m.log.c_str());
        return 1;
    }
    setvbuf(m.logFile, nullptr, _IOLBF, 0);
    // Whoever started us may die without a word: the mount goes with it.
    prctl(PR_SET_PDEATHSIG, SIGTERM);

    fuse_operations operations{};
    operations.init = Init;
    operations.getattr = GetAttr;
    operations.readlink = ReadLink;
    operations.readdir = ReadDir;
    operations.open = Open;
    operations.read = Read;
    operations.release = Release;
    // One drive: one request at a time, in the foreground. Told to stop, it
    // unmounts and ends with 0.
    std::vector<std::string> options = {argv[0], "-o", "ro,default_permissions,fsname=medium,subtype=cold_medium"};
    std::vector<char*> optionArgv;
    for (std::string& o : options) optionArgv.push_back(o.data());
    fuse_args args = FUSE_ARGS_INIT(int(optionArgv.size()), optionArgv.data());
    int status = 1;
    if (fuse* f = fuse_new(&args, &operations, sizeof operations, &m)) {
        if (fuse_mount(f, places[1].c_str()) == 0) {
            fuse_session* session = fuse_get_session(f);
            if (fuse_set_signal_handlers(session) == 0) {
                const int ended = fuse_loop(f);
                status = ended == 0 || ended == SIGTERM || ended == SIGINT || ended == SIGHUP ? 0 : 1;
                fuse_remove_signal_handlers(session);
            }
            fuse_unmount(f);
        }
        fuse_destroy(f);
    }
    fuse_opt_free_args(&args);
    std::fclose(m.logFile);
    return status;
}
