// What the reliability tests do to the display beyond what the end-to-end
// harness offers: synthetic input fast enough for a storm, and the requests a
// window manager or another client can make of the launcher's window. Xlib
// stays inside XTools.cpp, so its macros never meet GoogleTest's names.
#pragma once

#include "Screen.h"

#include <string>
#include <vector>

struct _XDisplay;  // Xlib's Display

namespace rel {

using e2e::WindowId;

// Pointer and keyboard events through XTest, on a connection of its own:
// thousands of them in the time xdotool takes to start a few dozen times.
class Input {
public:
    // On `display`, or on $DISPLAY when empty.
    explicit Input(const std::string& display = {});
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    bool connected() const { return display_ != nullptr; }
    void MoveTo(int x, int y);  // screen pixels
    void Button(int button, bool press);
    // A key by its keysym name: "Tab", "Return", "Alt_L", "i".
    void Key(const std::string& keysym, bool press);
    // Presses the modifiers, taps the key and lets go of all of them.
    void Tap(const std::string& keysym, const std::vector<std::string>& modifiers = {});
    // Waits until the server has taken every event sent so far.
    void Sync();

private:
    ::_XDisplay* display_ = nullptr;
};

// Asks the window to close as a window manager does: WM_DELETE_WINDOW.
bool AskToClose(WindowId window);
// Makes the server drop the connection of the client that made the window,
// as xkill does.
bool KillClientOf(WindowId window);

}  // namespace rel
