#include "Controls.h"

#include <algorithm>

#include "Forms.h"
#include "Text.h"

namespace vcl {

// ---- TComponent -----------------------------------------------------------

TComponent::TComponent(TComponent* owner) : owner_(owner) {}

TComponent::~TComponent() { DestroyComponents(); }

void TComponent::DestroyComponents() {
    // Later components may refer to earlier ones, so they go first.
    while (!components_.empty()) components_.pop_back();
}

TComponent* TComponent::FindComponent(const std::string& name) const {
    for (const auto& component : components_) {
        if (component->Name() == name) return component.get();
    }
    return nullptr;
}

bool TComponent::SetProperty(const std::string& name, const TValue&, std::string& error) {
    error = "unknown property " + name;
    return false;
}

TNotifyEvent TComponent::FindMethod(const std::string&) { return nullptr; }

// ---- TControl -------------------------------------------------------------

TControl::TControl(TComponent* owner) : TComponent(owner) {
    font_.OnChange = [this] { FontChanged(); };
}

void TControl::SetParent(TWinControl* parent) {
    if (parent_ == parent) return;
    parent_ = parent;
    if (!parent) return;
    parent->InsertControl(this);
    if (parentFont_) ParentFontChanged(parent->Font());
}

TCustomForm* TControl::ParentForm() const {
    const TControl* control = this;
    while (control->parent_) control = control->parent_;
    return dynamic_cast<TCustomForm*>(const_cast<TControl*>(control));
}

void TControl::SetBounds(int left, int top, int width, int height) {
    if (left == left_ && top == top_ && width == width_ && height == height_) return;
    plat::Rect before = BoundsRect();
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    if (TCustomForm* form = ParentForm(); form && form != this) {
        form->InvalidateArea(plat::Union(before, BoundsRect()));
        form->Accessibility().BoundsChanged(*this);
    }
}

void TControl::SetVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    if (TCustomForm* form = ParentForm(); form && form != this) {
        form->InvalidateArea(BoundsRect());
        form->Accessibility().StatesChanged(*this);
    }
}

void TControl::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    Perform(CM_ENABLEDCHANGED);
    if (TCustomForm* form = ParentForm(); form && form != this) form->Accessibility().StatesChanged(*this);
}

void TControl::SetCaption(const std::string& caption) {
    if (caption == caption_) return;
    caption_ = caption;
    Invalidate();
    if (TCustomForm* form = ParentForm(); form && form != this) form->Accessibility().NameChanged(*this);
}

std::intptr_t TControl::Perform(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
    TMessage message{msg, wParam, lParam, 0};
    Dispatch(message);
    return message.Result;
}

void TControl::Dispatch(TMessage& message) {
    static const MessageEntry<TControl> table[] = {
        {CM_FONTCHANGED, &TControl::CMFontChanged},
        {CM_ENABLEDCHANGED, &TControl::CMEnabledChanged},
    };
    DispatchByTable(this, table, message);
}

void TControl::CMFontChanged(TMessage&) { Invalidate(); }

void TControl::CMEnabledChanged(TMessage&) { Invalidate(); }

void TControl::Invalidate() {
    if (TCustomForm* form = ParentForm()) form->InvalidateArea(form == this ? ClientRect() : BoundsRect());
}

void TControl::Repaint() {
    if (TCustomForm* form = ParentForm()) form->UpdateArea(form == this ? ClientRect() : BoundsRect());
}

void TControl::Click() {
    if (OnClick) OnClick(this);
}

bool TControl::AccessibleRole(plat::AccessibleRole&) const { return false; }

std::string TControl::AccessibleName() const {
    return accessibleName_.empty() ? plat::ParseMnemonic(caption_).shown : accessibleName_;
}

void TControl::SetAccessibleName(const std::string& name) {
    if (name == accessibleName_) return;
    accessibleName_ = name;
    if (TCustomForm* form = ParentForm(); form && form != this) form->Accessibility().NameChanged(*this);
}

