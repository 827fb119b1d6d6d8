// Stands in for the launcher on a medium: runs the Windows build lying
// beside it, Autorun.exe, under Wine in this same process, so the tests find
// its windows by this process's pid. The environment names the Wine prefix.
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

int main() {
    char self[PATH_MAX];
    if (!realpath("/proc/self/exe", self)) return 2;
    std::string program = self;
    program = program.substr(0, program.rfind('/') + 1) + "Autorun.exe";
    const char* argv[] = {"wine", program.c_str(), nullptr};
    execvp(argv[0], const_cast<char**>(argv));
    return 127;
}
