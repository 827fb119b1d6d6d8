/*
 * Turns mouse and key input into one press state and at most one click per press. Mouse and Space
 * presses may overlap; both end through Stop, which clears all the state at once, and the owner
 * hears of the click only after that.
 */
#include "PushButton.h"

#include "Platform.h"

namespace plat {

void PushButtonBehaviour::MouseDown(bool inside) {
    const bool wasPressed = Pressed();
    tracking_ = true;
    pointerInside_ = inside;
    owner_.CaptureMouse(true);
    // If Space already holds the button in, Pressed() was true before and stays true, so no change
    // is reported.
    if (Pressed() != wasPressed) owner_.PressedChanged();
}

void PushButtonBehaviour::MouseMove(bool inside) {
    if (!tracking_ || inside == pointerInside_) return;
    pointerInside_ = inside;
    owner_.PressedChanged();
}

void PushButtonBehaviour::MouseUp() {
    if (!tracking_) return;
    // Read before Stop, which clears it.
    const bool clicked = pointerInside_;
    Stop();
    if (clicked) owner_.Clicked();
}

bool PushButtonBehaviour::KeyDown(int key, unsigned modifiers) {
    if (key != VK_SPACE || (modifiers & AltKey) || tracking_) return false;
    if (!spaceHeld_) {
        spaceHeld_ = true;
        owner_.PressedChanged();
    }
    return true;
}

bool PushButtonBehaviour::KeyUp(int key) {
    // Only a Space pressed here counts: its press may have been another
    // button's, which opened the window this one is on.
    if (key != VK_SPACE || !spaceHeld_) return false;
    // This also ends a mouse press begun while Space was down; the later MouseUp then finds
    // tracking_ false and does not click again.
    Stop();
    owner_.Clicked();
    return true;
}

bool PushButtonBehaviour::DialogKey(int key, unsigned modifiers, bool active, bool cancel) {
    if (modifiers != 0 || !((key == VK_RETURN && active) || (key == VK_ESCAPE && cancel))) return false;
    owner_.Clicked();
    return true;
}

void PushButtonBehaviour::Cancel() { Stop(); }

void PushButtonBehaviour::Stop() {
    if (tracking_) owner_.CaptureMouse(false);
    const bool wasPressed = Pressed();
    tracking_ = false;
    pointerInside_ = false;
    spaceHeld_ = false;
    if (wasPressed) owner_.PressedChanged();
}

}  // namespace plat
