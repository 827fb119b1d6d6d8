// The push button.
#pragma once

#include "ButtonPainter.h"
#include "Controls.h"
#include "PushButton.h"

namespace vcl {

// Behaves as the system's push button (plat::PushButtonBehaviour): it takes
// the focus when pressed, shows itself pressed while the left button is held
// with the pointer on it or while Space is held, clicks on release, answers
// Enter while it is the form's active button, Esc while it is the cancel
// button, and its caption's accelerator. Unless its window style asks to be
// owner-drawn, it draws the system's classic look.
class TButton : public TWinControl, private plat::PushButtonBehaviour::Owner {
public:
    explicit TButton(TComponent* owner);

    bool Cancel() const { return cancel_; }
    bool Default() const { return default_; }
    void SetDefault(bool isDefault);

    // Shown pressed: what the owner-draw request reports as ODS_SELECTED.
    bool Pressed() const { return behaviour_.Pressed(); }
    // The form's active button: the focused push button, or the default
    // button while the focus is on a control that is not a push button.
    bool IsActive() const { return active_; }

    bool AccessibleRole(plat::AccessibleRole& role) const override;
    unsigned AccessibleStates() const override;

    void Dispatch(TMessage& message) override;
    void PaintControl(plat::DeviceContext& dc) override;
    bool SetProperty(const std::string& name, const TValue& value, std::string& error) override;

protected:
    void CreateParams(TCreateParams& params) override;
    // Told whenever the button becomes or stops being the active button,
    // once IsActive() says so: the look follows.
    virtual void SetButtonStyle(bool active);
    bool IsOwnerDrawn() const { return (WindowStyle() & BS_TYPEMASK) == BS_OWNERDRAW; }

private:
    // Repaints and tells screen readers after the pressed look changed.
    void PressedChanged() override;
    void CaptureMouse(bool capture) override;
    void Clicked() override { Click(); }

    void WMLButtonDown(TMessage& message);
    void WMLButtonDblClk(TMessage& message);
    void WMLButtonUp(TMessage& message);
    void WMMouseMove(TMessage& message);
    void WMCaptureChanged(TMessage& message);
    void WMKeyDown(TMessage& message);
    void WMKeyUp(TMessage& message);
    void WMSetFocus(TMessage& message);
    void WMKillFocus(TMessage& message);
    void CMDialogKey(TMessage& message);
    void CMDialogChar(TMessage& message);
    void CMFocusChanged(TMessage& message);

    bool cancel_ = false;
    bool default_ = false;
    bool active_ = false;
    plat::PushButtonBehaviour behaviour_{*this};
};

}  // namespace vcl
