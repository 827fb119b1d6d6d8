// Writes down how it was started, for the shell tests: working folder,
// arguments, standard input, session and signal state. One field per line
// would break on a path holding a newline, so fields end in NUL.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    const char* target = std::getenv("X11_TEST_RECORD");
    if (!target) return 2;

    std::string out;
    auto field = [&out](const std::string& s) {
        out += s;
        out += '\0';
    };
    char cwd[PATH_MAX];
    field(getcwd(cwd, sizeof cwd) ? cwd : "?");
    field(std::to_string(argc));
    for (int i = 0; i < argc; ++i) field(argv[i]);

    struct stat in, null;
    field(fstat(STDIN_FILENO, &in) == 0 && stat("/dev/null", &null) == 0 && in.st_rdev == null.st_rdev &&
                  S_ISCHR(in.st_mode)
              ? "stdin-null"
              : "stdin-other");
    field(getsid(0) == getpid() ? "own-session" : "shared-session");
    // Handlers end with the exec; what a starter can hand on is an ignored
    // signal and a blocked one. (A sanitizer's run-time installs handlers of
    // its own here before main: those are neither.)
    int ignored = 0, blocked = 0;
    sigset_t mask;
    sigprocmask(SIG_BLOCK, nullptr, &mask);
    for (int number = 1; number < NSIG; ++number) {
        struct sigaction action;
        if (sigaction(number, nullptr, &action) == 0 && action.sa_handler == SIG_IGN) ++ignored;
        if (sigismember(&mask, number) == 1) ++blocked;
    }
    field("ignored-signals=" + std::to_string(ignored));
    field("blocked-signals=" + std::to_string(blocked));

    // Whole or nothing: the test waits for the final name to appear.
    const std::string unfinished = std::string(target) + ".tmp";
    FILE* f = std::fopen(unfinished.c_str(), "wb");
    if (!f) return 3;
    std::fwrite(out.data(), 1, out.size(), f);
    std::fclose(f);
    return std::rename(unfinished.c_str(), target) == 0 ? 0 : 4;
}