unsigned TControl::AccessibleStates() const {
    return (enabled_ ? unsigned(plat::AS_ENABLED) : 0u) | (visible_ ? unsigned(plat::AS_VISIBLE) : 0u);
}

void TControl::FontChanged() {
    if (!adoptingParentFont_) parentFont_ = false;
    Perform(CM_FONTCHANGED);
    if (auto* container = dynamic_cast<TWinControl*>(this)) {
        for (TControl* child : container->controls_) {
            if (child->parentFont_) child->ParentFontChanged(font_);
        }
    }
}

void TControl::ParentFontChanged(const TFont& parentFont) {
    adoptingParentFont_ = true;
    font_.Assign(parentFont);
    adoptingParentFont_ = false;
}

bool TControl::SetProperty(const std::string& name, const TValue& value, std::string& error) {
    int number = 0;
    bool flag = false;
    std::string text;
    auto geometry = [&](int edit) {
        if (!ExpectInteger(value, number, error)) return false;
        int bounds[4] = {left_, top_, width_, height_};
        bounds[edit] = number;
        SetBounds(bounds[0], bounds[1], bounds[2], bounds[3]);
        return true;
    };
    static const char* const geometryNames[] = {"Left", "Top", "Width", "Height"};
    for (int edit = 0; edit < 4; ++edit) {
        if (name == geometryNames[edit]) return geometry(edit);
    }
    if (name == "Caption") {
        if (!ExpectString(value, text, error)) return false;
        SetCaption(text);
        return true;
    }
    if (name == "Hint") return ExpectString(value, hint_, error);
    if (name == "ShowHint") return ExpectBoolean(value, showHint_, error);
    if (name == "Visible") {
        if (!ExpectBoolean(value, flag, error)) return false;
        SetVisible(flag);
        return true;
    }
    if (name == "Enabled") {
        if (!ExpectBoolean(value, flag, error)) return false;
        SetEnabled(flag);
        return true;
    }
    if (name == "ParentFont") {
        if (!ExpectBoolean(value, parentFont_, error)) return false;
        if (parentFont_ && parent_) ParentFontChanged(parent_->Font());
        return true;
    }
    if (name == "Align") {
        static const char* const aligns[] = {"alNone", "alClient"};
        return ExpectEnum(value, aligns, align_, error);
    }
    if (name == "Font.Name") {
        if (!ExpectString(value, text, error)) return false;
        font_.SetName(text);
        return true;
    }
    if (name == "Font.Height" || name == "Font.Size") {
        if (!ExpectInteger(value, number, error)) return false;
        if (name == "Font.Height") font_.SetHeight(number); else font_.SetSize(number);
        return true;
    }
    if (name == "Font.Color") {
        TColor color = 0;
        if (!ExpectColor(value, color, error)) return false;
        font_.SetColor(color);
        return true;
    }
    if (name == "Font.Style") {
        if (!value.IsSet()) {
            error = "a set of styles was expected";
            return false;
        }
        bool bold = false;
        for (const std::string& item : value.items) {
            if (item != "fsBold") {
                error = "unsupported font style " + item;
                return false;
            }
            bold = true;
        }
        font_.SetBold(bold);
        return true;
    }
    if (name == "Font.Charset") {
        static const char* const charsets[] = {"ANSI_CHARSET", "DEFAULT_CHARSET"};
        TFontCharset charset = DEFAULT_CHARSET;
        if (!ExpectEnum(value, charsets, charset, error)) return false;
        font_.SetCharset(charset);
        return true;
    }
    if (name == "OnClick") {
        if (!value.IsIdent() || !Owner() || !(OnClick = Owner()->FindMethod(value.text))) {
            error = "no event handler " + value.text;
            return false;
        }
        return true;
    }
    return TComponent::SetProperty(name, value, error);
}

// ---- TWinControl ----------------------------------------------------------

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

