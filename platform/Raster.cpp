#include "Raster.h"

#include "Text.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace plat {

namespace {

using Role = SysColorIndex;

// Which system colours each DrawEdge kind puts on the top/left and the
// bottom/right sides. Rings stack from the outside in: an outer kind is drawn
// before an inner one, and a kind drawn alone sits on the outermost pixels.
struct EdgeLine {
    unsigned kind;
    int ring;
    Role topLeft, bottomRight;
};
constexpr EdgeLine kEdgeLines[] = {
    {BDR_RAISEDOUTER, 0, Role::Light3D, Role::DarkShadow3D},
    {BDR_SUNKENOUTER, 0, Role::ButtonShadow, Role::ButtonHighlight},
    {BDR_RAISEDINNER, 1, Role::ButtonHighlight, Role::ButtonShadow},
    {BDR_SUNKENINNER, 1, Role::DarkShadow3D, Role::Light3D},
};

// The push button of the classic look: unlike a raised edge, its outermost
// top/left line is the bright one.
struct ButtonLook {
    Role outerTopLeft, outerBottomRight, innerTopLeft, innerBottomRight;
};
constexpr ButtonLook kButtonUp{Role::ButtonHighlight, Role::DarkShadow3D, Role::Light3D, Role::ButtonShadow};
constexpr ButtonLook kButtonDown{Role::DarkShadow3D, Role::ButtonHighlight, Role::ButtonShadow, Role::Light3D};

Rect Shrunk(Rect r, unsigned sides) {
    if (sides & BF_LEFT) ++r.left;
    if (sides & BF_TOP) ++r.top;
    if (sides & BF_RIGHT) --r.right;
    if (sides & BF_BOTTOM) --r.bottom;
    return r;
}

}  // namespace

int CornerCut(int penWidth, int row) {
    // Measured against GDI: the round join behaves as a circle a quarter
    // pixel wider than the pen, centred on the outline's corner.
    const double radius = penWidth / 2.0 + 0.25;
    const double dy = radius - (row + 0.5);
    if (dy <= 0) return 0;
    return int(std::floor(radius - std::sqrt(radius * radius - dy * dy) + 0.5));
}

void RasterDeviceContext::Reset(const Rect& clip) {
    originX_ = originY_ = 0;
    SetClip(clip);
    penColor_ = Rgb(0, 0, 0);
    penWidth_ = 1;
    brushColor_ = Rgb(255, 255, 255);
    brushStyle_ = BrushStyle::Solid;
    font_ = nullptr;
    textColor_ = Rgb(0, 0, 0);
    bkColor_ = Rgb(255, 255, 255);
    bkMode_ = BkMode::Opaque;
}

void RasterDeviceContext::SetOrigin(int x, int y) {
    originX_ = x;
    originY_ = y;
}

void RasterDeviceContext::SetClip(const Rect& windowRect) {
    clip_ = windowRect;
    ClipTo(clip_);
}

void RasterDeviceContext::SetPen(ColorRef color, int width) {
    penColor_ = color;
    penWidth_ = std::max(1, width);
}

void RasterDeviceContext::SetBrush(ColorRef color, BrushStyle style) {
    brushColor_ = color;
    brushStyle_ = style;
}

void RasterDeviceContext::SetFont(const Font* font) { font_ = font; }
void RasterDeviceContext::SetTextColor(ColorRef color) { textColor_ = color; }
void RasterDeviceContext::SetBkColor(ColorRef color) { bkColor_ = color; }
void RasterDeviceContext::SetBkMode(BkMode mode) { bkMode_ = mode; }

void RasterDeviceContext::Fill(int x, int y, int width, int height, ColorRef color) {
    if (width <= 0 || height <= 0) return;
    FillSpan({x, y, x + width, y + height}, color);
}

void RasterDeviceContext::Rectangle(int left, int top, int right, int bottom) {
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    const int w = penWidth_;
    // GDI centres a wide pen on the 1-pixel outline left..right-1, top..bottom-1,
    // rounding the extra pixel of an even width outwards.
    const int x0 = originX_ + left - w / 2, x1 = originX_ + right - 1 - w / 2 + w;
    const int y0 = originY_ + top - w / 2, y1 = originY_ + bottom - 1 - w / 2 + w;
    if (brushStyle_ == BrushStyle::Solid)
        Fill(x0 + w, y0 + w, x1 - x0 - 2 * w, y1 - y0 - 2 * w, brushColor_);
    for (int row = 0; row < w; ++row) {
        const int cut = CornerCut(w, row);
        Fill(x0 + cut, y0 + row, x1 - x0 - 2 * cut, 1, penColor_);
        Fill(x0 + cut, y1 - 1 - row, x1 - x0 - 2 * cut, 1, penColor_);
    }
    const int sideHeight = y1 - y0 - 2 * w;
    Fill(x0, y0 + w, w, sideHeight, penColor_);
    Fill(x1 - w, y0 + w, w, sideHeight, penColor_);
}

