/*
 * Turns window messages into the workings of a push button. Dispatch sends mouse and key messages
 * through a table to handlers that pass them on to behaviour_, which calls back through
 * CaptureMouse, PressedChanged and Clicked. CMFocusChanged alone changes active_, from the focused
 * control and default_; the window style, the painted look, the accessible state and the answer to
 * dialog keys then read that flag.
 */
#include "StdCtrls.h"

#include "Forms.h"
#include "System.h"

namespace vcl {

TButton::TButton(TComponent* owner) : TWinControl(owner) {
    SetBounds(0, 0, 75, 25);
}

// The active flag is not set here: the button sends itself CM_FOCUSCHANGED with the form's present
// active control, so that CMFocusChanged works it out afresh. Without a form only default_ is
// stored.
void TButton::SetDefault(bool isDefault) {
    if (isDefault == default_) return;
    default_ = isDefault;
    if (TCustomForm* form = ParentForm()) Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<std::intptr_t>(form->ActiveControl()));
}

void TButton::CreateParams(TCreateParams& params) {
    TWinControl::CreateParams(params);
    // BS_PUSHBUTTON is 0 and adds nothing. An owner-drawn type already has the other bit, 0xB | 1
    // being 0xB, so IsOwnerDrawn holds whether the button is active or not.
    params.Style |= active_ ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
}

void TButton::SetButtonStyle(bool) {
    if (!IsOwnerDrawn()) Invalidate();
}

bool TButton::AccessibleRole(plat::AccessibleRole& role) const {
    role = plat::AccessibleRole::PushButton;
    return true;
}

unsigned TButton::AccessibleStates() const {
    return TWinControl::AccessibleStates() | (active_ ? unsigned(plat::AS_DEFAULT) : 0u) |
           (Pressed() ? unsigned(plat::AS_PRESSED) : 0u);
}

void TButton::PressedChanged() {
    Invalidate();
    if (TCustomForm* form = ParentForm()) form->Accessibility().StatesChanged(*this);
}

void TButton::Dispatch(TMessage& message) {
    static const MessageEntry<TButton> table[] = {
        {WM_LBUTTONDOWN, &TButton::WMLButtonDown},
        {WM_LBUTTONDBLCLK, &TButton::WMLButtonDblClk},
        {WM_LBUTTONUP, &TButton::WMLButtonUp},
        {WM_MOUSEMOVE, &TButton::WMMouseMove},
        {WM_CAPTURECHANGED, &TButton::WMCaptureChanged},
        {WM_KEYDOWN, &TButton::WMKeyDown},
        {WM_KEYUP, &TButton::WMKeyUp},
        {WM_SETFOCUS, &TButton::WMSetFocus},
        {WM_KILLFOCUS, &TButton::WMKillFocus},
        {CM_DIALOGKEY, &TButton::CMDialogKey},
        {CM_DIALOGCHAR, &TButton::CMDialogChar},
        {CM_FOCUSCHANGED, &TButton::CMFocusChanged},
    };
    if (!DispatchByTable(this, table, message)) TWinControl::Dispatch(message);
}

void TButton::CaptureMouse(bool capture) {
    TCustomForm* form = ParentForm();
    if (!form) return;
    if (capture)
        form->SetCapture(this);
    else
        form->ReleaseCapture(this);
}

void TButton::WMLButtonDown(TMessage& message) {
    if (CanFocus()) SetFocus();
    behaviour_.MouseDown(ClientRect().Contains(PointX(message.LParam), PointY(message.LParam)));
}

void TButton::WMLButtonDblClk(TMessage& message) {
    // The system's owner-drawn buttons take a double-click as a notification
    // only; the plain push button takes it as a second press.
    if (!IsOwnerDrawn()) WMLButtonDown(message);
}

void TButton::WMMouseMove(TMessage& message) {
    // Positions are signed 16-bit values: one pixel left of the client area's origin arrives as
    // 0xFFFF and is read as -1, not 65535, so it counts as outside.
    behaviour_.MouseMove(ClientRect().Contains(PointX(message.LParam), PointY(message.LParam)));
}

void TButton::WMLButtonUp(TMessage&) { behaviour_.MouseUp(); }

// The press ends without a click, as the system's button's does.
void TButton::WMCaptureChanged(TMessage&) { behaviour_.Cancel(); }

void TButton::WMKeyDown(TMessage& message) {
    if (behaviour_.KeyDown(int(message.WParam), unsigned(message.LParam))) message.Result = 1;
}

void TButton::WMKeyUp(TMessage& message) {
    if (behaviour_.KeyUp(int(message.WParam))) message.Result = 1;
}

void TButton::WMSetFocus(TMessage& message) {
    Invalidate();
    // The table has claimed this message, so Dispatch won't pass it to the base class; the handler
    // has to.
    TWinControl::Dispatch(message);
}

void TButton::WMKillFocus(TMessage& message) {
    behaviour_.Cancel();
    Invalidate();
    TWinControl::Dispatch(message);
}

void TButton::CMDialogKey(TMessage& message) {
    if (CanFocus() && behaviour_.DialogKey(int(message.WParam), unsigned(message.LParam), active_, cancel_))
        message.Result = 1;
}

void TButton::CMDialogChar(TMessage& message) {
    if (IsAccel(static_cast<char32_t>(message.WParam), Caption()) && CanFocus()) {
        message.Result = 1;
        Click();
    }
}

void TButton::CMFocusChanged(TMessage& message) {
    auto* focused = reinterpret_cast<TWinControl*>(message.LParam);
    // Focus on another push button takes the active state even from the default button; focus on a
    // different kind of control, or none (LParam 0), gives it back.
    const bool active = dynamic_cast<TButton*>(focused) ? focused == this : default_;
    if (active == active_) return;
    active_ = active;
    SetButtonStyle(active);
    if (TCustomForm* form = ParentForm()) form->Accessibility().StatesChanged(*this);
}

void TButton::PaintControl(plat::DeviceContext& dc) {
    if (!IsOwnerDrawn()) {
        plat::PaintPushButton(dc, Sys(), ClientRect(), {active_, Pressed(), Focused(), Enabled()}, Caption(),
                              Sys().GetFont(Font().Request()), ColorToRGB(Font().Color()));
        return;
    }
    // The record lives on the stack, so a CN_DRAWITEM handler may use the pointer only during this
    // call. Pressed and focused together give an itemState of 0x0011.
    TDrawItemStruct item;
    item.hDC = &dc;
    item.itemState = (Pressed() ? unsigned(ODS_SELECTED) : 0u) | (Focused() ? unsigned(ODS_FOCUS) : 0u);
    Perform(CN_DRAWITEM, 0, reinterpret_cast<std::intptr_t>(&item));
}

bool TButton::SetProperty(const std::string& name, const TValue& value, std::string& error) {
    static const TPublished<TButton> published[] = {
        {"Cancel", [](TButton& b, const TValue& v, std::string& e) { return ExpectBoolean(v, b.cancel_, e); }},
        {"Default", BooleanProperty<TButton, &TButton::SetDefault>},
    };
    if (const auto* property = FindPublished(published, name)) return property->set(*this, value, error);
    return TWinControl::SetProperty(name, value, error);
}

}  // namespace vcl
