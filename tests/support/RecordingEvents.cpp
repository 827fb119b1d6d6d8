/*
 * Writes the events a window receives as short lines of text in `log`, so that tests can compare
 * whole sequences as strings; paints are kept apart as rectangles. The small formatters at the top
 * build the parts of a line, and the callbacks run last, once the event is recorded.
 */
#include "RecordingEvents.h"

#include <cstdio>

namespace testsupport {

namespace {

std::string Point(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

// Each name brings its own leading space, so the result can be added to a line as it is: shift and
// alt give " shift alt", no modifiers give nothing.
std::string Modifiers(unsigned modifiers) {
    std::string text;
    if (modifiers & plat::ShiftKey) text += " shift";
    if (modifiers & plat::CtrlKey) text += " ctrl";
    if (modifiers & plat::AltKey) text += " alt";
    return text;
}

std::string Key(int virtualKey) {
    char text[16];
    std::snprintf(text, sizeof text, "%02X", unsigned(virtualKey));
    return text;
}

std::string Character(char32_t ch) {
    // The space is kept out of the plain range and comes as U+0020, which can be seen in a log
    // line.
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

// "left": the only button the layers report.
void RecordingEvents::MouseDown(int x, int y, bool doubleClick) {
    log.push_back("down left " + Point(x, y) + (doubleClick ? " double" : ""));
}

void RecordingEvents::MouseUp(int x, int y) { log.push_back("up left " + Point(x, y)); }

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

void RecordingEvents::Activated(bool nowActive) {
    // Set before the callback runs, so that it may read the new state.
    active = nowActive;
    log.push_back(active ? "active" : "inactive");
    if (onActivated) onActivated(active);
}

void RecordingEvents::MouseCaptureLost() { log.push_back("capture lost"); }

void RecordingEvents::CloseRequested() {
    log.push_back("close");
    if (onClose) onClose();
}

void RecordingEvents::DensityChanged(int pixelsPerInch, const plat::WorkArea&, int& clientWidth,
                                     int& clientHeight) {
    // Written before onDensity may change the size through the references, so the line holds the
    // old size.
    log.push_back("density " + std::to_string(pixelsPerInch) + " " + std::to_string(clientWidth) + "x" +
                  std::to_string(clientHeight));
    if (onDensity) onDensity(pixelsPerInch, clientWidth, clientHeight);
}

}  // namespace testsupport
