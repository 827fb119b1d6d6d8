#include "X11DeviceContext.h"

#include "X11Bitmap.h"
#include "X11Connection.h"
#include "X11Fonts.h"

#include "Text.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

namespace plat::x11 {

namespace {

enum Role { ButtonFace = 15, ButtonShadow = 16, ButtonHighlight = 20, DarkShadow = 21, Light = 22 };

// Which system colours each DrawEdge kind puts on the top/left and the
// bottom/right sides. Rings stack from the outside in: an outer kind is drawn
// before an inner one, and a kind drawn alone sits on the outermost pixels.
struct EdgeLine {
    unsigned kind;
    int ring;
    int topLeft, bottomRight;
};
constexpr EdgeLine kEdgeLines[] = {
    {BDR_RAISEDOUTER, 0, Light, DarkShadow},
    {BDR_SUNKENOUTER, 0, ButtonShadow, ButtonHighlight},
    {BDR_RAISEDINNER, 1, ButtonHighlight, ButtonShadow},
    {BDR_SUNKENINNER, 1, DarkShadow, Light},
};

// The push button of the classic look: unlike a raised edge, its outermost
// top/left line is the bright one.
struct ButtonLook {
    int outerTopLeft, outerBottomRight, innerTopLeft, innerBottomRight;
};
constexpr ButtonLook kButtonUp{ButtonHighlight, DarkShadow, Light, ButtonShadow};
constexpr ButtonLook kButtonDown{DarkShadow, ButtonHighlight, ButtonShadow, Light};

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

X11DeviceContext::X11DeviceContext(const Connection& connection, Drawable target)
    : connection_(connection), display_(connection.display()), target_(target) {
    XGCValues values{};
    values.graphics_exposures = False;
    gc_ = OwnedGC(display_, XCreateGC(display_, target, GCGraphicsExposures, &values));
    xft_.reset(XftDrawCreate(display_, target, connection.visual(), connection.colormap()));
}

void X11DeviceContext::Reset(const Rect& clip) {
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

void X11DeviceContext::SetOrigin(int x, int y) {
    originX_ = x;
    originY_ = y;
}

void X11DeviceContext::SetClip(const Rect& windowRect) {
    clip_ = windowRect;
    ApplyClip(clip_);
}

void X11DeviceContext::SetPen(ColorRef color, int width) {
    penColor_ = color;
    penWidth_ = std::max(1, width);
}

void X11DeviceContext::SetBrush(ColorRef color, BrushStyle style) {
    brushColor_ = color;
    brushStyle_ = style;
}

void X11DeviceContext::SetFont(const Font* font) { font_ = font; }
void X11DeviceContext::SetTextColor(ColorRef color) { textColor_ = color; }
void X11DeviceContext::SetBkColor(ColorRef color) { bkColor_ = color; }
void X11DeviceContext::SetBkMode(BkMode mode) { bkMode_ = mode; }

void X11DeviceContext::ApplyClip(const Rect& windowRect) {
    XRectangle rect{short(windowRect.left), short(windowRect.top),
                    (unsigned short)std::max(0, windowRect.Width()),
                    (unsigned short)std::max(0, windowRect.Height())};
    const int count = windowRect.Empty() ? 0 : 1;
    XSetClipRectangles(display_, gc_.get(), 0, 0, &rect, count, Unsorted);
    XftDrawSetClipRectangles(xft_.get(), 0, 0, &rect, count);
}

void X11DeviceContext::Fill(int x, int y, int width, int height, ColorRef color) {
    if (width <= 0 || height <= 0) return;
    XSetForeground(display_, gc_.get(), connection_.Pixel(color));
    XFillRectangle(display_, target_, gc_.get(), x, y, unsigned(width), unsigned(height));
}

XftColor X11DeviceContext::XftColorOf(ColorRef color) const {
    XftColor c;
    c.pixel = connection_.Pixel(color);
    c.color.red = (unsigned short)(RedOf(color) * 257);
    c.color.green = (unsigned short)(GreenOf(color) * 257);
    c.color.blue = (unsigned short)(BlueOf(color) * 257);
    c.color.alpha = 0xFFFF;
    return c;
}

void X11DeviceContext::Rectangle(int left, int top, int right, int bottom) {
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

void X11DeviceContext::FillRect(const Rect& r, ColorRef color) {
    Fill(originX_ + r.left, originY_ + r.top, r.Width(), r.Height(), color);
}

void X11DeviceContext::Ring(Rect r, int topLeftRole, int bottomRightRole, unsigned sides) {
    r.left += originX_;
    r.right += originX_;
    r.top += originY_;
    r.bottom += originY_;
    const ColorRef topLeft = SysColor(topLeftRole), bottomRight = SysColor(bottomRightRole);
    // The bottom/right colour owns the two corners it shares with the top/left one.
    if (sides & BF_TOP) Fill(r.left, r.top, r.Width() - ((sides & BF_RIGHT) ? 1 : 0), 1, topLeft);
    if (sides & BF_LEFT)
        Fill(r.left, r.top, 1, r.Height() - ((sides & BF_BOTTOM) ? 1 : 0), topLeft);
    if (sides & BF_BOTTOM) Fill(r.left, r.bottom - 1, r.Width(), 1, bottomRight);
    if (sides & BF_RIGHT) Fill(r.right - 1, r.top, 1, r.Height(), bottomRight);
}

void X11DeviceContext::DrawEdge(const Rect& r, unsigned edge, unsigned sides) {
    Rect ring = r;
    for (int level = 0; level < 2; ++level) {
        for (const EdgeLine& line : kEdgeLines) {
            if (line.ring != level || !(edge & line.kind)) continue;
            Ring(ring, line.topLeft, line.bottomRight, sides);
            ring = Shrunk(ring, sides);
            break;
        }
    }
}

void X11DeviceContext::DrawPushButtonFrame(const Rect& r, bool pushed) {
    const ButtonLook& look = pushed ? kButtonDown : kButtonUp;
    Ring(r, look.outerTopLeft, look.outerBottomRight, BF_RECT);
    const Rect inner = Inset(r, 1);
    Ring(inner, look.innerTopLeft, look.innerBottomRight, BF_RECT);
    FillRect(Inset(inner, 1), SysColor(ButtonFace));
}

void X11DeviceContext::DrawText(const std::string& text, const Rect& r, unsigned flags) {
    if (!font_) return;
    const MnemonicText mnemonic = ParseMnemonic(text);
    const int width = font_->TextWidth(mnemonic.shown), cell = font_->CellHeight();
    int x = r.left, y = r.top;
    if (flags & DT_CENTER) x += (r.Width() - width) / 2;
    if ((flags & DT_VCENTER) && (flags & DT_SINGLELINE)) y += (r.Height() - cell) / 2;
    x += originX_;
    y += originY_;

    const Rect box = Intersect(clip_, {originX_ + r.left, originY_ + r.top, originX_ + r.right,
                                       originY_ + r.bottom});
    if (box.Empty()) return;
    ApplyClip(box);
    if (bkMode_ == BkMode::Opaque) Fill(x, y, width, cell, bkColor_);
    const int baseline = y + font_->Ascent();
    if (!mnemonic.shown.empty()) {
        XftColor color = XftColorOf(textColor_);
        XftDrawStringUtf8(xft_.get(), &color, font_->xft, x, baseline,
                          reinterpret_cast<const FcChar8*>(mnemonic.shown.data()),
                          int(mnemonic.shown.size()));
    }
    if (mnemonic.underlineAt != std::string::npos) {
        const std::string_view shown = mnemonic.shown;
        const int before = font_->TextWidth(shown.substr(0, mnemonic.underlineAt));
        const int letter = font_->TextWidth(shown.substr(mnemonic.underlineAt, mnemonic.underlineLength));
        Fill(x + before, baseline + 1, letter, 1, textColor_);
    }
    ApplyClip(clip_);
}

void X11DeviceContext::DrawFocusRect(const Rect& r) {
    if (r.Empty()) return;
    // GDI walks the outline with an alternating pen, from the top-right corner
    // leftwards and round; where a thin rectangle folds the path back onto
    // itself, the two inversions cancel.
    std::vector<std::pair<int, int>> points;
    int step = 0;
    auto visit = [&](int x, int y) {
        if (step++ % 2 == 0) points.emplace_back(originX_ + x, originY_ + y);
    };
    for (int x = r.right - 1; x > r.left; --x) visit(x, r.top);
    for (int y = r.top; y < r.bottom - 1; ++y) visit(r.left, y);
    for (int x = r.left; x < r.right - 1; ++x) visit(x, r.bottom - 1);
    for (int y = r.bottom - 1; y > r.top; --y) visit(r.right - 1, y);

    std::sort(points.begin(), points.end());
    std::vector<XPoint> once;
    for (std::size_t i = 0; i < points.size();) {
        std::size_t j = i;
        while (j < points.size() && points[j] == points[i]) ++j;
        if ((j - i) % 2) once.push_back({short(points[i].first), short(points[i].second)});
        i = j;
    }
    if (once.empty()) return;
    XSetFunction(display_, gc_.get(), GXxor);
    XSetForeground(display_, gc_.get(), connection_.Pixel(Rgb(255, 255, 255)));
    XDrawPoints(display_, target_, gc_.get(), once.data(), int(once.size()), CoordModeOrigin);
    XSetFunction(display_, gc_.get(), GXcopy);
}

void X11DeviceContext::DrawBitmap(const Bitmap& bitmap, int x, int y) {
    const auto* picture = dynamic_cast<const X11Bitmap*>(&bitmap);
    if (!picture || !picture->pixmap()) return;
    XCopyArea(display_, picture->pixmap(), target_, gc_.get(), 0, 0, unsigned(picture->Width()),
              unsigned(picture->Height()), originX_ + x, originY_ + y);
}

}  // namespace plat::x11
