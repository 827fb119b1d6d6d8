// Turns a JPEG file held in memory into RGB (or a screen's BGRX) pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vcl {

// Bytes for pixels the decoder writes before anything reads them: made
// without zero-filling first, which would be another pass over the picture.
template <class T>
struct UnfilledAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UnfilledAllocator<U>;
    };
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
using PixelBuffer = std::vector<std::uint8_t, UnfilledAllocator<std::uint8_t>>;

struct DecodedImage {
    int width = 0, height = 0;
    PixelBuffer rgb;   // 3 bytes a pixel, top row first
    PixelBuffer bgrx;  // instead, where asked for: 4 bytes a pixel (blue, green, red, unused)
};

enum class DecodedLayout { Rgb, Bgrx };

// On failure `out` is left as it was and `error` holds libjpeg's reason. A
// file that ends early or has damaged data counts as a failure, not as a
// picture with a grey remainder.
// With DecodedLayout::Bgrx the pixels come out in `bgrx`, as a 32-bit screen
// holds them, straight from libjpeg's colour conversion.
bool DecodeJpeg(const unsigned char* data, std::size_t size, DecodedImage& out, std::string& error,
                DecodedLayout layout = DecodedLayout::Rgb);

}  // namespace vcl
