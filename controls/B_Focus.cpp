#include "B_Focus.h"

#include "Forms.h"

using namespace vcl;

TB::TB(TComponent* owner) : TColorBtn(owner) {}

void TB::ShowState(TColor face, TColor text, bool bold) {
    SetColor(face);
    Font().SetColor(text);
    Font().SetBold(bold);
}

void TB::Loaded() {
    TColorBtn::Loaded();
    Font().SetColor(clBtnText);
    Font().SetBold(false);
}

void TB::Click() {
    SetFocus();
    TColorBtn::Click();
}

void TB::DoExit() {
    ShowState(clBtnFace, clBtnText, false);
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
    ShowState(clActiveCaption, clCaptionText, true);
}

void TB::WMKillFocus(TMessage& message) {
    TColorBtn::Dispatch(message);
    // Focus moving within the window is handled by DoExit; here only the
    // window itself losing activation matters.
    TCustomForm* form = ParentForm();
    if (form && !form->Active()) ShowState(clInactiveCaption, clInactiveCaptionText, true);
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
