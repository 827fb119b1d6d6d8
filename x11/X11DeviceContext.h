// A GDI-like device context drawing into a window's off-screen pixmap.
#pragma once

#include "Platform.h"
#include "XResource.h"

#include <X11/Xft/Xft.h>

#include <memory>
#include <string>

namespace plat::x11 {

class Connection;

class X11DeviceContext final : public DeviceContext {
public:
    X11DeviceContext(const Connection& connection, Drawable target);

    // The state GDI gives a fresh paint: no origin, the given clip, a black
    // 1-pixel pen, a white brush, black on white opaque text, no font.
    void Reset(const Rect& clip);

    void SetOrigin(int x, int y) override;
    void SetClip(const Rect& windowRect) override;
    void SetPen(ColorRef color, int width) override;
    void SetBrush(ColorRef color, BrushStyle style) override;
    void SetFont(const Font* font) override;
    void SetTextColor(ColorRef color) override;
    void SetBkColor(ColorRef color) override;
    void SetBkMode(BkMode mode) override;

    void Rectangle(int left, int top, int right, int bottom) override;
    void FillRect(const Rect& r, ColorRef color) override;
    void DrawEdge(const Rect& r, unsigned edge, unsigned sides) override;
    void DrawText(const std::string& text, const Rect& r, unsigned flags) override;
    void DrawFocusRect(const Rect& r) override;
    void DrawPushButtonFrame(const Rect& r, bool pushed) override;
    void DrawBitmap(const Bitmap& bitmap, int x, int y) override;

private:
    struct XftDrawDeleter {
        void operator()(XftDraw* draw) const { XftDrawDestroy(draw); }
    };

    // In window pixels.
    void Fill(int x, int y, int width, int height, ColorRef color);
    void Ring(Rect r, int topLeftRole, int bottomRightRole, unsigned sides);
    void ApplyClip(const Rect& windowRect);
    XftColor XftColorOf(ColorRef color) const;

    const Connection& connection_;
    Display* display_;
    Drawable target_;
    OwnedGC gc_;
    std::unique_ptr<XftDraw, XftDrawDeleter> xft_;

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

// How far GDI's round-joined wide pen cuts into row `row` (0 = the outermost)
// at each end of a rectangle's outline.
int CornerCut(int penWidth, int row);

}  // namespace plat::x11
