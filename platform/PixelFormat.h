// A true-colour pixel as a display lays it out: each colour channel in the
// bits its mask names (an X visual's or image's red_mask, say 0xFF0000).
// For the layers that make pixels this way and for whatever reads them
// back.
#pragma once

#include "Platform.h"

namespace plat {

class PixelChannel {
public:
    constexpr PixelChannel() = default;
    explicit constexpr PixelChannel(unsigned long mask) : mask_(mask) {
        for (; mask && !(mask & 1); mask >>= 1) ++shift_;
        for (; mask & 1; mask >>= 1) ++bits_;
    }

    // A level from 0 to 255 in the channel's bits: the level's top bits in
    // a channel narrower than a byte.
    constexpr unsigned long Encode(int level) const {
        const auto byte = static_cast<unsigned long>(level);
        const unsigned long value = bits_ >= 8 ? byte << (bits_ - 8) : byte >> (8 - bits_);
        return (value << shift_) & mask_;
    }
    // The level from 0 to 255 that `pixel` holds: the channel's top byte, or
    // in a channel narrower than a byte its value stretched over the byte,
    // so that full stays 255.
    constexpr int Decode(unsigned long pixel) const {
        if (!mask_) return 0;
        const unsigned long value = (pixel & mask_) >> shift_;
        return int(bits_ >= 8 ? value >> (bits_ - 8) : value * 255 / (mask_ >> shift_));
    }

private:
    unsigned long mask_ = 0;
    int shift_ = 0, bits_ = 0;
};

struct PixelFormat {
    constexpr PixelFormat() = default;
    constexpr PixelFormat(unsigned long redMask, unsigned long greenMask, unsigned long blueMask)
        : red(redMask), green(greenMask), blue(blueMask) {}

    constexpr unsigned long Pixel(ColorRef color) const {
        return red.Encode(RedOf(color)) | green.Encode(GreenOf(color)) | blue.Encode(BlueOf(color));
    }
    constexpr ColorRef ColorOf(unsigned long pixel) const {
        return Rgb(red.Decode(pixel), green.Decode(pixel), blue.Decode(pixel));
    }

    PixelChannel red, green, blue;
};

}  // namespace plat
