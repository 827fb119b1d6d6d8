// GDI's drawing rules worked out in pixels, for a platform without GDI. The
// device context here keeps GDI's state and turns every call into the three
// things a back end can do on its surface: fill a span of pixels, invert
// single pixels, and draw a string at a baseline.
#pragma once

#include "Platform.h"

#include <string>
#include <string_view>
#include <vector>

namespace plat {

struct Point {
    int x = 0, y = 0;
    bool operator==(const Point& o) const { return x == o.x && y == o.y; }
    bool operator<(const Point& o) const { return x != o.x ? x < o.x : y < o.y; }
};

class RasterDeviceContext : public DeviceContext {
public:
    // Edges and push-button frames are drawn in `colors`, which outlive it.
    explicit RasterDeviceContext(const SystemColors& colors) : colors_(colors) {}

    // The state GDI gives a fresh paint: no origin, the given clip, a black
    // 1-pixel pen, a white brush, black on white opaque text, no font.
    void Reset(const Rect& clip);

    void SetOrigin(int x, int y) final;
    void SetClip(const Rect& windowRect) final;
    void SetPen(ColorRef color, int width) final;
    void SetBrush(ColorRef color, BrushStyle style) final;
    void SetFont(const Font* font) final;
    void SetTextColor(ColorRef color) final;
    void SetBkColor(ColorRef color) final;
    void SetBkMode(BkMode mode) final;

    void Rectangle(int left, int top, int right, int bottom) final;
    void FillRect(const Rect& r, ColorRef color) final;
    void DrawEdge(const Rect& r, unsigned edge, unsigned sides) final;
    void DrawText(const std::string& text, const Rect& r, unsigned flags) final;
    void DrawFocusRect(const Rect& r) final;
    void DrawPushButtonFrame(const Rect& r, bool pushed) final;

protected:
    // What the back end does, in window pixels (the origin already added).
    // Everything it draws stays inside the rectangle last given to ClipTo;
    // an empty one lets nothing through.
    virtual void ClipTo(const Rect& windowRect) = 0;
    virtual void FillSpan(const Rect& windowRect, ColorRef color) = 0;
    // Each point once: the pixel's colour bits inverted.
    virtual void InvertPixels(const std::vector<Point>& points) = 0;
    // `utf8` is well-formed; `baseline` is the y of the glyphs' base line.
    virtual void DrawString(const Font& font, std::string_view utf8, int x, int baseline, ColorRef color) = 0;
    virtual int TextWidth(const Font& font, std::string_view utf8) const = 0;
    virtual int Ascent(const Font& font) const = 0;
    // Ascent plus descent: the height a line of text takes.
    virtual int CellHeight(const Font& font) const = 0;

    int OriginX() const { return originX_; }
    int OriginY() const { return originY_; }

private:
    // In window pixels; nothing for an empty span.
    void Fill(int x, int y, int width, int height, ColorRef color);
    void Ring(Rect r, ColorRef topLeft, ColorRef bottomRight, unsigned sides);

    const SystemColors& colors_;
    int originX_ = 0, originY_ = 0;
    Rect clip_;
    ColorRef penColor_ = 0;
    int penWidth_ = 1;
    ColorRef brushColor_ = 0;
    BrushStyle brushStyle_ = BrushStyle::Solid;
    const Font* font_ = nullptr;
    ColorRef textColor_ = 0, bkColor_ = 0;
    BkMode bkMode_ = BkMode::Opaque;
};

// The colour of system colour `index` in the classic "Windows Standard"
// scheme, for a system that has no such colours of its own; black for an
// index Windows does not have.
ColorRef ClassicSysColor(int index);

// How far GDI's round-joined wide pen cuts into row `row` (0 = the outermost)
// at each end of a rectangle's outline.
int CornerCut(int penWidth, int row);

}  // namespace plat
