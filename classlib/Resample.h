// Resizing a picture for another screen density.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "JpegDecoder.h"
#include "Platform.h"

namespace vcl {

// Pixels of 3 bytes (RGB) or 4 (a screen's BGRX), rows `stride` bytes apart,
// top row first.
struct PictureView {
    int width = 0, height = 0;
    const std::uint8_t* pixels = nullptr;
    std::size_t stride = 0;
    int bytesPerPixel = 3;
};

// `source` resized to `width` by `height` with a Catmull-Rom cubic filter
// (widened when shrinking, so that every source pixel counts), of which only
// the top-left `keepWidth` by `keepHeight` pixels are ever made, each area
// when it is asked for, from the source rows and columns it needs. Every
// byte of a pixel is filtered alike (the unused one of BGRX too); the pixels
// come out in the source's layout. The source's pixels must outlive it.
class PictureResizer final : public plat::PictureSource {
public:
    PictureResizer(const PictureView& source, int width, int height, int keepWidth, int keepHeight);
    ~PictureResizer() override;
    PictureResizer(const PictureResizer&) = delete;
    PictureResizer& operator=(const PictureResizer&) = delete;

    int Width() const { return keepWidth_; }
    int Height() const { return keepHeight_; }
    // What is kept of `area`, a strip of rows at a time.
    void Make(const plat::Rect& area, const Rows& take) override;

    // For each kept output pixel of an axis, the run of `count` source
    // pixels it is made of, from `firsts` (those beyond the picture's edge
    // stand for the edge pixel), and their weights in fixed point (see
    // Resample.cpp), summing to exactly one so that flat areas stay flat.
    struct Taps {
        int count = 0;
        std::vector<int> firsts;
        std::vector<std::int16_t> weights;  // `count` per output pixel
    };

private:
    template <int N>
    void MakeIn(const plat::Rect& area, const Rows& take);

    PictureView source_;
    int keepWidth_, keepHeight_;
    Taps across_, down_;
    // Reused from one area to the next.
    std::vector<std::uint8_t> padded_, wide_, strip_;
    std::vector<int> starts_;
};

// All that is kept of the resized picture at once, rows packed.
void ResamplePicture(const PictureView& source, int width, int height, int keepWidth, int keepHeight,
                     PixelBuffer& out);

}  // namespace vcl
