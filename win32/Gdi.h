// Owners for the GDI handles the layer makes.
#pragma once

#include <memory>
#include <type_traits>

#include "WindowsApi.h"

namespace win32 {

struct GdiObjectDeleter {
    void operator()(HGDIOBJ object) const { DeleteObject(object); }
};
// A pen, brush, font, bitmap or region; deleted with DeleteObject.
template <class Handle>
using GdiObject = std::unique_ptr<std::remove_pointer_t<Handle>, GdiObjectDeleter>;

using Pen = GdiObject<HPEN>;
using Brush = GdiObject<HBRUSH>;
using FontHandle = GdiObject<HFONT>;
using BitmapHandle = GdiObject<HBITMAP>;
using Region = GdiObject<HRGN>;

struct MemoryDcDeleter {
    void operator()(HDC dc) const { DeleteDC(dc); }
};
using MemoryDc = std::unique_ptr<std::remove_pointer_t<HDC>, MemoryDcDeleter>;

// Selects an object into a device context for the guard's lifetime, so that
// the object is never deleted while still selected.
class Selection {
public:
    Selection(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
    ~Selection() { SelectObject(dc_, previous_); }
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;

private:
    HDC dc_;
    HGDIOBJ previous_;
};

// Everything selected or set on the device context while the guard lives is
// undone when it ends.
class SavedState {
public:
    explicit SavedState(HDC dc) : dc_(dc), level_(SaveDC(dc)) {}
    ~SavedState() { RestoreDC(dc_, level_); }
    SavedState(const SavedState&) = delete;
    SavedState& operator=(const SavedState&) = delete;

private:
    HDC dc_;
    int level_;
};

// A memory device context with a bitmap selected into it.
class OffscreenSurface {
public:
    OffscreenSurface(HDC compatibleWith, int width, int height)
        : dc_(CreateCompatibleDC(compatibleWith)),
          bitmap_(CreateCompatibleBitmap(compatibleWith, width, height)),
          selection_(dc_.get(), bitmap_.get()),
          width_(width),
          height_(height) {}

    HDC Dc() const { return dc_.get(); }
    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    MemoryDc dc_;
    BitmapHandle bitmap_;
    Selection selection_;  // last: the bitmap is deselected before it is deleted
    int width_, height_;
};

}  // namespace win32
