// Speaks the windows' accessible content to Linux screen readers: AT-SPI2 on
// the accessibility bus, through ATK and its AT-SPI bridge. Neither is linked
// into the program: they are loaded after the first frame, and only when an
// accessibility bus runs, so a start-up without one pays nothing and a
// system without them still runs the launcher. What it needs of the display
// it asks the display layer.
#pragma once

#include "Keysyms.h"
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

// A key press or release as the display reported it, for screen readers,
// which take keys in X's terms whatever the display speaks.
struct KeyReport {
    bool press = true;
    unsigned state = 0;       // the modifier and button bits held before it
    Keysym keysym = 0;        // as the modifiers make it: Shift+Tab is ISO_Left_Tab
    char32_t character = 0;   // what it types, or 0
    const char* name = "";    // the keysym's name: "Tab", "KP_Enter", "a"
    unsigned keycode = 0;     // the key's own code on the keyboard
    std::uint32_t time = 0;   // the display's clock, in milliseconds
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

    // Joins the accessibility bus if one runs.
    void Start();
    // Joined: the event loop must then wait through Wait.
    bool Serving() const;
    // Not joined, but a bus the display announces later would be: the
    // display layer then calls Start again. False where none ever could be
    // (screen readers turned off, a fixed bus address that leads nowhere,
    // no bridge library).
    bool AwaitsBus() const;

    // Whether keys must go through OfferKey first: a screen reader listens
    // to them, or has taken a press whose release is still to come.
    bool TakesKeys() const { return bridge_ && KeysHeld(); }
    // Hands a key to the screen readers' listeners before the window sees
    // it; true when a listener took it and the window must not. A press
    // decides for its release, so the window never sees one without the
    // other.
    bool OfferKey(const KeyReport& key);
    // Sleeps until the display connection `displayFd` or the bus has
    // something to read, and serves the bus.
    void Wait(int displayFd);

    struct Bridge;

private:
    struct Registered {
        WindowId window;
        AccessibleContent* content;
    };

    bool KeysHeld() const;

    const AccessibleDisplay& display_;
    std::vector<Registered> windows_;
    std::unique_ptr<Bridge> bridge_;
    bool bridgeMissing_ = false;
};

}  // namespace plat::linux_desktop
