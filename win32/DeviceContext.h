// The Win32 device context: our drawing calls on a GDI memory DC.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Gdi.h"

namespace win32 {

struct GdiFont final : plat::Font {
    FontHandle handle;

    // Every font this layer is handed is one it made.
    static const GdiFont& Of(const plat::Font& font) { return static_cast<const GdiFont&>(font); }
};

// A picture as a device-independent bitmap, selected once into a memory
// DC of its own so that painting it is a single copy.
class DibBitmap final : public plat::Bitmap {
public:
    // `rgb`: rows top-down, 3 bytes a pixel.
    DibBitmap(int width, int height, const std::uint8_t* rgb);
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    HDC Dc() const { return dc_.get(); }

private:
    int width_, height_;
    MemoryDc dc_;
    BitmapHandle bitmap_;
    Selection selection_;  // last: the bitmap is deselected before it is deleted
};

// Pens and brushes, made on first use and kept: a window paints with the
// same few colours again and again. One clip region serves every clip, as
// the DC takes a copy of it, and one buffer every caption on its way to
// UTF-16.
class GdiCache {
public:
    HPEN PenFor(plat::ColorRef color, int width);
    HBRUSH BrushFor(plat::ColorRef color);
    HRGN RegionFor(const plat::Rect& r);
    std::wstring& TextBuffer() { return text_; }

private:
    std::vector<std::pair<std::pair<plat::ColorRef, int>, Pen>> pens_;
    std::vector<std::pair<plat::ColorRef, Brush>> brushes_;
    Region clip_{CreateRectRgn(0, 0, 0, 0)};
    std::wstring text_;
};

// Draws on `dc`, whose state the caller saves and restores around it; the
// cache must outlive that restore.
class GdiDeviceContext final : public plat::DeviceContext {
public:
    GdiDeviceContext(HDC dc, GdiCache& cache) : dc_(dc), cache_(cache) {}

    void SetOrigin(int x, int y) override;
    void SetClip(const plat::Rect& windowRect) override;
    void SetPen(plat::ColorRef color, int width) override;
    void SetBrush(plat::ColorRef color, plat::BrushStyle style) override;
    void SetFont(const plat::Font* font) override;
    void SetTextColor(plat::ColorRef color) override;
    void SetBkColor(plat::ColorRef color) override;
    void SetBkMode(plat::BkMode mode) override;

    void Rectangle(int left, int top, int right, int bottom) override;
    void FillRect(const plat::Rect& r, plat::ColorRef color) override;
    void DrawEdge(const plat::Rect& r, unsigned edge, unsigned sides) override;
    void DrawText(const std::string& text, const plat::Rect& r, unsigned flags) override;
    void DrawFocusRect(const plat::Rect& r) override;
    void DrawPushButtonFrame(const plat::Rect& r, bool pushed) override;
    void DrawBitmap(const plat::Bitmap& bitmap, int x, int y) override;

private:
    HDC dc_;
    GdiCache& cache_;
};

inline RECT ToRect(const plat::Rect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }
inline plat::Rect FromRect(const RECT& r) { return plat::Rect{r.left, r.top, r.right, r.bottom}; }

}  // namespace win32
