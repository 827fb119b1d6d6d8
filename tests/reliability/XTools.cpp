/*
 * Sends synthetic input and window requests to an X server. Input keeps one connection for its
 * lifetime and flushes after each event without waiting, so a caller that needs the events
 * processed calls Sync. The two free functions each open the default display for a single request
 * and close it on return.
 */
#include "XTools.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <memory>

namespace rel {

namespace {

struct DisplayCloser {
    void operator()(Display* d) const { XCloseDisplay(d); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

}  // namespace

// Without XTest the connection is dropped again, so a null display_ covers both failures and turns
// the other methods into no-ops.
Input::Input(const std::string& display) {
    display_ = XOpenDisplay(display.empty() ? nullptr : display.c_str());
    int event = 0, error = 0, major = 0, minor = 0;
    if (display_ && !XTestQueryExtension(display_, &event, &error, &major, &minor)) {
        XCloseDisplay(display_);
        display_ = nullptr;
    }
}

Input::~Input() {
    if (display_) XCloseDisplay(display_);
}

void Input::MoveTo(int x, int y) {
    if (!display_) return;
    XTestFakeMotionEvent(display_, DefaultScreen(display_), x, y, CurrentTime);
    XFlush(display_);
}

void Input::Button(int button, bool press) {
    if (!display_) return;
    XTestFakeButtonEvent(display_, unsigned(button), press, CurrentTime);
    XFlush(display_);
}

void Input::Key(const std::string& keysym, bool press) {
    if (!display_) return;
    const KeyCode code = XKeysymToKeycode(display_, XStringToKeysym(keysym.c_str()));
    // An unknown name, or a key the keyboard map lacks, gives 0 and sends nothing.
    if (code == 0) return;
    XTestFakeKeyEvent(display_, code, press, CurrentTime);
    XFlush(display_);
}

void Input::Tap(const std::string& keysym, const std::vector<std::string>& modifiers) {
    for (const std::string& m : modifiers) Key(m, true);
    Key(keysym, true);
    Key(keysym, false);
    // Released in reverse: after Shift_L, Alt_L go down, Alt_L comes up first.
    for (auto m = modifiers.rbegin(); m != modifiers.rend(); ++m) Key(*m, false);
}

void Input::Sync() {
    if (display_) XSync(display_, False);
}

bool AskToClose(WindowId window) {
    DisplayPtr d(XOpenDisplay(nullptr));
    if (!d) return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(d.get(), "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(d.get(), "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window.
    const Status sent = XSendEvent(d.get(), window, False, NoEventMask, &event);
    XSync(d.get(), False);
    // Nonzero does not mean that the window closed.
    return sent != 0;
}

bool KillClientOf(WindowId window) {
    DisplayPtr d(XOpenDisplay(nullptr));
    if (!d) return false;
    XKillClient(d.get(), window);
    XSync(d.get(), False);
    return true;
}

}  // namespace rel
