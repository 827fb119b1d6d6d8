// Picks one picture out of a Windows .ico file held in memory and turns it
// into ARGB pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat {

struct DecodedIcon {
    int width = 0, height = 0;
    std::vector<std::uint32_t> argb;  // 0xAARRGGBB, top row first
};

// Decodes the entry whose width is closest to `wantedSize` (the larger one on
// a tie, then the one with more colours). Entries in the classic bitmap form
// are understood: 1, 4 and 8 bits a pixel with a palette, 24 and 32 bits, each
// with its AND mask; PNG entries are passed over. Returns false, leaving `out`
// as it was, when no entry can be read within `size` bytes.
bool DecodeIcon(const unsigned char* data, std::size_t size, int wantedSize, DecodedIcon& out);

}  // namespace plat
