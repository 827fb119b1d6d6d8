// GDI's drawing on a window's off-screen pixmap: the portable rasteriser
// decides the pixels, this back end puts them there through Xlib and Xft.
#pragma once

#include "Raster.h"
#include "XResource.h"

#include <X11/Xft/Xft.h>

#include <memory>

namespace plat::x11 {

class Connection;

class X11DeviceContext final : public RasterDeviceContext {
public:
    // Edges and frames in `colors`, which outlive it.
    X11DeviceContext(const SystemColors& colors, const Connection& connection, Drawable target);

    // Draws on `target` from now on: a window, or a pixmap of its depth.
    void Retarget(Drawable target);

    void DrawBitmap(const Bitmap& bitmap, int x, int y) override;

private:
    struct XftDrawDeleter {
        void operator()(XftDraw* draw) const { XftDrawDestroy(draw); }
    };

    void ClipTo(const Rect& windowRect) override;
    void FillSpan(const Rect& windowRect, ColorRef color) override;
    void InvertPixels(const std::vector<Point>& points) override;
    void DrawString(const Font& font, std::string_view utf8, int x, int baseline, ColorRef color) override;
    int TextWidth(const Font& font, std::string_view utf8) const override;
    int Ascent(const Font& font) const override;
    int CellHeight(const Font& font) const override;

    const Connection& connection_;
    Display* display_;
    Drawable target_;
    Rect clip_;
    OwnedGC gc_;
    std::unique_ptr<XftDraw, XftDrawDeleter> xft_;
};

}  // namespace plat::x11
