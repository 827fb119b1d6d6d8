// Resizing a picture for another screen density.
#pragma once

#include <cstddef>
#include <cstdint>

#include "JpegDecoder.h"

namespace vcl {

// Pixels of 3 bytes (RGB) or 4 (a screen's BGRX), rows `stride` bytes apart,
// top row first.
struct PictureView {
    int width = 0, height = 0;
    const std::uint8_t* pixels = nullptr;
    std::size_t stride = 0;
    int bytesPerPixel = 3;
};

// Resizes `source` to `width` by `height` with a Catmull-Rom cubic filter
// (widened when shrinking, so that every source pixel counts) and gives the
// top-left `keepWidth` by `keepHeight` pixels of the result in `out`, in the
// source's pixel layout, rows packed. Every byte of a pixel is filtered alike
// (the unused one of BGRX too). Only the kept part is computed, from the
// source rows and columns it needs.
void ResamplePicture(const PictureView& source, int width, int height, int keepWidth, int keepHeight,
                     PixelBuffer& out);

}  // namespace vcl
