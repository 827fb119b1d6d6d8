// Stands in for the launcher on a medium: runs the real one, which lies
// beside it as Autorun.real, under strace. With -D the tracer runs as a
// detached grandchild, so the launcher keeps this process's pid and the tests
// find its windows as usual. The environment names the log and the working
// folder.
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

int main() {
    const char* log = getenv("AUTORUN_TRACE_LOG");
    const char* folder = getenv("AUTORUN_TRACE_FOLDER");
    char self[PATH_MAX];
    if (!log || !folder || !realpath("/proc/self/exe", self)) return 2;
    std::string program = self;
    program = program.substr(0, program.rfind('/') + 1) + "Autorun.real";
    if (chdir(folder) != 0) return 2;

    // Every call that names a file, starts a process or can change a file
    // through a descriptor.
    const char* argv[] = {"strace", "-D", "-ff", "-qq", "-s", "256", "-o", log, "-e",
                          "trace=%file,%process,write,ftruncate,fallocate,fchmod,fchown,fsetxattr,fremovexattr",
                          program.c_str(), nullptr};
    execvp(argv[0], const_cast<char**>(argv));
    return 127;
}
