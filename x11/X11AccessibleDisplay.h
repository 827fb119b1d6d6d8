// What the accessibility bridge asks of X: where a window is on the screen,
// activating it, and the bus the root window names.
#pragma once

#include "Accessibility.h"

#include <string>

namespace plat::x11 {

class Connection;

class X11AccessibleDisplay final : public linux_desktop::AccessibleDisplay {
public:
    explicit X11AccessibleDisplay(const Connection& connection) : connection_(connection) {}

    // The root window's AT_SPI_BUS, which the bus launcher sets on X11.
    std::string AnnouncedBus() const override;
    void ScreenOrigin(linux_desktop::WindowId window, int& x, int& y) const override;
    void Activate(linux_desktop::WindowId window) const override;

private:
    const Connection& connection_;
};

}  // namespace plat::x11
