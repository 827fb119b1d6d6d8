// What a push button does with the mouse and the keys, for every push button
// of ours: the class library's and the message box's. Each owns one and
// tells it what happened to the button; it says back when to repaint, to hold
// the mouse and to click.
#pragma once

namespace plat {

class PushButtonBehaviour {
public:
    // The button the behaviour drives.
    class Owner {
    public:
        // Pressed() changed: repaint, and tell screen readers.
        virtual void PressedChanged() = 0;
        // Hold the mouse from a press until its release, wherever the
        // pointer goes, or let it go.
        virtual void CaptureMouse(bool capture) = 0;
        // The button was clicked. It may run a message box or close the
        // window, so it is the last thing the behaviour does for an input.
        virtual void Clicked() = 0;

    protected:
        ~Owner() = default;
    };

    explicit PushButtonBehaviour(Owner& owner) : owner_(owner) {}
    PushButtonBehaviour(const PushButtonBehaviour&) = delete;
    PushButtonBehaviour& operator=(const PushButtonBehaviour&) = delete;

    // Shown pushed in: while the left button is held down with the pointer
    // on the button, or while Space is held.
    bool Pressed() const { return (tracking_ && pointerInside_) || spaceHeld_; }

    // The left button went down on the button; `inside` is whether the
    // pointer is on it, which it may leave and come back to until the release.
    void MouseDown(bool inside);
    void MouseMove(bool inside);
    // A release where the pointer is on the button clicks it.
    void MouseUp();

    // True when the key was the button's own. Space pushes it in and its
    // release clicks; not with Alt, which makes Alt+Space the window menu's
    // key, and not while the mouse holds it. A held Space's repeats are the
    // button's too.
    bool KeyDown(int key, unsigned modifiers);
    bool KeyUp(int key);
    // The dialog keys, which reach every button of a window: Enter clicks the
    // window's active button, Esc its cancel button, both only without Shift,
    // Ctrl or Alt. True when it clicked.
    bool DialogKey(int key, unsigned modifiers, bool active, bool cancel);

    // Ends a press without a click: the button lost the focus or the mouse,
    // or can no longer be clicked.
    void Cancel();

private:
    void Stop();

    Owner& owner_;
    bool tracking_ = false;  // the mouse holds it
    bool pointerInside_ = false;
    bool spaceHeld_ = false;
};

}  // namespace plat
