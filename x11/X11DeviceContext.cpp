/*
 * Draws spans, points, text and pictures on one X drawable, using a core GC for all but text and
 * an XftDraw for text. Each of the two holds its own clip, so ClipTo sets both and also keeps the
 * rectangle for DrawBitmap. The GC is shared by the drawing methods: each sets the foreground it
 * needs, and InvertPixels puts the copy function back before it returns.
 */
#include "X11DeviceContext.h"

#include "X11Bitmap.h"
#include "X11Connection.h"
#include "X11Fonts.h"

#include <X11/Xlib.h>

#include <algorithm>

namespace plat::x11 {

X11DeviceContext::X11DeviceContext(const SystemColors& colors, const Connection& connection, Drawable target)
    : RasterDeviceContext(colors), connection_(connection), display_(connection.display()), target_(target) {
    // Without this, each XCopyArea through the GC, as X11Bitmap::Draw makes, would bring back an
    // exposure event.
    XGCValues values{};
    values.graphics_exposures = False;
    gc_ = OwnedGC(display_, XCreateGC(display_, target, GCGraphicsExposures, &values));
    xft_.reset(XftDrawCreate(display_, target, connection.visual(), connection.colormap()));
}

// The GC stays as it is, since X lets it serve any drawable of the same root and depth; only Xft
// is bound to its target.
void X11DeviceContext::Retarget(Drawable target) {
    if (target == target_) return;
    target_ = target;
    XftDrawChange(xft_.get(), target);
}

void X11DeviceContext::ClipTo(const Rect& windowRect) {
    clip_ = windowRect;
    // X rectangles have 16-bit fields; without the max, a width of -1 would become 65535.
    XRectangle rect{short(windowRect.left), short(windowRect.top),
                    (unsigned short)std::max(0, windowRect.Width()),
                    (unsigned short)std::max(0, windowRect.Height())};
    // A GC clip list of no rectangles lets nothing through, which is what an empty clip means.
    const int count = windowRect.Empty() ? 0 : 1;
    XSetClipRectangles(display_, gc_.get(), 0, 0, &rect, count, Unsorted);
    XftDrawSetClipRectangles(xft_.get(), 0, 0, &rect, count);
}

void X11DeviceContext::FillSpan(const Rect& r, ColorRef color) {
    XSetForeground(display_, gc_.get(), connection_.Pixel(color));
    XFillRectangle(display_, target_, gc_.get(), r.left, r.top, unsigned(r.Width()), unsigned(r.Height()));
}

// XOR with white flips every colour bit: with 8 bits a channel, 0x112233 becomes 0xEEDDCC, and a
// second pass restores it. A point listed twice is therefore left unchanged.
void X11DeviceContext::InvertPixels(const std::vector<Point>& points) {
    std::vector<XPoint> xpoints;
    xpoints.reserve(points.size());
    for (const Point& p : points) xpoints.push_back({short(p.x), short(p.y)});
    XSetFunction(display_, gc_.get(), GXxor);
    XSetForeground(display_, gc_.get(), connection_.Pixel(Rgb(255, 255, 255)));
    XDrawPoints(display_, target_, gc_.get(), xpoints.data(), int(xpoints.size()), CoordModeOrigin);
    // Later fills and bitmap copies use the same GC and would be XORed too.
    XSetFunction(display_, gc_.get(), GXcopy);
}

void X11DeviceContext::DrawString(const Font& font, std::string_view utf8, int x, int baseline,
                                  ColorRef color) {
    XftColor c;
    c.pixel = connection_.Pixel(color);
    // Xft takes 16-bit channels, and 257 spreads 8 bits over the full range: 255 becomes 65535 and
    // 128 becomes 32896.
    c.color.red = (unsigned short)(RedOf(color) * 257);
    c.color.green = (unsigned short)(GreenOf(color) * 257);
    c.color.blue = (unsigned short)(BlueOf(color) * 257);
    c.color.alpha = 0xFFFF;
    XftDrawStringUtf8(xft_.get(), &c, X11Font::Of(font).xft, x, baseline, reinterpret_cast<const FcChar8*>(utf8.data()),
                      int(utf8.size()));
}

int X11DeviceContext::TextWidth(const Font& font, std::string_view utf8) const {
    return X11Font::Of(font).TextWidth(utf8);
}

int X11DeviceContext::Ascent(const Font& font) const { return X11Font::Of(font).Ascent(); }

int X11DeviceContext::CellHeight(const Font& font) const { return X11Font::Of(font).CellHeight(); }

// A bitmap of another class is skipped. The origin moves the position into the target's pixels,
// the ones clip_ is in.
void X11DeviceContext::DrawBitmap(const Bitmap& bitmap, int x, int y) {
    if (const auto* picture = dynamic_cast<const X11Bitmap*>(&bitmap))
        picture->Draw(target_, gc_.get(), clip_, OriginX() + x, OriginY() + y);
}

}  // namespace plat::x11
