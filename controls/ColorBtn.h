// A push button whose face is painted in a colour of the program's choice.
// It keeps all the push button's behaviour but draws itself completely.
#pragma once

#include "StdCtrls.h"

enum TButtonStyle { bsAutoDetect = 0, bsWin31 = 1, bsNew = 2 };

class TColorBtn : public vcl::TButton {
public:
    explicit TColorBtn(vcl::TComponent* owner);

    vcl::TColor Color() const { return FColor; }
    void SetColor(vcl::TColor value);
    TButtonStyle Style() const { return FStyle; }
    void SetStyle(TButtonStyle value);
    int Spacing() const { return FSpacing; }
    void SetSpacing(int value);
    int Margin() const { return FMargin; }
    // Values below -1 are refused.
    void SetMargin(int value);

    void Dispatch(vcl::TMessage& message) override;
    bool SetProperty(const std::string& name, const vcl::TValue& value, std::string& error) override;

protected:
    void CreateParams(vcl::TCreateParams& params) override;
    // Repaints at once, keeping the owner-drawn style: only the look follows
    // the active state (IsActive()).
    void SetButtonStyle(bool active) override;
    virtual void DrawButton(const vcl::TDrawItemStruct& item);

private:
    void CNDrawItem(vcl::TMessage& message);
    void CNMeasureItem(vcl::TMessage& message);
    void CMFontChanged(vcl::TMessage& message);
    void CMEnabledChanged(vcl::TMessage& message);
    void WMLButtonDblClk(vcl::TMessage& message);

    vcl::TCanvas FCanvas;
    TButtonStyle FStyle = bsNew;
    int FSpacing = 4;
    int FMargin = -1;
    vcl::TColor FColor = vcl::clBtnFace;
};
