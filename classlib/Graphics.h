// Colours, fonts, pens, brushes and the canvas that draws with them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "JpegDecoder.h"
#include "Platform.h"
#include "Streaming.h"

namespace vcl {

// A colour value 0x00BBGGRR, or, with the top bit set, the system colour
// 0x80000000 + n, resolved only when drawing.
using TColor = std::uint32_t;

constexpr TColor clSystemColor = 0x80000000u;
constexpr TColor SystemColor(plat::SysColorIndex index) { return clSystemColor | TColor(index); }
// clActiveCaption, clBtnFace, cl3DDkShadow...: "cl" and Windows' name.
#define AUTORUN_SYSTEM_COLOR_CONSTANT(role, number, windowsName) \
    constexpr TColor cl##windowsName = SystemColor(plat::SysColorIndex::role);
AUTORUN_SYSTEM_COLORS(AUTORUN_SYSTEM_COLOR_CONSTANT)
#undef AUTORUN_SYSTEM_COLOR_CONSTANT
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;

plat::ColorRef ColorToRGB(TColor color);

// Looks a colour up by its identifier ("clBtnFace"); false if unknown.
bool IdentToColor(const std::string& ident, TColor& color);
// A colour in a window description: an identifier or a number.
bool ExpectColor(const TValue& value, TColor& color, std::string& error);

// The published-property entry for a colour written through a setter.
template <class T, auto Set>
constexpr auto ColorProperty = &SetterProperty<T, TColor, ExpectColor, Set>;

// Windows' MulDiv: a * b / c rounded half away from zero.
int MulDiv(int a, int b, int c);

// Window descriptions are laid out for this density.
constexpr int DesignPixelsPerInch = 96;

// The layout's one rounding rule (times ppi / 96, half away from zero).
using plat::ScaledLength;
// Bounds are scaled by their edges, not by their sizes, so that controls that
// touch or line up in the design still do at every density.
plat::Rect ScaledBounds(const plat::Rect& design, int ppi);
// The density to lay out a design of `width` by `height` (96-dpi pixels) at
// on a screen of `ppi` in `area`, so that all of it is on the screen: `ppi`
// where the scaled design fits the usable area, else the largest density
// below it at which it does, by the one rounding rule. Never below the
// design's own 96 dpi (or `ppi`, if lower) on a monitor that holds the
// design at 96 dpi: there the window stays what it always was.
int FittingPixelsPerInch(int ppi, int width, int height, const plat::WorkArea& area);

class TFont {
public:
    const std::string& Name() const { return request_.name; }
    void SetName(const std::string& name);
    int Height() const { return request_.height; }
    void SetHeight(int height);
    // Points at the font's density. A point size is converted through its
    // 96-dpi height and the layout's rounding rule, so that one point more
    // and one less comes back to the very pixel height at every density: at
    // 96 dpi 8 pt is height -11 and 9 pt -12, at 192 dpi -22 and -24.
    int Size() const;
    void SetSize(int points);
    // The density the height is meant for; setting it keeps the height.
    int PixelsPerInch() const { return pixelsPerInch_; }
    void SetPixelsPerInch(int ppi) { pixelsPerInch_ = ppi; }
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    bool Bold() const { return request_.bold; }
    void SetBold(bool bold);

    const plat::FontRequest& Request() const { return request_; }
    // Copies every attribute and raises one change if anything differed.
    void Assign(const TFont& source);

    // Called after every real change.
    std::function<void()> OnChange;

private:
    void Changed();

    plat::FontRequest request_{"MS Sans Serif", -11, false};
    TColor color_ = clWindowText;
    int pixelsPerInch_ = DesignPixelsPerInch;
};

struct TPen {
    TColor Color = clBlack;
    int Width = 1;
};

enum class TBrushStyle { bsSolid, bsClear };

class TBrush {
public:
    TColor Color() const { return color_; }
    // Choosing a colour makes the brush solid, as painting code expects.
    void SetColor(TColor color) {
        color_ = color;
        style_ = TBrushStyle::bsSolid;
    }
    TBrushStyle Style() const { return style_; }
    void SetStyle(TBrushStyle style) { style_ = style; }

private:
    TColor color_ = clWhite;
    TBrushStyle style_ = TBrushStyle::bsSolid;
};

class TGraphic;
class PictureResizer;

// A drawing surface over a device context it does not own. Pen, brush and
// font are handed to the device context before each drawing operation.
class TCanvas {
public:
    TCanvas() = default;
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    // The device context, carrying the canvas's pen, brush and font (text
    // colour from the font, background colour and mode from the brush).
    plat::DeviceContext* Handle();
    void SetHandle(plat::DeviceContext* dc) { dc_ = dc; }

    TPen Pen;
    TBrush Brush;
    TFont Font;

    void Rectangle(int left, int top, int right, int bottom);
    void Rectangle(const plat::Rect& r) { Rectangle(r.left, r.top, r.right, r.bottom); }
    void Draw(int x, int y, const TGraphic& graphic);

private:
    void RequireState();

    plat::DeviceContext* dc_ = nullptr;
};

class TGraphic {
public:
    virtual ~TGraphic() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual void Draw(plat::DeviceContext& dc, int x, int y) const = 0;
    // Makes the picture ready for a screen of `ppi` pixels per inch, of
    // which only its top-left `shownWidth` by `shownHeight` pixels are seen.
    virtual bool ScaleForPPI(int ppi, int shownWidth, int shownHeight) = 0;
};

// A JPEG picture, decoded once and made into a device bitmap for the
// density of the screen it is shown on.
class TJPEGImage : public TGraphic {
public:
    TJPEGImage();
    ~TJPEGImage() override;
    // Decodes the picture at its own size, which every density starts from.
    // `data` must outlive the image: a later change of density decodes it
    // again rather than keeping the pixels meanwhile.
    bool LoadFromMemory(const unsigned char* data, std::size_t size, std::string& error);
    // Makes the device bitmap: at 96 dpi the picture as decoded, at any other
    // density resized from it with a cubic filter, keeping only what is seen.
    bool ScaleForPPI(int ppi, int shownWidth, int shownHeight) override;
    // The picture's size at its density.
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    // Draws nothing until ScaleForPPI has made the bitmap.
    void Draw(plat::DeviceContext& dc, int x, int y) const override;

private:
    bool Decode(std::string& error);

    const unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
    int width_ = 0, height_ = 0;
    DecodedLayout decodedLayout_ = DecodedLayout::Rgb;
    // Until the bitmap is made; kept while a resizer makes it as it is drawn.
    PixelBuffer decoded_;
    int decodedWidth_ = 0, decodedHeight_ = 0;
    std::unique_ptr<PictureResizer> resizer_;
    // Last, as it may draw from the resizer until it goes.
    std::unique_ptr<plat::Bitmap> bitmap_;
};

class TPicture {
public:
    const TGraphic* Graphic() const { return graphic_.get(); }
    TGraphic* Graphic() { return graphic_.get(); }
    void SetGraphic(std::unique_ptr<TGraphic> graphic) { graphic_ = std::move(graphic); }

private:
    std::unique_ptr<TGraphic> graphic_;
};

}  // namespace vcl
