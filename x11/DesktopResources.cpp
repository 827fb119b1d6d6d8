#include "DesktopResources.h"

#include <X11/Xft/Xft.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <tuple>
#include <utility>

// The display's own record, for the one field Xlib offers no call for; last,
// as it defines min and max.
#include <X11/Xlibint.h>
#undef min
#undef max

namespace plat::x11 {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsOctal(char c) { return c >= '0' && c <= '7'; }
// Where a component of a resource's name ends.
bool EndsComponent(char c) { return c == '.' || c == '*' || c == ':' || IsBlank(c) || c == '\n'; }

// How an entry's component meets one level of the name looked up: by the
// name itself, by its class, by "?" (which Xlib never takes for the last
// level); or not at all.
int MatchOf(const std::string& component, std::string_view name, std::string_view className, bool last) {
    if (component == name) return 3;
    if (component == className) return 2;
    if (component == "?" && !last) return 1;
    return 0;
}

}  // namespace

// Xlib's syntax (the Xlib manual's resource file format, as
// XrmGetStringDatabase reads it): one entry a line, "!" a comment, "#" a
// directive (include, which the server's string never needs); a name of
// components bound by "." or "*" (a run of them binds loosely if one is a
// "*"), blanks round it, a ":", blanks, and the value to the end of the
// line, where a backslash before the line's end goes on on the next, "\n"
// is a newline, "\\" a backslash, "\ooo" an octal character and a
// backslash before anything else gives that character.
ResourceString::ResourceString(std::string_view text) {
    std::size_t at = 0;
    const std::size_t size = text.size();
    auto peek = [&] { return at < size ? text[at] : '\0'; };
    auto skipLine = [&] {
        // To the end of the line; a backslash carries the line on.
        while (at < size && text[at] != '\n') at += text[at] == '\\' && at + 1 < size ? 2 : 1;
        ++at;
    };
    while (at < size) {
        while (IsBlank(peek())) ++at;
        const char first = peek();
        if (first == '\n' || first == '\0') {
            ++at;
            continue;
        }
        if (first == '!' || first == '#') {
            skipLine();
            continue;
        }
        Entry entry;
        bool loose = false;
        for (;;) {
            const char c = peek();
            if (c == '.' || c == '*') {
                loose = loose || c == '*';
                ++at;
                continue;
            }
            std::string component;
            while (at < size && !EndsComponent(text[at])) component += text[at++];
            // Blanks inside a name belong to it; before the ":" they do not.
            std::size_t blanks = at;
            while (blanks < size && IsBlank(text[blanks])) ++blanks;
            while (blanks > at && blanks < size && !EndsComponent(text[blanks]) ) {
                component.append(text.substr(at, blanks - at));
                at = blanks;
                while (at < size && !EndsComponent(text[at])) component += text[at++];
                blanks = at;
                while (blanks < size && IsBlank(text[blanks])) ++blanks;
            }
            at = blanks;
            entry.components.push_back({loose, std::move(component)});
            loose = false;
            if (peek() != '.' && peek() != '*') break;
        }
        if (peek() != ':') {
            skipLine();
            continue;
        }
        ++at;
        // Blanks, and line ends escaped among them, before the value.
        for (;;) {
            if (IsBlank(peek())) {
                ++at;
            } else if (peek() == '\\' && at + 1 < size && text[at + 1] == '\n') {
                at += 2;
            } else {
                break;
            }
        }
        while (at < size && text[at] != '\n') {
            const char c = text[at++];
            if (c != '\\') {
                entry.value += c;
                continue;
            }
            if (at >= size) break;
            const char next = text[at];
            if (next == '\n') {
                ++at;
            } else if (next == 'n') {
                entry.value += '\n';
                ++at;
            } else if (next == '\\') {
                entry.value += '\\';
                ++at;
            } else if (IsOctal(next)) {
                std::size_t digits = 0;
                while (digits < 3 && at + digits < size && IsOctal(text[at + digits])) ++digits;
                if (digits == 3)
                    entry.value += char((text[at] - '0') * 64 + (text[at + 1] - '0') * 8 + (text[at + 2] - '0'));
                else
                    entry.value.append(text.substr(at, digits));
                at += digits;
            }
            // A backslash before anything else only gives that character.
        }
        ++at;
        entries_.push_back(std::move(entry));
    }
}

// Xlib's precedence, level by level from the left: an entry that matches a
// level beats one that skips it with "*"; a name beats a class, which beats
// "?"; a tight binding beats a loose one.
std::optional<std::string> ResourceString::Value(std::string_view program, std::string_view name) const {
    using Precedence = std::tuple<int, int, bool, int, bool>;
    std::optional<Precedence> best;
    const Entry* found = nullptr;
    for (const Entry& entry : entries_) {
        Precedence precedence;
        if (entry.components.size() == 2) {
            const Component &level0 = entry.components[0], &level1 = entry.components[1];
            const int match0 = MatchOf(level0.text, program, "Program", false);
            const int match1 = MatchOf(level1.text, name, "Name", true);
            if (!match0 || !match1) continue;
            precedence = {1, match0, !level0.loose, match1, !level1.loose};
        } else if (entry.components.size() == 1 && entry.components[0].loose) {
            const int match1 = MatchOf(entry.components[0].text, name, "Name", true);
            if (!match1) continue;
            precedence = {0, 0, false, match1, false};
        } else {
            continue;
        }
        if (!best || precedence >= *best) {
            best = precedence;
            found = &entry;
        }
    }
    if (!found) return std::nullopt;
    return found->value;
}

