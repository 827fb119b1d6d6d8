// A form as screen readers see it: the window itself and the controls that
// have a role (the buttons), in tab order. Everything is read from the
// controls as they are when asked; the form and its controls report their
// changes here as they happen, and they go on to the platform's listener.
#pragma once

#include <string>

#include "Platform.h"

namespace vcl {

class TControl;
class TCustomForm;
class TWinControl;

class TFormAccessibility final : public plat::AccessibleContent {
public:
    explicit TFormAccessibility(TCustomForm& form) : form_(form) {}

    // The keyboard focus may have moved: to another control, or away with
    // the activation.
    void FocusMoved();
    void ActiveChanged(bool active);
    void StatesChanged(const TControl& control);
    void BoundsChanged(const TControl& control);
    void NameChanged(const TControl& control);

    int ChildCount() const override;
    plat::AccessibleRole Role(int element) const override;
    std::string Name(int element) const override;
    std::string Description(int element) const override;
    unsigned States(int element) const override;
    char32_t AccessKey(int element) const override;
    plat::Rect Bounds(int element) const override;
    int ElementAt(int x, int y) const override;
    int FocusedElement() const override;
    bool HasAction(int element) const override;
    bool DoAction(int element) override;
    bool GrabFocus(int element) override;
    void SetListener(plat::AccessibleEvents* listener) override { listener_ = listener; }

private:
    // The control of a child element, or null for the window and for
    // numbers out of range.
    TWinControl* Child(int element) const;
    // The element of a control, or 0 for one that has none.
    int ElementOf(const TControl* control) const;
    // A control's change, to the listener if there is one and the control
    // is an element.
    void Report(const TControl& control, void (plat::AccessibleEvents::*event)(int)) const;

    TCustomForm& form_;
    plat::AccessibleEvents* listener_ = nullptr;
    int focused_ = 0;
};

}  // namespace vcl
