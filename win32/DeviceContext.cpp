/*
 * Carries out drawing calls with GDI on one HDC. The setters change that DC's state, and Rectangle
 * and DrawText then draw with whatever is selected, so setters must come first. Pens, brushes, the
 * clip region and the text buffer come from a GdiCache, which still owns the handles it gives out.
 * Pictures are converted once to a DIB and later copied from their own memory DC.
 */
#include "DeviceContext.h"

#include <algorithm>

#include "Unicode.h"

namespace win32 {

namespace {

HBITMAP MakeDib(int width, int height, const std::uint8_t* rgb) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down, like our rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap) return nullptr;
    // DIB rows are padded to whole 32-bit words.
    const int stride = (width * 3 + 3) & ~3;
    auto* out = static_cast<std::uint8_t*>(bits);
    // Source rows are packed while DIB rows are not: at width 5 a row holds 15 bytes but takes (15
    // + 3) & ~3 = 16, so each row's start is computed afresh on both sides.
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* from = rgb + std::size_t(y) * width * 3;
        std::uint8_t* to = out + std::size_t(y) * stride;
        for (int x = 0; x < width; ++x, from += 3, to += 3) {
            // A 24-bit DIB stores blue first: red, 255 0 0 in the source, is written as 0 0 255.
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
        }
    }
    GdiFlush();
    return bitmap;
}

}  // namespace

DibBitmap::DibBitmap(int width, int height, const std::uint8_t* rgb)
    : width_(width),
      height_(height),
      dc_(CreateCompatibleDC(nullptr)),
      bitmap_(MakeDib(width, height, rgb)),
      selection_(dc_.get(), bitmap_.get()) {}

// Width is part of the key, so one colour in two widths gives two pens. Callers must not delete
// the handle.
HPEN GdiCache::PenFor(plat::ColorRef color, int width) {
    const auto key = std::make_pair(color, width);
    auto found = std::find_if(pens_.begin(), pens_.end(), [&](const auto& p) { return p.first == key; });
    if (found != pens_.end()) return found->second.get();
    pens_.emplace_back(key, Pen(CreatePen(PS_SOLID, width, color)));
    return pens_.back().second.get();
}

HBRUSH GdiCache::BrushFor(plat::ColorRef color) {
    auto found = std::find_if(brushes_.begin(), brushes_.end(), [&](const auto& b) { return b.first == color; });
    if (found != brushes_.end()) return found->second.get();
    brushes_.emplace_back(color, Brush(CreateSolidBrush(color)));
    return brushes_.back().second.get();
}

// Each call reshapes the same region, so a handle from an earlier call then describes the new
// rectangle.
HRGN GdiCache::RegionFor(const plat::Rect& r) {
    SetRectRgn(clip_.get(), r.left, r.top, r.right, r.bottom);
    return clip_.get();
}

void GdiDeviceContext::SetOrigin(int x, int y) {
    SetViewportOrgEx(dc_, x, y, nullptr);
    // Pattern brushes (the dotted focus rectangle) start at the control's
    // corner, as they would in the control's own window.
    SetBrushOrgEx(dc_, x, y, nullptr);
}

void GdiDeviceContext::SetClip(const plat::Rect& windowRect) {
    // GDI takes clip regions in device units, which the viewport origin does not shift. The
    // rectangle is therefore in window coordinates, whatever SetOrigin was given.
    SelectClipRgn(dc_, cache_.RegionFor(windowRect));
}

void GdiDeviceContext::SetPen(plat::ColorRef color, int width) { SelectObject(dc_, cache_.PenFor(color, width)); }

void GdiDeviceContext::SetBrush(plat::ColorRef color, plat::BrushStyle style) {
    SelectObject(dc_, style == plat::BrushStyle::Clear ? GetStockObject(NULL_BRUSH) : cache_.BrushFor(color));
}

void GdiDeviceContext::SetFont(const plat::Font* font) {
    SelectObject(dc_, font ? GdiFont::Of(*font).handle.get() : GetStockObject(SYSTEM_FONT));
}

void GdiDeviceContext::SetTextColor(plat::ColorRef color) { ::SetTextColor(dc_, color); }

void GdiDeviceContext::SetBkColor(plat::ColorRef color) { ::SetBkColor(dc_, color); }

// The value is passed on unchanged, so BkMode's enumerators must equal GDI's TRANSPARENT and
// OPAQUE.
void GdiDeviceContext::SetBkMode(plat::BkMode mode) { ::SetBkMode(dc_, int(mode)); }

void GdiDeviceContext::Rectangle(int left, int top, int right, int bottom) {
    ::Rectangle(dc_, left, top, right, bottom);
}

void GdiDeviceContext::FillRect(const plat::Rect& r, plat::ColorRef color) {
    const RECT rc = ToRect(r);
    ::FillRect(dc_, &rc, cache_.BrushFor(color));
}

void GdiDeviceContext::DrawEdge(const plat::Rect& r, unsigned edge, unsigned sides) {
    RECT rc = ToRect(r);
    ::DrawEdge(dc_, &rc, edge, sides);
}

void GdiDeviceContext::DrawText(const std::string& text, const plat::Rect& r, unsigned flags) {
    RECT rc = ToRect(r);
    std::wstring& wide = cache_.TextBuffer();
    WidenInto(text, wide);
    // The explicit length spares GDI the search for a terminator. With DT_CALCRECT only the local
    // rc is changed, so the caller never sees the measured size.
    DrawTextW(dc_, wide.data(), int(wide.size()), &rc, flags);
}

void GdiDeviceContext::DrawFocusRect(const plat::Rect& r) {
    const RECT rc = ToRect(r);
    ::DrawFocusRect(dc_, &rc);
}

void GdiDeviceContext::DrawPushButtonFrame(const plat::Rect& r, bool pushed) {
    RECT rc = ToRect(r);
    DrawFrameControl(dc_, &rc, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0));
}

void GdiDeviceContext::DrawBitmap(const plat::Bitmap& bitmap, int x, int y) {
    // The cast is unchecked: only a DibBitmap may be passed.
    const auto& dib = static_cast<const DibBitmap&>(bitmap);
    BitBlt(dc_, x, y, dib.Width(), dib.Height(), dib.Dc(), 0, 0, SRCCOPY);
}

}  // namespace win32
