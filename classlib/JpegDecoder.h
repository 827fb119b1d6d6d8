// Turns a JPEG file held in memory into RGB pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vcl {

struct DecodedImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;  // 3 bytes a pixel, top row first
};

// On failure `out` is left as it was and `error` holds libjpeg's reason. A
// file that ends early or has damaged data counts as a failure, not as a
// picture with a grey remainder.
bool DecodeJpeg(const unsigned char* data, std::size_t size, DecodedImage& out, std::string& error);

}  // namespace vcl
