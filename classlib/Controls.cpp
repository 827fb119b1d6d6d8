/*
 * Holds the component tree and the behaviour that controls share. Ownership runs through
 * components_, while parent_ and controls_ link controls for layout, fonts and focus; the two
 * trees are separate. A changed control climbs to its form with ParentForm and asks it there for
 * repainting and accessibility reports. Messages and named properties are both looked up in a
 * table for the class and handed to the base class when not found. Fonts and dpi changes travel
 * downward, from a container to its children.
 */
#include "Controls.h"

#include <algorithm>

#include "Forms.h"
#include "Text.h"

namespace vcl {

// ---- TComponent -----------------------------------------------------------

TComponent::TComponent(TComponent* owner) : owner_(owner) {}

// The derived parts of this object are already gone when this runs. DestroyComponents may be
// called earlier by a class whose components still need them; the second call then finds an empty
// list.
TComponent::~TComponent() { DestroyComponents(); }

void TComponent::DestroyComponents() {
    // Later components may refer to earlier ones, so they go first.
    while (!components_.empty()) components_.pop_back();
}

// Looks only at components owned directly, not at what those own in turn; with duplicate names the
// earliest added wins.
TComponent* TComponent::FindComponent(const std::string& name) const {
    for (const auto& component : components_) {
        if (component->Name() == name) return component.get();
    }
    return nullptr;
}

// End of the property chain: a name that no derived table knew arrives here and is refused.
bool TComponent::SetProperty(const std::string& name, const TValue&, std::string& error) {
    error = "unknown property " + name;
    return false;
}

// Knows no handlers by default; ExpectHandler turns the null into an error.
TNotifyEvent TComponent::FindMethod(const std::string&) { return nullptr; }

// ---- TControl -------------------------------------------------------------

TControl::TControl(TComponent* owner) : TComponent(owner) {
    // The callback holds this pointer, so the control must stay at its address for as long as the
    // font can change.
    font_.OnChange = [this] { FontChanged(); };
}

void TControl::SetParent(TWinControl* parent) {
    if (parent_ == parent) return;
    // Must be set before the font is adopted below: that change asks for a repaint, which finds
    // the form through parent_.
    parent_ = parent;
    if (!parent) return;
    parent->InsertControl(this);
    if (parentFont_) ParentFontChanged(parent->Font());
}

TCustomForm* TControl::ParentForm() const {
    const TControl* control = this;
    while (control->parent_) control = control->parent_;
    // Null when the topmost control is not a form. Called on a form without a parent it gives the
    // form itself, which is why callers test form != this.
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
        // Covers the place left as well as the new one: a control 75 wide moved from left 10 to
        // left 50 repaints from 10 to 125.
        form->InvalidateArea(plat::Union(before, BoundsRect()));
        form->Accessibility().BoundsChanged(*this);
    }
    // A plain move does not count as a resize; before still has the old size to compare with.
    if (width != before.Width() || height != before.Height()) Resize();
}

void TControl::SetVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    if (TCustomForm* form = ParentForm(); form && form != this) {
        // A control that vanishes during a mouse press must not go on holding the capture.
        if (!visible) form->CancelCapture(this);
        form->InvalidateArea(BoundsRect());
        form->Accessibility().StatesChanged(*this);
    }
}

void TControl::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    TCustomForm* form = ParentForm();
    // There is no form != this test here, so a form that disables itself drops the capture too.
    if (form && !enabled) form->CancelCapture(this);
    Perform(CM_ENABLEDCHANGED);
    if (form && form != this) form->Accessibility().StatesChanged(*this);
}

void TControl::SetCaption(const std::string& caption) {
    if (caption == caption_) return;
    caption_ = caption;
    Invalidate();
    if (TCustomForm* form = ParentForm(); form && form != this) form->Accessibility().NameChanged(*this);
}

// Runs the handler before returning, unlike a posted message. Result stays 0 if no handler sets
// it.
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
    // Last table in the chain: a message not listed here is dropped without an error.
    DispatchByTable(this, table, message);
}

void TControl::CMFontChanged(TMessage&) { Invalidate(); }

void TControl::CMEnabledChanged(TMessage&) { Invalidate(); }

void TControl::Invalidate() {
    // A form's own left and top do not describe a place inside it, so it uses its client area
    // instead of its bounds.
    if (TCustomForm* form = ParentForm()) form->InvalidateArea(form == this ? ClientRect() : BoundsRect());
}

void TControl::Repaint() {
    if (TCustomForm* form = ParentForm()) form->UpdateArea(form == this ? ClientRect() : BoundsRect());
}

void TControl::Click() {
    if (OnClick) OnClick(this);
}

// No role by default, which keeps a control out of the accessible elements until its class
// overrides this.
bool TControl::AccessibleRole(plat::AccessibleRole&) const { return false; }

