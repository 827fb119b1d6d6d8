// Speaks the windows' accessible content to Linux screen readers: AT-SPI2 on
// the accessibility bus, through ATK and its AT-SPI bridge. Neither is linked
// into the program: they are loaded after the first frame, and only when an
// accessibility bus runs, so a start-up without one pays nothing and a
// system without them still runs the launcher. What it needs of the display
// it asks the display layer.
#pragma once

#include "Platform.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat::linux_desktop {

// The display's own name for one of its windows: an X window's id.
using WindowId = std::uintptr_t;

// What the bridge asks of the display layer whose windows it shows.
class AccessibleDisplay {
public:
    // The accessibility bus's address as the display announces it (X11: the
    // root window's AT_SPI_BUS), or "".
    virtual std::string AnnouncedBus() const = 0;
    // Where the top-left of `window`'s client area is on the screen.
    virtual void ScreenOrigin(WindowId window, int& x, int& y) const = 0;
    // Gives `window` the input focus, as a screen reader asks.
    virtual void Activate(WindowId window) const = 0;

protected:
    ~AccessibleDisplay() = default;  // never owned through this interface
};

class Accessibility {
public:
    explicit Accessibility(const AccessibleDisplay& display);
    Accessibility(const Accessibility&) = delete;
    Accessibility& operator=(const Accessibility&) = delete;
    ~Accessibility();

    // A window shows `content` from now until RemoveWindow.
    void AddWindow(WindowId window, AccessibleContent& content);
    void RemoveWindow(WindowId window);

    // Joins the accessibility bus if one runs; only the first call looks.
    void Start();
    // Joined: the event loop must then wait through Wait.
    bool Serving() const;
    // Sleeps until the display connection `displayFd` or the bus has
    // something to read, and serves the bus.
    void Wait(int displayFd);

    struct Bridge;

private:
    struct Registered {
        WindowId window;
        AccessibleContent* content;
    };

    const AccessibleDisplay& display_;
    std::vector<Registered> windows_;
    std::unique_ptr<Bridge> bridge_;
};

}  // namespace plat::linux_desktop
