// The display's resources as a desktop sets them (the root window's
// RESOURCE_MANAGER, what a settings daemon or `xrdb` writes: Xft.dpi and
// Xft's other rendering settings), read with Xlib's syntax and matching
// rules but without Xlib's resource database, whose first use loads Xlib's
// locale database: 3.4 M instructions, a fifth of the launcher's start-up.
#pragma once

#include <X11/Xlib.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat::x11 {

class ResourceString {
public:
    explicit ResourceString(std::string_view text);

    // What XGetDefault(display, program, name) gives: the value of the entry
    // that matches program.name (classes Program.Name) with the highest
    // precedence, the last one written among equals; none if none matches.
    std::optional<std::string> Value(std::string_view program, std::string_view name) const;

private:
    struct Component {
        bool loose;  // bound by "*": any number of levels may come first
        std::string text;
    };
    struct Entry {
        std::vector<Component> components;
        std::string value;
    };
    std::vector<Entry> entries_;
};

// A number as C's strtod reads it in the C locale: after white space, an
// optional sign, digits with an optional fraction and exponent. None when
// the text does not start with one.
std::optional<double> LeadingNumber(std::string_view text);

// The screen's density in pixels per inch as Xft, GTK and Qt take it from
// `resources`: Xft.dpi, rounded to the nearest whole density; 96 where it is
// not set, not a number, or outside what screens have (48 to 960).
int ResourceDensity(const ResourceString& resources);

// Gives Xft the settings it would read from the display's resources itself
// (antialiasing, hinting, subpixel order, density...), taken from
// `resources`, before Xft first reads them. Call once, before any other Xft
// call on the display.
void InstallXftDefaults(Display* display, const ResourceString& resources);

}  // namespace plat::x11
