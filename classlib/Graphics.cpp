#include "Graphics.h"

#include <algorithm>
#include <cstdlib>

#include "Resample.h"
#include "System.h"

namespace vcl {

plat::ColorRef ColorToRGB(TColor color) {
    if (color & clSystemColor) return Sys().SysColor(plat::SysColorIndex(color & 0xFF));
    return color & 0x00FFFFFF;
}

bool IdentToColor(const std::string& ident, TColor& color) {
    static const struct {
        const char* name;
        TColor value;
    } colors[] = {
#define AUTORUN_SYSTEM_COLOR_IDENT(role, number, windowsName) {"cl" #windowsName, cl##windowsName},
        AUTORUN_SYSTEM_COLORS(AUTORUN_SYSTEM_COLOR_IDENT)
#undef AUTORUN_SYSTEM_COLOR_IDENT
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

plat::Rect ScaledBounds(const plat::Rect& design, int ppi) {
    return {ScaledLength(design.left, ppi), ScaledLength(design.top, ppi), ScaledLength(design.right, ppi),
            ScaledLength(design.bottom, ppi)};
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

int TFont::Size() const {
    const int designHeight = MulDiv(request_.height, DesignPixelsPerInch, pixelsPerInch_);
    return -MulDiv(designHeight, 72, DesignPixelsPerInch);
}

void TFont::SetSize(int points) {
    SetHeight(ScaledLength(-MulDiv(points, DesignPixelsPerInch, 72), pixelsPerInch_));
}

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

void TFont::Assign(const TFont& source) {
    pixelsPerInch_ = source.pixelsPerInch_;
    if (request_ == source.request_ && color_ == source.color_) return;
    request_ = source.request_;
    color_ = source.color_;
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

void TCanvas::Draw(int x, int y, const TGraphic& graphic) {
    if (!dc_) return;
    graphic.Draw(*dc_, x, y);
}

namespace {

// Whether libjpeg decodes the picture at its size for a screen of `ppi`:
// 96 to 192 dpi in steps of 12. Any other density is resampled from 96 dpi.
bool DecodedAtSize(int ppi) { return ppi % 12 == 0 && ppi >= 96 && ppi <= 192; }

// The size libjpeg decodes the picture at for a screen of `ppi`, in eighths
// of its own.
int DecoderEighths(int ppi) { return DecodedAtSize(ppi) ? ppi / 12 : 8; }

// What the picture is decoded into for a screen of `ppi`: the screen's own
// pixels where it is shown as decoded and the platform takes them, so that
// nothing converts it again; else RGB, for the resampling or the platform.
DecodedLayout LayoutFor(int ppi) {
    return DecodedAtSize(ppi) && Sys().HasScreenBitmaps() ? DecodedLayout::Bgrx : DecodedLayout::Rgb;
}

}  // namespace

bool TJPEGImage::LoadFromMemory(const unsigned char* data, std::size_t size, std::string& error, int ppi) {
    data_ = data;
    size_ = size;
    bitmap_.reset();
    if (!Decode(DecoderEighths(ppi), LayoutFor(ppi), error)) return false;
    width_ = naturalWidth_;
    height_ = naturalHeight_;
    return true;
}

bool TJPEGImage::Decode(int eighths, DecodedLayout layout, std::string& error) {
    DecodedImage decoded;
    if (!data_ || !DecodeJpeg(data_, size_, decoded, error, eighths, layout)) return false;
    naturalWidth_ = decoded.naturalWidth;
    naturalHeight_ = decoded.naturalHeight;
    decodedWidth_ = decoded.width;
    decodedHeight_ = decoded.height;
    decodedEighths_ = eighths;
    decodedLayout_ = layout;
    decoded_ = std::move(layout == DecodedLayout::Bgrx ? decoded.bgrx : decoded.rgb);
    return true;
}

bool TJPEGImage::ScaleForPPI(int ppi, int shownWidth, int shownHeight) {
    const int eighths = DecoderEighths(ppi);
    const DecodedLayout layout = LayoutFor(ppi);
    std::string error;
    if ((decoded_.empty() || decodedEighths_ != eighths || decodedLayout_ != layout) &&
        !Decode(eighths, layout, error))
        return false;
    const PixelBuffer pixels = std::move(decoded_);
    decoded_.clear();
    width_ = ScaledLength(naturalWidth_, ppi);
    height_ = ScaledLength(naturalHeight_, ppi);
    const int keepWidth = std::min(width_, shownWidth), keepHeight = std::min(height_, shownHeight);
    // The screen's own pixels go up as decoded, only what is seen of them.
    if (layout == DecodedLayout::Bgrx) {
        bitmap_ = Sys().CreateScreenBitmap(std::min(decodedWidth_, keepWidth), std::min(decodedHeight_, keepHeight),
                                           pixels.data(), std::size_t(decodedWidth_) * 4);
        return bitmap_ != nullptr;
    }
    // As decoded, for a platform that takes RGB (the window cuts the rest
    // off as it draws); resampled, only what is seen.
    if (DecodedAtSize(ppi)) {
        bitmap_ = Sys().CreateBitmap(decodedWidth_, decodedHeight_, pixels.data());
        return bitmap_ != nullptr;
    }
    std::vector<std::uint8_t> kept;
    ResampleRgb({decodedWidth_, decodedHeight_, pixels.data()}, width_, height_, keepWidth, keepHeight, kept);
    bitmap_ = Sys().CreateBitmap(keepWidth, keepHeight, kept.data());
    return bitmap_ != nullptr;
}

void TJPEGImage::Draw(plat::DeviceContext& dc, int x, int y) const {
    if (bitmap_) dc.DrawBitmap(*bitmap_, x, y);
}

}  // namespace vcl
