/*
 * Paints a push button's whole face while the inherited button keeps its behaviour. CreateParams
 * asks for owner drawing, the resulting draw messages reach Dispatch, and CNDrawItem hands their
 * structure to DrawButton, which works from the current colour, font, caption and state. The
 * property setters and the font and enabled notifications only invalidate, so a new look appears
 * with the next draw message. SetProperty feeds the same setters from a window description.
 */
#include "ColorBtn.h"

using namespace vcl;

TColorBtn::TColorBtn(TComponent* owner) : TButton(owner) {}

void TColorBtn::SetColor(TColor value) {
    // An unchanged colour costs no repaint, which matters as TB sets the colour again whenever its
    // focus look is applied.
    if (value == FColor) return;
    FColor = value;
    Invalidate();
}

void TColorBtn::SetStyle(TButtonStyle value) {
    if (value == FStyle) return;
    FStyle = value;
    Invalidate();
}

void TColorBtn::SetSpacing(int value) {
    if (value == FSpacing) return;
    FSpacing = value;
    Invalidate();
}

void TColorBtn::SetMargin(int value) {
    if (value == FMargin || value < -1) return;
    FMargin = value;
    Invalidate();
}

void TColorBtn::CreateParams(TCreateParams& params) {
    TButton::CreateParams(params);
    // Added to the style bits the base class chose; without it the system would paint its own
    // button and send no draw requests.
    params.Style |= BS_OWNERDRAW;
}

void TColorBtn::SetButtonStyle(bool) { Repaint(); }

void TColorBtn::Dispatch(TMessage& message) {
    static const MessageEntry<TColorBtn> table[] = {
        {CN_DRAWITEM, &TColorBtn::CNDrawItem},
        {CN_MEASUREITEM, &TColorBtn::CNMeasureItem},
        {CM_FONTCHANGED, &TColorBtn::CMFontChanged},
        {CM_ENABLEDCHANGED, &TColorBtn::CMEnabledChanged},
        {WM_LBUTTONDBLCLK, &TColorBtn::WMLButtonDblClk},
    };
    if (!DispatchByTable(this, table, message)) TButton::Dispatch(message);
}

void TColorBtn::CNDrawItem(TMessage& message) {
    DrawButton(*reinterpret_cast<const TDrawItemStruct*>(message.LParam));
}

void TColorBtn::CNMeasureItem(TMessage& message) {
    // The message carries a pointer to the sender's structure, so the size is returned by writing
    // into it.
    auto* item = reinterpret_cast<TMeasureItemStruct*>(message.LParam);
    item->itemWidth = static_cast<unsigned>(Width());
    item->itemHeight = static_cast<unsigned>(Height());
}

void TColorBtn::CMFontChanged(TMessage& message) {
    TButton::Dispatch(message);
    Invalidate();
}

void TColorBtn::CMEnabledChanged(TMessage& message) {
    TButton::Dispatch(message);
    Invalidate();
}

void TColorBtn::WMLButtonDblClk(TMessage& message) {
    // Every click of a fast series counts, so a double-click is a press.
    Perform(WM_LBUTTONDOWN, message.WParam, message.LParam);
}