void TWinControl::InsertControl(TControl* control) {
    controls_.push_back(control);
    if (auto* focusable = dynamic_cast<TWinControl*>(control); focusable && focusable->tabOrder_ < 0) {
        int count = 0;
        for (TControl* child : controls_) count += dynamic_cast<TWinControl*>(child) ? 1 : 0;
        focusable->tabOrder_ = count - 1;
    }
}

std::vector<TWinControl*> TWinControl::TabList() const {
    std::vector<TWinControl*> list;
    for (TControl* child : controls_) {
        if (auto* focusable = dynamic_cast<TWinControl*>(child)) list.push_back(focusable);
    }
    std::stable_sort(list.begin(), list.end(),
                     [](const TWinControl* a, const TWinControl* b) { return a->tabOrder_ < b->tabOrder_; });
    return list;
}

bool TWinControl::CanFocus() const {
    for (const TControl* control = this; control; control = control->Parent()) {
        if (!control->Visible() || !control->Enabled()) return false;
    }
    return true;
}

bool TWinControl::Focused() const {
    TCustomForm* form = ParentForm();
    return form && form->Active() && form->ActiveControl() == this;
}

unsigned TWinControl::AccessibleStates() const {
    return TControl::AccessibleStates() | (CanFocus() ? unsigned(plat::AS_FOCUSABLE) : 0u) |
           (Focused() ? unsigned(plat::AS_FOCUSED) : 0u);
}

void TWinControl::SetFocus() {
    if (TCustomForm* form = ParentForm()) form->FocusControl(this);
}

void TWinControl::CreateWnd() {
    TCreateParams params;
    params.Style = WS_CHILD | (Visible() ? std::uint32_t(WS_VISIBLE) : 0u) | (tabStop_ ? std::uint32_t(WS_TABSTOP) : 0u);
    CreateParams(params);
    windowStyle_ = params.Style;
}

void TWinControl::CreateParams(TCreateParams&) {}

void TWinControl::DoEnter() {
    if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
    if (OnExit) OnExit(this);
}

void TWinControl::WMSetFocus(TMessage&) {
    if (TCustomForm* form = ParentForm()) form->SetFocusedControl(this);
}

void TWinControl::Dispatch(TMessage& message) {
    static const MessageEntry<TWinControl> table[] = {
        {WM_SETFOCUS, &TWinControl::WMSetFocus},
        {CM_ENTER, &TWinControl::CMEnter},
        {CM_EXIT, &TWinControl::CMExit},
    };
    if (!DispatchByTable(this, table, message)) TControl::Dispatch(message);
}

bool TWinControl::SetProperty(const std::string& name, const TValue& value, std::string& error) {
    if (name == "TabOrder") return ExpectInteger(value, tabOrder_, error);
    if (name == "TabStop") return ExpectBoolean(value, tabStop_, error);
    if (name == "OnEnter" || name == "OnExit") {
        TNotifyEvent handler = value.IsIdent() && Owner() ? Owner()->FindMethod(value.text) : nullptr;
        if (!handler) {
            error = "no event handler " + value.text;
            return false;
        }
        (name == "OnEnter" ? OnEnter : OnExit) = std::move(handler);
        return true;
    }
    return TControl::SetProperty(name, value, error);
}

// ---- TGraphicControl ------------------------------------------------------

void TGraphicControl::PaintControl(plat::DeviceContext& dc) {
    canvas_.SetHandle(&dc);
    Paint();
    canvas_.SetHandle(nullptr);
}

// ---- accelerators ---------------------------------------------------------

bool IsAccel(char32_t ch, const std::string& caption) {
    // The caption's own parse, so the letter answered is the one drawn underlined.
    const char32_t mnemonic = plat::ParseMnemonic(caption).mnemonic;
    return mnemonic != 0 && plat::FoldCase(mnemonic) == plat::FoldCase(ch);
}

}  // namespace vcl
