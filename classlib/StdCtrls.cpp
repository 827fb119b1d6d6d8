#include "StdCtrls.h"

#include <utility>

#include "Forms.h"
#include "System.h"

namespace vcl {

TButton::TButton(TComponent* owner) : TWinControl(owner) {
    SetBounds(0, 0, 75, 25);
}

void TButton::SetDefault(bool isDefault) {
    if (isDefault == default_) return;
    default_ = isDefault;
    if (TCustomForm* form = ParentForm()) Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<std::intptr_t>(form->ActiveControl()));
}

void TButton::CreateParams(TCreateParams& params) {
    TWinControl::CreateParams(params);
    params.Style |= defaultLook_ ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
}

void TButton::SetButtonStyle(bool isDefault) {
    if (isDefault == defaultLook_) return;
    defaultLook_ = isDefault;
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

void TButton::WMLButtonDown(TMessage& message) {
    if (CanFocus()) SetFocus();
    tracking_ = true;
    pointerInside_ = ClientRect().Contains(PointX(message.LParam), PointY(message.LParam));
    if (TCustomForm* form = ParentForm()) form->SetCapture(this);
    PressedChanged();
}

void TButton::WMLButtonDblClk(TMessage& message) {
    // The system's owner-drawn buttons take a double-click as a notification
    // only; the plain push button takes it as a second press.
    if (!IsOwnerDrawn()) WMLButtonDown(message);
}

void TButton::WMMouseMove(TMessage& message) {
    if (!tracking_) return;
    bool inside = ClientRect().Contains(PointX(message.LParam), PointY(message.LParam));
    if (inside == pointerInside_) return;
    pointerInside_ = inside;
    PressedChanged();
}

void TButton::WMLButtonUp(TMessage&) {
    if (!tracking_) return;
    bool clicked = pointerInside_;
    StopPressing();
    if (clicked) Click();
}

// The press ends without a click, as the system's button's does.
void TButton::WMCaptureChanged(TMessage&) {
    if (tracking_) StopPressing();
}

void TButton::StopPressing() {
    if (tracking_) {
        if (TCustomForm* form = ParentForm()) form->ReleaseCapture(this);
    }
    const bool wasPressed = Pressed();
    tracking_ = false;
    pointerInside_ = false;
    spaceHeld_ = false;
    if (wasPressed) PressedChanged();
}

void TButton::WMKeyDown(TMessage& message) {
    if (message.WParam != plat::VK_SPACE || tracking_) return;
    if (!spaceHeld_) {
        spaceHeld_ = true;
        PressedChanged();
    }
    message.Result = 1;
}

void TButton::WMKeyUp(TMessage& message) {
    if (message.WParam != plat::VK_SPACE || !spaceHeld_) return;
    StopPressing();
    message.Result = 1;
    Click();
}

void TButton::WMSetFocus(TMessage& message) {
    Invalidate();
    TWinControl::Dispatch(message);
}

void TButton::WMKillFocus(TMessage& message) {
    StopPressing();
    Invalidate();
    TWinControl::Dispatch(message);
}

void TButton::CMDialogKey(TMessage& message) {
    bool plainKey = message.LParam == 0;
    bool answers = (message.WParam == plat::VK_RETURN && active_) || (message.WParam == plat::VK_ESCAPE && cancel_);
    if (plainKey && answers && CanFocus()) {
        message.Result = 1;
        Click();
    }
}

void TButton::CMDialogChar(TMessage& message) {
    if (IsAccel(static_cast<char32_t>(message.WParam), Caption()) && CanFocus()) {
        message.Result = 1;
        Click();
    }
}

void TButton::CMFocusChanged(TMessage& message) {
    auto* focused = reinterpret_cast<TWinControl*>(message.LParam);
    const bool wasActive = std::exchange(active_, dynamic_cast<TButton*>(focused) ? focused == this : default_);
    SetButtonStyle(active_);
    if (active_ != wasActive) {
        if (TCustomForm* form = ParentForm()) form->Accessibility().StatesChanged(*this);
    }
}

void TButton::PaintControl(plat::DeviceContext& dc) {
    if (!IsOwnerDrawn()) {
        PaintClassic(dc);
        return;
    }
    TDrawItemStruct item;
    item.hDC = &dc;
    item.rcItem = ClientRect();
    item.itemState = (Pressed() ? unsigned(ODS_SELECTED) : 0u) | (Focused() ? unsigned(ODS_FOCUS) : 0u) |
                     (Enabled() ? 0u : unsigned(ODS_DISABLED));
    Perform(CN_DRAWITEM, 0, reinterpret_cast<std::intptr_t>(&item));
}

// The classic look: a black frame around the active button, the system's
// raised or pushed frame, the caption (one pixel down and right while
// pressed) and a focus frame inside the edges.
void TButton::PaintClassic(plat::DeviceContext& dc) {
    plat::Rect r = ClientRect();
    bool pressed = Pressed();
    if (defaultLook_) {
        dc.SetPen(ColorToRGB(clWindowFrame), 1);
        dc.SetBrush(0, plat::BrushStyle::Clear);
        dc.Rectangle(r.left, r.top, r.right, r.bottom);
        r = plat::Inset(r, 1);
    }
    if (pressed && defaultLook_) {
        dc.SetPen(ColorToRGB(clBtnShadow), 1);
        dc.SetBrush(ColorToRGB(clBtnFace), plat::BrushStyle::Solid);
        dc.Rectangle(r.left, r.top, r.right, r.bottom);
    } else {
        dc.DrawPushButtonFrame(r, pressed);
    }
    const plat::Rect text = pressed ? plat::Offset(r, 1) : r;
    const unsigned flags = plat::DT_CENTER | plat::DT_VCENTER | plat::DT_SINGLELINE;
    dc.SetFont(Sys().GetFont(Font().Request()));
    dc.SetBkMode(plat::BkMode::Transparent);
    if (Enabled()) {
        dc.SetTextColor(ColorToRGB(Font().Color()));
        dc.DrawText(Caption(), text, flags);
    } else {
        dc.SetTextColor(ColorToRGB(clBtnHighlight));
        dc.DrawText(Caption(), plat::Offset(text, 1), flags);
        dc.SetTextColor(ColorToRGB(clBtnShadow));
        dc.DrawText(Caption(), text, flags);
    }
    if (Focused()) {
        dc.SetTextColor(ColorToRGB(clBtnText));
        dc.SetBkColor(ColorToRGB(clBtnFace));
        dc.DrawFocusRect(plat::Inset(r, 3));
    }
}

bool TButton::SetProperty(const std::string& name, const TValue& value, std::string& error) {
    static const TPublished<TButton> published[] = {
        {"Cancel", [](TButton& b, const TValue& v, std::string& e) { return ExpectBoolean(v, b.cancel_, e); }},
        {"Default", BooleanProperty<TButton, &TButton::SetDefault>},
        {"ModalResult",
         [](TButton& b, const TValue& v, std::string& e) { return ExpectInteger(v, b.modalResult_, e); }},
    };
    if (const auto* property = FindPublished(published, name)) return property->set(*this, value, error);
    return TWinControl::SetProperty(name, value, error);
}

}  // namespace vcl