void RasterDeviceContext::FillRect(const Rect& r, ColorRef color) {
    Fill(originX_ + r.left, originY_ + r.top, r.Width(), r.Height(), color);
}

void RasterDeviceContext::Ring(Rect r, ColorRef topLeft, ColorRef bottomRight, unsigned sides) {
    r = {r.left + originX_, r.top + originY_, r.right + originX_, r.bottom + originY_};
    // The bottom/right colour owns the two corners it shares with the top/left one.
    if (sides & BF_TOP) Fill(r.left, r.top, r.Width() - ((sides & BF_RIGHT) ? 1 : 0), 1, topLeft);
    if (sides & BF_LEFT)
        Fill(r.left, r.top, 1, r.Height() - ((sides & BF_BOTTOM) ? 1 : 0), topLeft);
    if (sides & BF_BOTTOM) Fill(r.left, r.bottom - 1, r.Width(), 1, bottomRight);
    if (sides & BF_RIGHT) Fill(r.right - 1, r.top, 1, r.Height(), bottomRight);
}

void RasterDeviceContext::DrawEdge(const Rect& r, unsigned edge, unsigned sides) {
    Rect ring = r;
    for (int level = 0; level < 2; ++level) {
        for (const EdgeLine& line : kEdgeLines) {
            if (line.ring != level || !(edge & line.kind)) continue;
            Ring(ring, colors_.SysColor(line.topLeft), colors_.SysColor(line.bottomRight), sides);
            ring = Shrunk(ring, sides);
            break;
        }
    }
}

void RasterDeviceContext::DrawPushButtonFrame(const Rect& r, bool pushed) {
    const ButtonLook& look = pushed ? kButtonDown : kButtonUp;
    Ring(r, colors_.SysColor(look.outerTopLeft), colors_.SysColor(look.outerBottomRight), BF_RECT);
    const Rect inner = Inset(r, 1);
    Ring(inner, colors_.SysColor(look.innerTopLeft), colors_.SysColor(look.innerBottomRight), BF_RECT);
    FillRect(Inset(inner, 1), colors_.SysColor(Role::ButtonFace));
}

void RasterDeviceContext::DrawText(const std::string& text, const Rect& r, unsigned flags) {
    if (!font_) return;
    const MnemonicText mnemonic = ParseMnemonic(text);
    const int width = TextWidth(*font_, mnemonic.shown), cell = CellHeight(*font_);
    int x = r.left, y = r.top;
    if (flags & DT_CENTER) x += (r.Width() - width) / 2;
    if ((flags & DT_VCENTER) && (flags & DT_SINGLELINE)) y += (r.Height() - cell) / 2;
    x += originX_;
    y += originY_;

    const Rect box = Intersect(clip_, {originX_ + r.left, originY_ + r.top, originX_ + r.right,
                                       originY_ + r.bottom});
    if (box.Empty()) return;
    ClipTo(box);
    if (bkMode_ == BkMode::Opaque) Fill(x, y, width, cell, bkColor_);
    const int baseline = y + Ascent(*font_);
    if (!mnemonic.shown.empty()) DrawString(*font_, mnemonic.shown, x, baseline, textColor_);
    if (mnemonic.underlineAt != std::string::npos) {
        const std::string_view shown = mnemonic.shown;
        const int before = TextWidth(*font_, shown.substr(0, mnemonic.underlineAt));
        const int letter = TextWidth(*font_, shown.substr(mnemonic.underlineAt, mnemonic.underlineLength));
        Fill(x + before, baseline + 1, letter, 1, textColor_);
    }
    ClipTo(clip_);
}

void RasterDeviceContext::DrawFocusRect(const Rect& r) {
    if (r.Empty()) return;
    // GDI walks the outline with an alternating pen, from the top-right corner
    // leftwards and round; where a thin rectangle folds the path back onto
    // itself, the two inversions cancel.
    std::vector<Point> points;
    int step = 0;
    auto visit = [&](int x, int y) {
        if (step++ % 2 == 0) points.push_back({originX_ + x, originY_ + y});
    };
    for (int x = r.right - 1; x > r.left; --x) visit(x, r.top);
    for (int y = r.top; y < r.bottom - 1; ++y) visit(r.left, y);
    for (int x = r.left; x < r.right - 1; ++x) visit(x, r.bottom - 1);
    for (int y = r.bottom - 1; y > r.top; --y) visit(r.right - 1, y);

    std::sort(points.begin(), points.end());
    std::vector<Point> once;
    for (std::size_t i = 0; i < points.size();) {
        std::size_t j = i;
        while (j < points.size() && points[j] == points[i]) ++j;
        if ((j - i) % 2) once.push_back(points[i]);
        i = j;
    }
    if (!once.empty()) InvertPixels(once);
}

}  // namespace plat
