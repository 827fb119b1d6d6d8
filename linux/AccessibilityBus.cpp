#include "AccessibilityBus.h"

#include "Accessibility.h"
#include "SessionBus.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace plat::linux_desktop {

namespace {

bool IsSocket(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

// Whether a D-Bus address may lead to a running bus: a socket path must be
// there (an address left behind by a bus that has gone leads nowhere);
// any other kind of address can only be tried.
bool MayLead(const std::string& addresses) {
    std::size_t start = 0;
    while (start < addresses.size()) {
        std::size_t end = addresses.find(';', start);
        if (end == std::string::npos) end = addresses.size();
        const std::string address = addresses.substr(start, end - start);
        start = end + 1;
        const std::string prefix = "unix:path=";
        if (address.rfind(prefix, 0) != 0) return !address.empty();
        const std::string path = address.substr(prefix.size(), address.find(',') - prefix.size());
        // An escaped character ("%2c") is not worth unescaping: just try it.
        if (path.find('%') != std::string::npos || IsSocket(path)) return true;
    }
    return false;
}

}  // namespace

bool BridgeDisabled() {
    const char* disabled = std::getenv("NO_AT_BRIDGE");
    return disabled && std::strcmp(disabled, "1") == 0;
}

const char* FixedBusAddress() {
    const char* address = std::getenv("AT_SPI_BUS_ADDRESS");
    return address && *address ? address : nullptr;
}

bool BusRuns(const AccessibleDisplay& display) {
    if (BridgeDisabled()) return false;
    if (const char* address = FixedBusAddress()) return MayLead(address);
    if (const std::string address = display.AnnouncedBus(); !address.empty()) return MayLead(address);
    // Short of those two, the bridge asks the session bus for the address: it
    // cannot use the socket below where no session bus can be reached.
    if (VariableOfOurOwn()) return false;
    std::string folder;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
        folder = runtime;
    else if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache)
        folder = cache;
    else if (const char* home = std::getenv("HOME"); home && *home)
        folder = std::string(home) + "/.cache";
    const char* name = std::getenv("DISPLAY");
    if (folder.empty() || !name) return false;
    std::string socket = folder + "/at-spi/bus" + name;
    if (const auto colon = socket.find(':', folder.size()); colon != std::string::npos) socket[colon] = '_';
    return IsSocket(socket);
}

}  // namespace plat::linux_desktop
