// Keeping the libraries we load from starting a session bus of their own.
#pragma once

#include <vector>

namespace plat::linux_desktop {

// GIO asks for the session bus whenever it opens a document (to announce the
// launch), and so does gvfs, GIO's module, when a file is first used. Where
// no bus runs, GIO starts one through dbus-launch, which outlives us and
// writes into the home folder; libdbus, the accessibility bridge's, would
// too. Where none can be reached, this gives our process alone a bus address
// that no library can start a bus for, so that asking for the bus fails at once.
// Call at start-up, before the first frame: it may change the environment.
void KeepSessionBusFromStarting();

// Our environment as we were given it, for the programs we start: without
// the address set for us alone. The pointers stay valid while the
// environment is not changed.
std::vector<char*> InheritedEnvironment();
// The variable set for us alone, or null when none is.
const char* VariableOfOurOwn();

}  // namespace plat::linux_desktop
