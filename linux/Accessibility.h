// Speaks the windows' accessible content to Linux screen readers: AT-SPI2 on
// the accessibility bus, through ATK and its AT-SPI bridge. Neither is linked
// into the program: they are loaded after the first frame, and only when an
// accessibility bus runs, so a start-up without one pays nothing and a
// system without them still runs the launcher.
#pragma once

#include "Platform.h"

#include <X11/Xlib.h>

#include <memory>
#include <vector>

namespace plat::x11 {

class Connection;

class Accessibility {
public:
    explicit Accessibility(Connection& connection);
    Accessibility(const Accessibility&) = delete;
    Accessibility& operator=(const Accessibility&) = delete;
    ~Accessibility();

    // A window shows `content` from now until RemoveWindow.
    void AddWindow(::Window window, AccessibleContent& content);
    void RemoveWindow(::Window window);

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
        ::Window window;
        AccessibleContent* content;
    };

    Connection& connection_;
    std::vector<Registered> windows_;
    std::unique_ptr<Bridge> bridge_;
};

}  // namespace plat::x11