std::optional<double> LeadingNumber(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && (IsBlank(text[at]) || text[at] == '\n' || text[at] == '\r' || text[at] == '\f' ||
                                text[at] == '\v'))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    double value = 0;
    bool digits = false;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, digits = true)
        value = value * 10 + (text[at] - '0');
    if (at < text.size() && text[at] == '.') {
        double unit = 1;
        for (++at; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, digits = true)
            value += (unit /= 10) * (text[at] - '0');
    }
    if (!digits) return std::nullopt;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        std::size_t exponentAt = at + 1;
        bool negativeExponent = false;
        if (exponentAt < text.size() && (text[exponentAt] == '+' || text[exponentAt] == '-'))
            negativeExponent = text[exponentAt++] == '-';
        int exponent = 0;
        bool exponentDigits = false;
        for (; exponentAt < text.size() && text[exponentAt] >= '0' && text[exponentAt] <= '9'; ++exponentAt) {
            exponent = std::min(exponent * 10 + (text[exponentAt] - '0'), 1000);
            exponentDigits = true;
        }
        if (exponentDigits) value *= std::pow(10.0, negativeExponent ? -exponent : exponent);
    }
    return negative ? -value : value;
}

namespace {

// Xft's reading of a boolean setting: by its first letter (t, y, 1 or f, n,
// 0), or "on" and "off".
std::optional<bool> XftBool(const std::string& value) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    const char first = value.empty() ? '\0' : lower(value[0]);
    if (first == 't' || first == 'y' || first == '1') return true;
    if (first == 'f' || first == 'n' || first == '0') return false;
    if (first == 'o' && value.size() > 1) {
        if (lower(value[1]) == 'n') return true;
        if (lower(value[1]) == 'f') return false;
    }
    return std::nullopt;
}

// Xft's reading of a whole-number setting: one of fontconfig's names for
// constants ("rgb", "hintslight", "lcddefault"), else a number as strtol
// reads it in any base.
std::optional<int> XftInteger(const std::string& value) {
    int constant = 0;
    if (FcNameConstant(reinterpret_cast<const FcChar8*>(value.c_str()), &constant)) return constant;
    char* end = nullptr;
    const long number = std::strtol(value.c_str(), &end, 0);
    if (end == value.c_str()) return std::nullopt;
    return int(number);
}

}  // namespace

int ResourceDensity(const ResourceString& resources) {
    // Densities outside this range are mistakes, not screens.
    constexpr double kLeast = 48, kMost = 960;
    const std::optional<std::string> value = resources.Value("Xft", "dpi");
    const std::optional<double> dpi = value ? LeadingNumber(*value) : std::nullopt;
    if (!dpi) return 96;
    const double rounded = std::floor(*dpi + 0.5);
    return rounded >= kLeast && rounded <= kMost ? int(rounded) : 96;
}

void InstallXftDefaults(Display* display, const ResourceString& resources) {
    // The settings Xft reads from the resources when it first meets a
    // display, each read as Xft reads its kind.
    enum class Kind { Flag, Real, Whole };
    static constexpr std::pair<const char*, Kind> kSettings[] = {
        {FC_SCALE, Kind::Real},          {FC_DPI, Kind::Real},         {XFT_RENDER, Kind::Flag},
        {FC_RGBA, Kind::Whole},          {FC_LCD_FILTER, Kind::Whole}, {FC_ANTIALIAS, Kind::Flag},
        {FC_EMBOLDEN, Kind::Flag},         {FC_AUTOHINT, Kind::Flag},      {FC_HINT_STYLE, Kind::Whole},
        {FC_HINTING, Kind::Flag},          {FC_MINSPACE, Kind::Flag},      {XFT_MAX_GLYPH_MEMORY, Kind::Whole},
    };
    FcPattern* defaults = FcPatternCreate();
    if (!defaults) return;
    for (const auto& [name, kind] : kSettings) {
        const std::optional<std::string> value = resources.Value("Xft", name);
        if (!value) continue;
        if (kind == Kind::Flag) {
            if (const auto on = XftBool(*value)) FcPatternAddBool(defaults, name, *on);
        } else if (kind == Kind::Real) {
            if (const auto number = LeadingNumber(*value)) FcPatternAddDouble(defaults, name, *number);
        } else if (const auto number = XftInteger(*value)) {
            FcPatternAddInteger(defaults, name, *number);
        }
    }
    // Xft reads its settings as it makes its record of the display, through
    // XGetDefault, which would parse the server's resources with Xlib and
    // load the locale database for that. With the server's string out of
    // its sight meanwhile it finds none there, and takes ours instead.
    char* const serverResources = std::exchange(display->xdefaults, nullptr);
    if (!XftDefaultSet(display, defaults)) FcPatternDestroy(defaults);
    display->xdefaults = serverResources;
}

}  // namespace plat::x11
