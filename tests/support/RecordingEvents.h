// A window's events as the platform layer reports them, written down one
// short line each, for the X11 and Win32 layer tests alike:
//   "move 5,7"  "down left 5,7 double"  "up left 5,7"  "leave"
//   "keydown 09 shift"  "keyup 0D ctrl alt"  (virtual keys in hex)
//   "char n alt"  "char U+0219"  (printable ASCII as itself)
//   "active"  "inactive"  "close"  "density 144 492x473" (the new density
//   and the client size the window had)
// Paints are kept apart, as the dirty rectangles in order.
#pragma once

#include "Platform.h"

#include <functional>
#include <string>
#include <vector>

namespace testsupport {

class RecordingEvents final : public plat::WindowEvents {
public:
    std::vector<std::string> log;
    std::vector<plat::Rect> paints;
    // Whether the last change of activation reported made the window active.
    bool active = false;
    // Called, when set, after the event is written down.
    std::function<void(plat::DeviceContext&, const plat::Rect&)> onPaint;
    std::function<void()> onClose;
    std::function<void(bool active)> onActivated;
    // Answers a change of density with a client size, when set.
    std::function<void(int pixelsPerInch, int& clientWidth, int& clientHeight)> onDensity;

    // Forgets all that was written down.
    void Clear() {
        log.clear();
        paints.clear();
    }
    // The lines that start with `prefix`.
    std::vector<std::string> Lines(const std::string& prefix) const;

    void Paint(plat::DeviceContext& dc, const plat::Rect& dirty) override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, bool doubleClick) override;
    void MouseUp(int x, int y) override;
    void MouseLeftWindow() override;
    void KeyDown(int virtualKey, unsigned modifiers) override;
    void KeyUp(int virtualKey, unsigned modifiers) override;
    void Char(char32_t ch, unsigned modifiers) override;
    void Activated(bool active) override;
    void CloseRequested() override;
    void MouseCaptureLost() override;
    void DensityChanged(int pixelsPerInch, const plat::WorkArea&, int& clientWidth, int& clientHeight) override;
};

}  // namespace testsupport
