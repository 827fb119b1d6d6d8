/*
 * Maps element numbers to controls and back: 0 is the window, and 1 upward index the list that
 * Children rebuilds from the form's tab order on each call. A number therefore holds only until
 * the list changes. Queries about one element go through Child, while change reports go the other
 * way, through ElementOf, and reach the listener only if one is set. The last focused element is
 * remembered so that FocusMoved can tell a real move from a repeat.
 */
#include "Accessibility.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "Forms.h"
#include "Text.h"

namespace vcl {

namespace {

// The controls screen readers see, in tab order.
std::vector<TWinControl*> Children(const TCustomForm& form) {
    std::vector<TWinControl*> children = form.TabList();
    plat::AccessibleRole role;
    // Only the returned bool decides who stays; role just receives an answer nobody reads here.
    // Visibility and enabling are not tested, so hidden controls can still hold numbers.
    children.erase(std::remove_if(children.begin(), children.end(),
                                  [&role](const TWinControl* control) { return !control->AccessibleRole(role); }),
                   children.end());
    return children;
}

}  // namespace

TWinControl* TFormAccessibility::Child(int element) const {
    const std::vector<TWinControl*> children = Children(form_);
    // Element 3 is children[2]. The lower bound is tested before the cast, where 0 would wrap to a
    // huge index.
    return element >= 1 && element <= int(children.size()) ? children[std::size_t(element - 1)] : nullptr;
}

int TFormAccessibility::ElementOf(const TControl* control) const {
    const std::vector<TWinControl*> children = Children(form_);
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (children[i] == control) return int(i) + 1;
    }
    return 0;
}

void TFormAccessibility::FocusMoved() {
    const int now = FocusedElement();
    if (now == focused_) return;
    // focused_ is updated even without a listener, and before the call, so a nested FocusMoved
    // sees the new value and returns.
    const int from = std::exchange(focused_, now);
    if (listener_) listener_->FocusChanged(from, now);
}

void TFormAccessibility::ActiveChanged(bool active) {
    if (listener_) listener_->ActiveChanged(active);
}

void TFormAccessibility::Report(const TControl& control, void (plat::AccessibleEvents::*event)(int)) const {
    if (!listener_) return;
    // A control without an element is dropped here, since passing on its 0 would name the window.
    if (const int element = ElementOf(&control)) (listener_->*event)(element);
}

void TFormAccessibility::StatesChanged(const TControl& control) {
    Report(control, &plat::AccessibleEvents::StatesChanged);
}

void TFormAccessibility::BoundsChanged(const TControl& control) {
    Report(control, &plat::AccessibleEvents::BoundsChanged);
}

void TFormAccessibility::NameChanged(const TControl& control) {
    Report(control, &plat::AccessibleEvents::NameChanged);
}

int TFormAccessibility::ChildCount() const { return int(Children(form_).size()); }

plat::AccessibleRole TFormAccessibility::Role(int element) const {
    // Frame stands for the window and equally for numbers out of range.
    plat::AccessibleRole role = plat::AccessibleRole::Frame;
    if (const TWinControl* control = Child(element)) control->AccessibleRole(role);
    return role;
}

std::string TFormAccessibility::Name(int element) const {
    if (const TWinControl* control = Child(element)) return control->AccessibleName();
    return element == 0 ? form_.Title() : std::string();
}

std::string TFormAccessibility::Description(int element) const {
    const TWinControl* control = Child(element);
    return control ? control->Hint() : std::string();
}

unsigned TFormAccessibility::States(int element) const {
    if (const TWinControl* control = Child(element)) return control->AccessibleStates();
    if (element != 0) return 0;
    return form_.AccessibleStates() | (form_.Active() ? unsigned(plat::AS_ACTIVE) : 0u);
}

char32_t TFormAccessibility::AccessKey(int element) const {
    const TWinControl* control = Child(element);
    if (!control) return 0;
    const char32_t mnemonic = plat::ParseMnemonic(control->Caption()).mnemonic;
    // Only a to z are raised: 'x' is 120 - 97 + 65 = 88, 'X'. Anything else, including 0 for no
    // mnemonic, passes unchanged.
    return mnemonic >= 'a' && mnemonic <= 'z' ? mnemonic - 'a' + 'A' : mnemonic;
}

plat::Rect TFormAccessibility::Bounds(int element) const {
    if (const TWinControl* control = Child(element)) return control->BoundsRect();
    return element == 0 ? form_.ClientRect() : plat::Rect{};
}

int TFormAccessibility::ElementAt(int x, int y) const {
    const std::vector<TWinControl*> children = Children(form_);
    for (std::size_t i = 0; i < children.size(); ++i) {
        // Where bounds overlap, the first in tab order wins.
        if (children[i]->Visible() && children[i]->BoundsRect().Contains(x, y)) return int(i) + 1;
    }
    return 0;
}

// An inactive form gives 0, as does an active control without a role.
int TFormAccessibility::FocusedElement() const { return form_.Active() ? ElementOf(form_.ActiveControl()) : 0; }

bool TFormAccessibility::HasAction(int element) const {
    const TWinControl* control = Child(element);
    return control && control->CanFocus();
}

bool TFormAccessibility::DoAction(int element) {
    TWinControl* control = Child(element);
    // Perform below hands the messages straight to the control, so this test is what stops a press
    // on one that is hidden or disabled, itself or through a parent.
    if (!control || !control->CanFocus()) return false;
    // A press and a release in the middle, as the form passes the mouse's on:
    // the control takes the focus on the press and clicks on the release.
    const std::intptr_t middle = MakePoint(control->Width() / 2, control->Height() / 2);
    control->Perform(WM_LBUTTONDOWN, MK_LBUTTON, middle);
    control->Perform(WM_LBUTTONUP, 0, middle);
    return true;
}

bool TFormAccessibility::GrabFocus(int element) {
    TWinControl* control = Child(element);
    if (!control || !control->CanFocus()) return false;
    control->SetFocus();
    return true;
}

}  // namespace vcl