std::string TControl::AccessibleName() const {
    // Setting an empty accessible name brings back the one taken from the caption.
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
    // A change that did not come from the parent makes the font the control's own, and later
    // parent changes pass it by. ParentFontChanged raises the flag around its Assign so that
    // adopting a font does not break the link. Children that still follow then adopt the new font
    // below, and their own children in turn.
    if (!adoptingParentFont_) parentFont_ = false;
    Perform(CM_FONTCHANGED);
    if (auto* container = dynamic_cast<TWinControl*>(this)) {
        for (TControl* child : container->controls_) {
            if (child->parentFont_) child->ParentFontChanged(font_);
        }
    }
}

void TControl::Loaded() { KeepDesign(); }

void TControl::KeepDesign() {
    // ScaleForPPI starts from this copy and not from the current size, so rounding does not build
    // up over repeated dpi changes. Bounds set later are not in the copy, and the next scaling
    // replaces them unless KeepDesign has run again.
    designBounds_ = BoundsRect();
    designFontHeight_ = font_.Height();
    designKept_ = true;
}

const plat::Rect& TControl::DesignBounds() {
    // A control made in code, not read, is laid out for 96 dpi as it stands.
    if (!designKept_) KeepDesign();
    return designBounds_;
}

void TControl::ScaleForPPI(int ppi) {
    // DesignBounds comes first because it may have to take the copy, font height included, before
    // anything is scaled.
    const plat::Rect r = ScaledBounds(DesignBounds(), ppi);
    SetBounds(r.left, r.top, r.Width(), r.Height());
    ScaleFontForPPI(ppi);
}

void TControl::ScaleFontForPPI(int ppi) {
    if (!designKept_) KeepDesign();
    font_.SetPixelsPerInch(ppi);
    // The height comes with the parent's font here; setting one would make the font count as the
    // control's own.
    if (parentFont_ && parent_) return;
    font_.SetHeight(ScaledLength(designFontHeight_, ppi));
}

void TControl::ParentFontChanged(const TFont& parentFont) {
    adoptingParentFont_ = true;
    font_.Assign(parentFont);
    adoptingParentFont_ = false;
}

namespace {

// A Font.* property: the font's own entry, applied to the control's font.
template <bool (*Read)(TFont&, const TValue&, std::string&)>
bool FontProperty(TControl& control, const TValue& value, std::string& error) {
    return Read(control.Font(), value, error);
}

}  // namespace

// Turning this off keeps the current font. Turning it on takes the parent's at once, so a true
// ParentFont read after Font entries overwrites them.
void TControl::SetParentFont(bool parentFont) {
    parentFont_ = parentFont;
    if (parentFont_ && parent_) ParentFontChanged(parent_->Font());
}

bool TControl::SetProperty(const std::string& name, const TValue& value, std::string& error) {
    static const TPublished<TControl> published[] = {
        {"Left", IntegerProperty<TControl, &TControl::SetLeft>},
        {"Top", IntegerProperty<TControl, &TControl::SetTop>},
        {"Width", IntegerProperty<TControl, &TControl::SetWidth>},
        {"Height", IntegerProperty<TControl, &TControl::SetHeight>},
        {"Align",
         [](TControl& c, const TValue& v, std::string& e) {
             static const char* const aligns[] = {"alNone", "alClient"};
             // Stored directly, without a setter, so nothing is laid out again at this point.
             return ExpectEnum(v, aligns, c.align_, e);
         }},
        {"Caption", StringProperty<TControl, &TControl::SetCaption>},
        {"Enabled", BooleanProperty<TControl, &TControl::SetEnabled>},
        {"Visible", BooleanProperty<TControl, &TControl::SetVisible>},
        {"Hint", StringProperty<TControl, &TControl::SetHint>},
        {"ParentFont", BooleanProperty<TControl, &TControl::SetParentFont>},
        {"Font.Name", FontProperty<StringProperty<TFont, &TFont::SetName>>},
        {"Font.Height", FontProperty<IntegerProperty<TFont, &TFont::SetHeight>>},
        {"Font.Size", FontProperty<IntegerProperty<TFont, &TFont::SetSize>>},
        {"Font.Color", FontProperty<ColorProperty<TFont, &TFont::SetColor>>},
        {"Font.Style",
         [](TControl& c, const TValue& v, std::string& e) {
             if (!v.IsSet()) {
                 e = "a set of styles was expected";
                 return false;
             }
             // The set replaces the old style: an empty one clears bold. An unknown style returns
             // before SetBold, leaving the font as it was.
             bool bold = false;
             for (const std::string& item : v.items) {
                 if (item != "fsBold") {
                     e = "unsupported font style " + item;
                     return false;
                 }
                 bold = true;
             }
             c.font_.SetBold(bold);
             return true;
         }},
        {"OnClick",
         [](TControl& c, const TValue& v, std::string& e) { return ExpectHandler(c.Owner(), v, c.OnClick, e); }},
    };
    if (const auto* property = FindPublished(published, name)) return property->set(*this, value, error);
    return TComponent::SetProperty(name, value, error);
}

// ---- TWinControl ----------------------------------------------------------

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

