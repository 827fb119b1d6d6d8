/*
 * Resolves colours, does the layout's rounding arithmetic, and holds the font, canvas and picture
 * state that painting uses. A font setter compares, stores and then raises OnChange; the canvas
 * passes its state to the device context when a rectangle is drawn or its handle is asked for. A
 * picture goes through LoadFromMemory, ScaleForPPI and Draw in that order. Scaling may give up the
 * decoded pixels once the bitmap exists, so a later density change can decode again from the
 * caller's data.
 */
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

// A number is taken bit for bit, so one with the top bit set selects a system colour. On failure
// `color` keeps its value.
bool ExpectColor(const TValue& value, TColor& color, std::string& error) {
    if (value.IsInteger()) {
        color = static_cast<TColor>(value.integer);
        return true;
    }
    if (value.IsIdent() && IdentToColor(value.text, color)) return true;
    error = "a colour was expected";
    return false;
}

// Works on magnitudes in 64 bits and puts the sign back last, so halves round away from zero on
// both sides: 9 * 96 / 72 is (864 + 36) / 72 = 12, and -9 gives -12. `c` must not be zero.
int MulDiv(int a, int b, int c) {
    long long product = static_cast<long long>(a) * b;
    bool negative = (product < 0) != (c < 0);
    long long magnitude = std::llabs(product), divisor = std::llabs(static_cast<long long>(c));
    long long quotient = (magnitude + divisor / 2) / divisor;
    return static_cast<int>(negative ? -quotient : quotient);
}

// At 120 dpi edges 2 and 5 become 3 and 6. Scaling the width 3 by itself would give 4 and overlap
// a neighbour that starts at 5 in the design.
plat::Rect ScaledBounds(const plat::Rect& design, int ppi) {
    return {ScaledLength(design.left, ppi), ScaledLength(design.top, ppi), ScaledLength(design.right, ppi),
            ScaledLength(design.bottom, ppi)};
}

// Steps down one density at a time, testing with the same rounding the layout uses. An 800x600
// design at 192 ppi in a usable 1366x728 ends at 116, where the height is 725; at 117 it would be
// 731. An empty usable area sets no limit.
int FittingPixelsPerInch(int ppi, int width, int height, const plat::WorkArea& area) {
    if (area.usable.Empty()) return ppi;
    const bool designFits = area.monitor.Width() >= width && area.monitor.Height() >= height;
    const int least = designFits ? std::min(ppi, DesignPixelsPerInch) : 1;
    int fitting = ppi;
    while (fitting > least && (ScaledLength(width, fitting) > area.usable.Width() ||
                               ScaledLength(height, fitting) > area.usable.Height()))
        --fitting;
    return fitting;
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

// The density is copied before the comparison, so a difference in density alone raises no change.
// OnChange stays the target's own.
void TFont::Assign(const TFont& source) {
    pixelsPerInch_ = source.pixelsPerInch_;
    if (request_ == source.request_ && color_ == source.color_) return;
    request_ = source.request_;
    color_ = source.color_;
    Changed();
}

// Pen, Brush and Font are public and can change without the canvas hearing of it, so everything is
// sent again each time. A clear brush also makes the text background transparent.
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

// What the picture is decoded into: the screen's own pixels where the
// platform takes them, so that nothing converts them again; else RGB.
DecodedLayout ScreenLayout() { return Sys().HasScreenBitmaps() ? DecodedLayout::Bgrx : DecodedLayout::Rgb; }

}  // namespace

TJPEGImage::TJPEGImage() = default;
TJPEGImage::~TJPEGImage() = default;

bool TJPEGImage::LoadFromMemory(const unsigned char* data, std::size_t size, std::string& error) {
    data_ = data;
    size_ = size;
    bitmap_.reset();
    if (!Decode(error)) return false;
    width_ = decodedWidth_;
    height_ = decodedHeight_;
    return true;
}

// The members change only after a successful decode. The layout is recorded so that ScaleForPPI
// can tell when the pixels no longer suit the screen.
bool TJPEGImage::Decode(std::string& error) {
    DecodedImage decoded;
    const DecodedLayout layout = ScreenLayout();
    if (!data_ || !DecodeJpeg(data_, size_, decoded, error, layout)) return false;
    decodedWidth_ = decoded.width;
    decodedHeight_ = decoded.height;
    decodedLayout_ = layout;
    decoded_ = std::move(layout == DecodedLayout::Bgrx ? decoded.bgrx : decoded.rgb);
    return true;
}

bool TJPEGImage::ScaleForPPI(int ppi, int shownWidth, int shownHeight) {
    std::string error;
    // The bitmap goes before the resizer it may be drawing from.
    bitmap_.reset();
    resizer_.reset();
    if ((decoded_.empty() || decodedLayout_ != ScreenLayout()) && !Decode(error)) return false;
    const bool screen = decodedLayout_ == DecodedLayout::Bgrx;
    const int bytes = screen ? 4 : 3;
    const std::size_t stride = std::size_t(decodedWidth_) * std::size_t(bytes);
    width_ = ScaledLength(decodedWidth_, ppi);
    height_ = ScaledLength(decodedHeight_, ppi);
    const int keepWidth = std::min(width_, shownWidth), keepHeight = std::min(height_, shownHeight);
    // At 96 dpi as decoded, only what is seen of it where the screen's own
    // pixels go up as they are (else the window cuts the rest off as it
    // draws); the system holds it from then on.
    if (width_ == decodedWidth_ && height_ == decodedHeight_) {
        // clear() guarantees the emptiness that the next ScaleForPPI tests for before decoding
        // again.
        const PixelBuffer pixels = std::move(decoded_);
        decoded_.clear();
        bitmap_ = screen ? Sys().CreateScreenBitmap(keepWidth, keepHeight, pixels.data(), stride)
                         : Sys().CreateBitmap(decodedWidth_, decodedHeight_, pixels.data());
        return bitmap_ != nullptr;
    }
    // At any other density resized from there, only as far as the window
    // shows it (libjpeg's own enlargement would scale each of its 8x8 blocks
    // on its own and show their grid): where the platform can, each area as
    // it is drawn, from the pixels as decoded, which stay; else all of it now.
    const PictureView view{decodedWidth_, decodedHeight_, decoded_.data(), stride, bytes};
    if (screen) {
        // The resizer reads decoded_ through the view, so those pixels must stay unchanged while
        // this bitmap lives. If no sourced bitmap can be made, the code below resamples at once.
        resizer_ = std::make_unique<PictureResizer>(view, width_, height_, keepWidth, keepHeight);
        bitmap_ = Sys().CreateSourcedBitmap(keepWidth, keepHeight, *resizer_);
        if (bitmap_) return true;
        resizer_.reset();
    }
    PixelBuffer kept;
    ResamplePicture(view, width_, height_, keepWidth, keepHeight, kept);
    decoded_.clear();
    bitmap_ = screen ? Sys().CreateScreenBitmap(keepWidth, keepHeight, kept.data(), std::size_t(keepWidth) * 4)
                     : Sys().CreateBitmap(keepWidth, keepHeight, kept.data());
    return bitmap_ != nullptr;
}

void TJPEGImage::Draw(plat::DeviceContext& dc, int x, int y) const {
    if (bitmap_) dc.DrawBitmap(*bitmap_, x, y);
}

}  // namespace vcl
