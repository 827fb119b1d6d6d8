#include "SessionBus.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

extern char** environ;

namespace plat::linux_desktop {

namespace {

constexpr char kAddressVariable[] = "DBUS_SESSION_BUS_ADDRESS";
// A transport neither GLib nor libdbus knows: each fails to connect at once,
// without looking further and without starting anything.
constexpr char kNowhere[] = "disabled:";

bool addressIsOurs = false;

// Where GLib and libdbus look when no address is given: the user's bus in
// the runtime folder, a socket of our own there (libdbus does not follow a
// link to it; GLib does, so a link counts as no bus, for both).
bool UserBusThere() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return false;
    const std::string socket = std::string(runtime) + "/bus";
    struct stat info;
    return lstat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode) && info.st_uid == getuid();
}

}  // namespace

void KeepSessionBusFromStarting() {
    // An address we were given, even one that leads nowhere, is used as it
    // stands: only a missing one makes the libraries start a bus.
    if (addressIsOurs || std::getenv(kAddressVariable) || UserBusThere()) return;
    // setenv races with any other thread that reads the environment. This
    // runs before the first frame, while ours is the only thread: the
    // accessibility bridge is loaded after the first frame, and GIO, whose
    // first use starts GLib's worker thread, only once a button opens or
    // starts a file.
    addressIsOurs = setenv(kAddressVariable, kNowhere, 1) == 0;
}

std::vector<char*> InheritedEnvironment() {
    const std::size_t nameLength = sizeof kAddressVariable - 1;
    std::vector<char*> inherited;
    for (char** entry = environ; *entry; ++entry) {
        const bool ours = addressIsOurs && std::strncmp(*entry, kAddressVariable, nameLength) == 0 &&
                          (*entry)[nameLength] == '=';
        if (!ours) inherited.push_back(*entry);
    }
    inherited.push_back(nullptr);
    return inherited;
}

const char* VariableOfOurOwn() { return addressIsOurs ? kAddressVariable : nullptr; }

}  // namespace plat::linux_desktop
