// Resizing a picture for another screen density.
#pragma once

#include <cstdint>
#include <vector>

namespace vcl {

struct RgbPicture {
    int width = 0, height = 0;
    const std::uint8_t* rgb = nullptr;  // 3 bytes a pixel, top row first
};

// Resizes `source` to `width` by `height` with a Catmull-Rom cubic filter
// (widened when shrinking, so that every source pixel counts) and gives the
// top-left `keepWidth` by `keepHeight` pixels of the result in `out`, 3 bytes
// a pixel. Only the kept part is computed.
void ResampleRgb(const RgbPicture& source, int width, int height, int keepWidth, int keepHeight,
                 std::vector<std::uint8_t>& out);

}  // namespace vcl
