// Stands in for the installer (copied as Setup.exe) and for the read-me
// viewer (copied as "viewer"): it writes down how it was started into the
// folder the tests name, then exits or, when asked, lingers.
//
// A record is a list of NUL-ended fields, since the paths it holds may contain
// newlines: program name, working folder, pid, parent pid, session id,
// argument count, the arguments, then the environment.
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <string>

extern char** environ;

namespace {

void Add(std::string& record, const std::string& field) {
    record += field;
    record += '\0';
}

std::string CurrentFolder() {
    // The medium's path may be longer than PATH_MAX-sized buffers allow.
    char* folder = get_current_dir_name();
    std::string result = folder ? folder : "";
    free(folder);
    return result;
}

std::string OwnName() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "";
    path[n] = '\0';
    const char* slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

bool WriteAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const char* folder = getenv("AUTORUN_E2E_RECORDS");
    if (!folder) return 2;

    std::string record;
    Add(record, OwnName());
    Add(record, CurrentFolder());
    Add(record, std::to_string(getpid()));
    Add(record, std::to_string(getppid()));
    Add(record, std::to_string(getsid(0)));
    Add(record, std::to_string(argc));
    for (int i = 0; i < argc; ++i) Add(record, argv[i]);
    for (char** variable = environ; *variable; ++variable) Add(record, *variable);

    // Written aside and renamed, so a test never reads half a record.
    const std::string base = std::string(folder) + "/" + OwnName() + "-" + std::to_string(getpid());
    const std::string partial = base + ".partial";
    const int fd = open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) return 3;
    const bool written = WriteAll(fd, record);
    if (close(fd) != 0 || !written) return 3;
    if (rename(partial.c_str(), (base + ".record").c_str()) != 0) return 3;

    if (const char* linger = getenv("AUTORUN_E2E_LINGER_MS")) {
        const long ms = atol(linger);
        timespec pause{ms / 1000, (ms % 1000) * 1000000L};
        while (nanosleep(&pause, &pause) != 0) {
        }
    }
    return 0;
}
