// Picks one picture out of a Windows .ico file held in memory and turns it
// into ARGB pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace plat {

struct DecodedIcon {
    int width = 0, height = 0;
    std::vector<std::uint32_t> argb;  // 0xAARRGGBB, top row first
};

// Decodes the entry whose width is closest to `wantedSize` (the larger one on
// a tie, then the one with more colours). Entries in the classic bitmap form
// are understood: 1, 4 and 8 bits a pixel with a palette, 24 and 32 bits, each
// with its AND mask; and PNG entries as Windows keeps large icons (8 bits a
// channel, RGB or RGBA). Returns false, leaving `out` as it was, when no entry
// can be read within `size` bytes.
bool DecodeIcon(const unsigned char* data, std::size_t size, int wantedSize, DecodedIcon& out);

// Where an icon's pixels go a row at a time: row `y`, ARGB.
using IconRowSink = std::function<void(int y, const std::uint32_t* argb)>;

// The entry DecodeIcon would take first for `wantedSize`, its size in
// `width` and `height` and its pixels handed to `row` a row at a time
// (ARGB, top row first) without ever holding all of them: a large PNG
// picture takes a few rows' memory. False when it cannot be read; the rows
// handed on by then are the caller's to throw away.
bool DecodeIconRows(const unsigned char* data, std::size_t size, int wantedSize, int& width, int& height,
                    const IconRowSink& row);

// The sides of the square entries that can be read, smallest first, each once.
std::vector<int> IconSizes(const unsigned char* data, std::size_t size);

}  // namespace plat