void TColorBtn::DrawButton(const TDrawItemStruct& item) {
    // The device context is lent for this one drawing, so the canvas is attached here and detached
    // at the end.
    FCanvas.SetHandle(item.hDC);
    const bool active = IsActive();  // the window's active button
    const plat::Rect client = ClientRect();
    plat::Rect r = client;
    bool pressed = item.itemState & ODS_SELECTED;
    bool hasFocus = item.itemState & ODS_FOCUS;

    if (active || hasFocus) {
        FCanvas.Pen.Color = clWindowFrame;
        FCanvas.Pen.Width = 1;
        FCanvas.Brush.SetStyle(TBrushStyle::bsClear);
        FCanvas.Rectangle(r);
        r = plat::Inset(r, 1);
    }

    if (pressed) {
        FCanvas.Handle()->DrawEdge(r, plat::BDR_SUNKENOUTER, plat::BF_BOTTOMRIGHT);
        FCanvas.Handle()->DrawEdge(r, plat::BDR_SUNKENOUTER, plat::BF_TOPLEFT);
        r.left += 1;
        r.top += 1;
        FCanvas.Pen.Color = clBtnFace;
        FCanvas.Pen.Width = 3;
        FCanvas.Brush.SetColor(FColor);
        FCanvas.Rectangle(r.left + 1, r.top + 1, r.right - 2, r.bottom - 2);
        r = plat::Inset(r, 1);
    } else {
        FCanvas.Handle()->DrawEdge(r, plat::BDR_RAISEDOUTER, plat::BF_BOTTOMRIGHT);
        // Each edge uses up a pixel and r shrinks to match. Without the outer frame, a 75 by 25
        // button goes from (0,0,75,25) to (1,1,74,24); the two rectangles then start at 2 and at
        // 3, both ending at 73 and 23.
        r.right -= 1;
        r.bottom -= 1;
        FCanvas.Handle()->DrawEdge(r, plat::BDR_RAISEDINNER, plat::BF_TOPLEFT);
        r.left += 1;
        r.top += 1;
        FCanvas.Handle()->DrawEdge(r, plat::BDR_RAISEDINNER, plat::BF_BOTTOMRIGHT);
        FCanvas.Pen.Color = clBtnFace;
        FCanvas.Pen.Width = 2;
        FCanvas.Brush.SetColor(FColor);
        FCanvas.Rectangle(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
        FCanvas.Rectangle(r.left + 2, r.top + 2, r.right - 1, r.bottom - 1);
        r.right -= 1;
        r.bottom -= 1;
    }

    // An active button's caption is placed from the full client area, not from what the edges
    // left, and a press shifts it by one pixel: 75 by 25 gives (1,1,74,24), or (2,2,75,25) when
    // pressed.
    if (active) r = plat::Inset(client, 1);
    if (pressed) r = plat::Offset(r, 1);
    FCanvas.Font.Assign(Font());
    FCanvas.Brush.SetStyle(TBrushStyle::bsClear);

    // Once in the font's colour, or embossed in the canvas's own font.
    for (const plat::CaptionPass& pass : plat::CaptionPassesFor(Enabled())) {
        if (!pass.ownColor) FCanvas.Font.SetColor(SystemColor(pass.role));
        FCanvas.Handle()->DrawText(Caption(), plat::Offset(r, pass.shift), plat::kButtonCaptionFlags);
    }

    if (active) {
        FCanvas.Pen.Color = clWindowFrame;
        FCanvas.Brush.SetColor(clBtnFace);
        FCanvas.Handle()->DrawFocusRect(plat::FocusFrameOf(client));
    }
    FCanvas.SetHandle(nullptr);
}

bool TColorBtn::SetProperty(const std::string& name, const TValue& value, std::string& error) {
    static const TPublished<TColorBtn> published[] = {
        {"Color", ColorProperty<TColorBtn, &TColorBtn::SetColor>},
        {"Margin", IntegerProperty<TColorBtn, &TColorBtn::SetMargin>},
        {"Spacing", IntegerProperty<TColorBtn, &TColorBtn::SetSpacing>},
        {"Style",
         [](TColorBtn& b, const TValue& v, std::string& e) {
             // Must follow the order of TButtonStyle, since ExpectEnum casts the position found:
             // "bsWin31" at 1 becomes bsWin31.
             static const char* const styles[] = {"bsAutoDetect", "bsWin31", "bsNew"};
             TButtonStyle style = bsNew;
             if (!ExpectEnum(v, styles, style, e)) return false;
             b.SetStyle(style);
             return true;
         }},
    };
    if (const auto* property = FindPublished(published, name)) return property->set(*this, value, error);
    return TButton::SetProperty(name, value, error);
}
