// Whether the screen readers' bus runs, told from cheap signs without
// loading the bridge: the program starts the bridge only where it has a bus
// to join.
#pragma once

namespace plat::linux_desktop {

class AccessibleDisplay;

// Screen readers turned off for this program, as toolkits honour it.
bool BridgeDisabled();
// The bus address the environment fixes, which the bridge would take
// whatever else announces one; or null.
const char* FixedBusAddress();
// Cheap signs of a running accessibility bus, in the order the bridge
// itself looks for one: the variable, the bus the display announces (on X11
// the root window's property), and the bus launcher's socket for this
// display.
bool BusRuns(const AccessibleDisplay& display);

}  // namespace plat::linux_desktop
