#include "RecordingEvents.h"

#include <cstdio>

namespace testsupport {

namespace {

std::string Point(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

std::string Modifiers(unsigned modifiers) {
    std::string text;
    if (modifiers & plat::ShiftKey) text += " shift";
    if (modifiers & plat::CtrlKey) text += " ctrl";
    if (modifiers & plat::AltKey) text += " alt";
    return text;
}

const char* ButtonName(plat::MouseButton button) {
    switch (button) {
        case plat::MouseButton::Left: return "left";
        case plat::MouseButton::Middle: return "middle";
        case plat::MouseButton::Right: return "right";
    }
    return "?";
}

std::string Key(int virtualKey) {
    char text[16];
    std::snprintf(text, sizeof text, "%02X", unsigned(virtualKey));
    return text;
}

std::string Character(char32_t ch) {
    if (ch > 0x20 && ch < 0x7F) return std::string(1, char(ch));
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", unsigned(ch));
    return text;
}

}  // namespace

std::vector<std::string> RecordingEvents::Lines(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& line : log)
        if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line);
    return out;
}

void RecordingEvents::Paint(plat::DeviceContext& dc, const plat::Rect& dirty) {
    paints.push_back(dirty);
    if (onPaint) onPaint(dc, dirty);
}

void RecordingEvents::MouseMove(int x, int y) { log.push_back("move " + Point(x, y)); }

void RecordingEvents::MouseDown(plat::MouseButton button, int x, int y, bool doubleClick) {
    log.push_back(std::string("down ") + ButtonName(button) + " " + Point(x, y) + (doubleClick ? " double" : ""));
}

void RecordingEvents::MouseUp(plat::MouseButton button, int x, int y) {
    log.push_back(std::string("up ") + ButtonName(button) + " " + Point(x, y));
}

void RecordingEvents::MouseLeftWindow() { log.push_back("leave"); }

void RecordingEvents::KeyDown(int virtualKey, unsigned modifiers) {
    log.push_back("keydown " + Key(virtualKey) + Modifiers(modifiers));
}

void RecordingEvents::KeyUp(int virtualKey, unsigned modifiers) {
    log.push_back("keyup " + Key(virtualKey) + Modifiers(modifiers));
}

void RecordingEvents::Char(char32_t ch, unsigned modifiers) {
    log.push_back("char " + Character(ch) + Modifiers(modifiers));
}

void RecordingEvents::Activated(bool active) { log.push_back(active ? "active" : "inactive"); }

void RecordingEvents::CloseRequested() {
    log.push_back("close");
    if (onClose) onClose();
}

}  // namespace testsupport
