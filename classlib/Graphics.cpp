#include "Graphics.h"

#include <cstdlib>

#include "JpegDecoder.h"
#include "System.h"

namespace vcl {

plat::ColorRef ColorToRGB(TColor color) {
    if (color & clSystemColor) return plat::SysColor(int(color & 0xFF));
    return color & 0x00FFFFFF;
}

bool IdentToColor(const std::string& ident, TColor& color) {
    static const struct {
        const char* name;
        TColor value;
    } colors[] = {
        {"clActiveCaption", clActiveCaption},
        {"clInactiveCaption", clInactiveCaption},
        {"clWindowFrame", clWindowFrame},
        {"clWindowText", clWindowText},
        {"clCaptionText", clCaptionText},
        {"clBtnFace", clBtnFace},
        {"clBtnShadow", clBtnShadow},
        {"clBtnText", clBtnText},
        {"clInactiveCaptionText", clInactiveCaptionText},
        {"clBtnHighlight", clBtnHighlight},
        {"clBlack", clBlack},
        {"clWhite", clWhite},
    };
    for (const auto& entry : colors) {
        if (ident == entry.name) {
            color = entry.value;
            return true;
        }
    }
    return false;
}

bool ExpectColor(const TValue& value, TColor& color, std::string& error) {
    if (value.IsInteger()) {
        color = static_cast<TColor>(value.integer);
        return true;
    }
    if (value.IsIdent() && IdentToColor(value.text, color)) return true;
    error = "a colour was expected";
    return false;
}

int MulDiv(int a, int b, int c) {
    long long product = static_cast<long long>(a) * b;
    bool negative = (product < 0) != (c < 0);
    long long magnitude = std::llabs(product), divisor = std::llabs(static_cast<long long>(c));
    long long quotient = (magnitude + divisor / 2) / divisor;
    return static_cast<int>(negative ? -quotient : quotient);
}

void TFont::Changed() {
    if (OnChange) OnChange();
}

void TFont::SetName(const std::string& name) {
    if (name == request_.name) return;
    request_.name = name;
    Changed();
}

void TFont::SetHeight(int height) {
    if (height == request_.height) return;
    request_.height = height;
    Changed();
}

int TFont::Size() const { return -MulDiv(request_.height, 72, ScreenPixelsPerInch); }

void TFont::SetSize(int points) { SetHeight(-MulDiv(points, ScreenPixelsPerInch, 72)); }

void TFont::SetColor(TColor color) {
    if (color == color_) return;
    color_ = color;
    Changed();
}

void TFont::SetBold(bool bold) {
    if (bold == request_.bold) return;
    request_.bold = bold;
    Changed();
}

void TFont::SetCharset(TFontCharset charset) {
    if (charset == charset_) return;
    charset_ = charset;
    Changed();
}

void TFont::Assign(const TFont& source) {
    if (request_ == source.request_ && color_ == source.color_ && charset_ == source.charset_) return;
    request_ = source.request_;
    color_ = source.color_;
    charset_ = source.charset_;
    Changed();
}

void TCanvas::RequireState() {
    dc_->SetPen(ColorToRGB(Pen.Color), Pen.Width);
    bool solid = Brush.Style() == TBrushStyle::bsSolid;
    dc_->SetBrush(ColorToRGB(Brush.Color()), solid ? plat::BrushStyle::Solid : plat::BrushStyle::Clear);
    dc_->SetBkColor(ColorToRGB(Brush.Color()));
    dc_->SetBkMode(solid ? plat::BkMode::Opaque : plat::BkMode::Transparent);
    dc_->SetFont(Sys().GetFont(Font.Request()));
    dc_->SetTextColor(ColorToRGB(Font.Color()));
}

plat::DeviceContext* TCanvas::Handle() {
    if (dc_) RequireState();
    return dc_;
}

void TCanvas::Rectangle(int left, int top, int right, int bottom) {
    if (!dc_) return;
    RequireState();
    dc_->Rectangle(left, top, right, bottom);
}

void TCanvas::FillRect(const plat::Rect& r) {
    if (!dc_) return;
    dc_->FillRect(r, ColorToRGB(Brush.Color()));
}

void TCanvas::Draw(int x, int y, const TGraphic& graphic) {
    if (!dc_) return;
    graphic.Draw(*dc_, x, y);
}

bool TJPEGImage::LoadFromMemory(const unsigned char* data, std::size_t size, std::string& error) {
    DecodedImage decoded;
    if (!DecodeJpeg(data, size, decoded, error)) return false;
    bitmap_ = Sys().CreateBitmap(decoded.width, decoded.height, decoded.rgb.data());
    if (!bitmap_) {
        error = "cannot make a bitmap of the picture";
        return false;
    }
    width_ = decoded.width;
    height_ = decoded.height;
    return true;
}

void TJPEGImage::Draw(plat::DeviceContext& dc, int x, int y) const {
    if (bitmap_) dc.DrawBitmap(*bitmap_, x, y);
}

}  // namespace vcl
