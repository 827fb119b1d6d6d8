#include "B_Focus.h"

#include "Forms.h"

using namespace vcl;

namespace {

struct TLook {
    TColor face, font;
    bool bold;
};

// Each visual state's face colour, font colour and bold caption, in the
// order of TVisualState.
constexpr TLook kLooks[] = {
    {clBtnFace, clBtnText, false},
    {clActiveCaption, clCaptionText, true},
    {clInactiveCaption, clInactiveCaptionText, true},
};

}  // namespace

TB::TB(TComponent* owner) : TColorBtn(owner) {}

void TB::ShowState(TVisualState state) {
    const TLook& look = kLooks[state];
    SetColor(look.face);
    Font().SetColor(look.font);
    Font().SetBold(look.bold);
}

void TB::Loaded() {
    TColorBtn::Loaded();
    // The normal look's font; the face stays as the description set it.
    Font().SetColor(kLooks[vsNormal].font);
    Font().SetBold(kLooks[vsNormal].bold);
}

void TB::Click() {
    SetFocus();
    TColorBtn::Click();
}

void TB::DoEnter() {
    TCustomForm* form = ParentForm();
    if (form && !form->Active()) ShowState(vsFocusedInactive);
    TColorBtn::DoEnter();
}

void TB::DoExit() {
    ShowState(vsNormal);
    TColorBtn::DoExit();
}

void TB::Dispatch(TMessage& message) {
    static const MessageEntry<TB> table[] = {
        {WM_SETFOCUS, &TB::WMSetFocus},
        {WM_KILLFOCUS, &TB::WMKillFocus},
        {CM_MOUSEENTER, &TB::CMMouseEnter},
        {CM_MOUSELEAVE, &TB::CMMouseLeave},
    };
    if (!DispatchByTable(this, table, message)) TColorBtn::Dispatch(message);
}

void TB::WMSetFocus(TMessage& message) {
    TColorBtn::Dispatch(message);
    ShowState(vsFocused);
}

void TB::WMKillFocus(TMessage& message) {
    TColorBtn::Dispatch(message);
    // Focus moving within the window is handled by DoExit; here only the
    // window itself losing activation matters.
    TCustomForm* form = ParentForm();
    if (form && !form->Active()) ShowState(vsFocusedInactive);
}

void TB::CMMouseEnter(TMessage& message) {
    TColorBtn::Dispatch(message);
    if (FEnlarged || !Enabled()) return;
    FEnlarged = true;
    Font().SetSize(Font().Size() + 1);
    SetBounds(Left() - 2, Top() - 1, Width() + 4, Height() + 2);
    Repaint();
}

void TB::CMMouseLeave(TMessage& message) {
    TColorBtn::Dispatch(message);
    if (!FEnlarged || !Enabled()) return;
    FEnlarged = false;
    Font().SetSize(Font().Size() - 1);
    SetBounds(Left() + 2, Top() + 1, Width() - 4, Height() - 2);
    Invalidate();
}