void TWinControl::InsertControl(TControl* control) {
    controls_.push_back(control);
    // A negative tabOrder_ means not yet given. The control is already in the list and counts
    // itself, so after two windowed controls and a graphic one the next gets 3 - 1 = 2. An order
    // set beforehand is kept.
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
    // Orders may repeat, since TabOrder is stored unchecked; the stable sort then keeps equal ones
    // in the order they were inserted. Controls that are hidden or have no tab stop are listed
    // too.
    std::stable_sort(list.begin(), list.end(),
                     [](const TWinControl* a, const TWinControl* b) { return a->tabOrder_ < b->tabOrder_; });
    return list;
}

bool TWinControl::CanFocus() const {
    // The walk starts at the control and includes the form, so one disabled or hidden container
    // blocks everything inside it.
    for (const TControl* control = this; control; control = control->Parent()) {
        if (!control->Visible() || !control->Enabled()) return false;
    }
    return true;
}

bool TWinControl::Focused() const {
    TCustomForm* form = ParentForm();
    // The active control of an inactive form does not count as focused.
    return form && form->Active() && form->ActiveControl() == this;
}

unsigned TWinControl::AccessibleStates() const {
    return TControl::AccessibleStates() | (CanFocus() ? unsigned(plat::AS_FOCUSABLE) : 0u) |
           (Focused() ? unsigned(plat::AS_FOCUSED) : 0u);
}

void TWinControl::SetFocus() {
    if (TCustomForm* form = ParentForm()) form->FocusControl(this);
}

void TWinControl::ScaleForPPI(int ppi) {
    // The container goes first, so children that follow its font already have the new one when
    // their turn comes.
    TControl::ScaleForPPI(ppi);
    for (TControl* child : controls_) child->ScaleForPPI(ppi);
}

void TWinControl::CreateWnd() {
    TCreateParams params;
    params.Style = WS_CHILD | (Visible() ? std::uint32_t(WS_VISIBLE) : 0u) | (tabStop_ ? std::uint32_t(WS_TABSTOP) : 0u);
    // A derived class can change the style here, after the defaults and before the result is kept;
    // no system window is made in this method.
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
    // SetFocus asks for the focus through FocusControl; this handler tells the form that the
    // control has been given it.
    if (TCustomForm* form = ParentForm()) form->SetFocusedControl(this);
}

void TWinControl::Dispatch(TMessage& message) {
    static const MessageEntry<TWinControl> table[] = {
        {WM_SETFOCUS, &TWinControl::WMSetFocus},
        {CM_ENTER, &TWinControl::CMEnter},
        {CM_EXIT, &TWinControl::CMExit},
    };
    // A message handled here does not reach TControl's table as well.
    if (!DispatchByTable(this, table, message)) TControl::Dispatch(message);
}

bool TWinControl::SetProperty(const std::string& name, const TValue& value, std::string& error) {
    static const TPublished<TWinControl> published[] = {
        {"TabOrder",
         [](TWinControl& c, const TValue& v, std::string& e) { return ExpectInteger(v, c.tabOrder_, e); }},
        {"TabStop", BooleanProperty<TWinControl, &TWinControl::SetTabStop>},
        {"OnEnter",
         [](TWinControl& c, const TValue& v, std::string& e) { return ExpectHandler(c.Owner(), v, c.OnEnter, e); }},
        {"OnExit",
         [](TWinControl& c, const TValue& v, std::string& e) { return ExpectHandler(c.Owner(), v, c.OnExit, e); }},
    };
    if (const auto* property = FindPublished(published, name)) return property->set(*this, value, error);
    return TControl::SetProperty(name, value, error);
}

// ---- TGraphicControl ------------------------------------------------------

void TGraphicControl::PaintControl(plat::DeviceContext& dc) {
    // The canvas has a device context only while Paint runs; clearing it afterwards keeps later
    // drawing from using one that may be gone.
    canvas_.SetHandle(&dc);
    Paint();
    canvas_.SetHandle(nullptr);
}

// ---- window descriptions --------------------------------------------------

bool ExpectHandler(TComponent* resolver, const TValue& value, TNotifyEvent& handler, std::string& error) {
    // Handlers are looked up in the resolver, which the property tables pass as the control's
    // owner. On failure the handler already set stays in place.
    TNotifyEvent found = value.IsIdent() && resolver ? resolver->FindMethod(value.text) : nullptr;
    if (!found) {
        error = "no event handler " + value.text;
        return false;
    }
    handler = std::move(found);
    return true;
}

// ---- accelerators ---------------------------------------------------------

bool IsAccel(char32_t ch, const std::string& caption) {
    // The caption's own parse, so the letter answered is the one drawn underlined.
    const char32_t mnemonic = plat::ParseMnemonic(caption).mnemonic;
    // Without the zero test, a caption with no mnemonic would answer to character 0. Both sides
    // are folded, so 'x' and 'X' match alike.
    return mnemonic != 0 && plat::FoldCase(mnemonic) == plat::FoldCase(ch);
}

}  // namespace vcl
