#include "IconDecoder.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <utility>

namespace plat {
namespace {

// Windows itself draws nothing larger.
constexpr int kMaxSide = 256;
constexpr std::size_t kDirectorySize = 6;
constexpr std::size_t kEntrySize = 16;
constexpr std::size_t kInfoHeaderSize = 40;

// A little-endian window on bytes that answers only for what lies inside.
class Bytes {
public:
    Bytes(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}

    bool Has(std::size_t offset, std::size_t count) const {
        return offset <= size_ && count <= size_ - offset;
    }
    Bytes Slice(std::size_t offset, std::size_t count) const { return {data_ + offset, count}; }
    const unsigned char* At(std::size_t offset) const { return data_ + offset; }
    std::uint16_t U16(std::size_t o) const { return std::uint16_t(data_[o] | data_[o + 1] << 8); }
    std::uint32_t U32(std::size_t o) const {
        return std::uint32_t(data_[o]) | std::uint32_t(data_[o + 1]) << 8 |
               std::uint32_t(data_[o + 2]) << 16 | std::uint32_t(data_[o + 3]) << 24;
    }
    std::int32_t I32(std::size_t o) const { return std::int32_t(U32(o)); }

private:
    const unsigned char* data_;
    std::size_t size_;
};

// Where the pieces of one entry lie inside its own bytes, all checked to fit.
struct Entry {
    Bytes bytes{nullptr, 0};
    int width = 0, height = 0, bitCount = 0;
    std::size_t palette = 0, paletteCount = 0;
    std::size_t pixels = 0, pixelStride = 0;
    std::size_t mask = 0, maskStride = 0;
    bool hasMask = false;
};

bool IsPng(const Bytes& b) {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (!b.Has(0, sizeof kSignature)) return false;
    for (std::size_t i = 0; i < sizeof kSignature; ++i)
        if (*b.At(i) != kSignature[i]) return false;
    return true;
}

std::size_t RowStride(int width, int bitCount) {
    return (std::size_t(width) * std::size_t(bitCount) + 31) / 32 * 4;
}

bool ReadEntry(const Bytes& file, std::size_t directoryEntry, Entry& e) {
    const std::uint32_t length = file.U32(directoryEntry + 8);
    const std::uint32_t offset = file.U32(directoryEntry + 12);
    if (!file.Has(offset, length)) return false;
    e.bytes = file.Slice(offset, length);
    const Bytes& b = e.bytes;
    if (IsPng(b) || !b.Has(0, kInfoHeaderSize)) return false;

    const std::uint32_t headerSize = b.U32(0);
    const std::int32_t width = b.I32(4);
    const std::int32_t doubledHeight = b.I32(8);  // the picture and its mask
    const std::uint16_t planes = b.U16(12);
    const std::uint16_t bitCount = b.U16(14);
    const std::uint32_t compression = b.U32(16);
    const std::uint32_t coloursUsed = b.U32(32);
    if (headerSize < kInfoHeaderSize || !b.Has(0, headerSize)) return false;
    if (width < 1 || width > kMaxSide) return false;
    if (doubledHeight < 2 || doubledHeight > 2 * kMaxSide || doubledHeight % 2 != 0) return false;
    if (planes > 1 || compression != 0) return false;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32)
        return false;

    e.width = width;
    e.height = doubledHeight / 2;
    e.bitCount = bitCount;
    const std::uint32_t maxColours = bitCount <= 8 ? 1u << bitCount : 256u;
    if (coloursUsed > maxColours) return false;
    e.paletteCount = coloursUsed ? coloursUsed : (bitCount <= 8 ? maxColours : 0);
    e.palette = headerSize;

    // The palette lies before the pixels, so checking these covers it too.
    e.pixels = e.palette + e.paletteCount * 4;
    e.pixelStride = RowStride(e.width, e.bitCount);
    if (!b.Has(e.pixels, e.pixelStride * std::size_t(e.height))) return false;

    e.mask = e.pixels + e.pixelStride * std::size_t(e.height);
    e.maskStride = RowStride(e.width, 1);
    e.hasMask = b.Has(e.mask, e.maskStride * std::size_t(e.height));
    // Only a 32-bit entry can do without its mask: its alpha says the same.
    return e.hasMask || e.bitCount == 32;
}

bool Better(const Entry& a, const Entry& b, int wantedSize) {
    const long long distanceA = std::llabs(a.width - static_cast<long long>(wantedSize));
    const long long distanceB = std::llabs(b.width - static_cast<long long>(wantedSize));
    if (distanceA != distanceB) return distanceA < distanceB;
    if (a.width != b.width) return a.width > b.width;
    return a.bitCount > b.bitCount;
}

std::uint32_t Opaque(const unsigned char* bgr) {
    return 0xFF000000u | std::uint32_t(bgr[2]) << 16 | std::uint32_t(bgr[1]) << 8 | bgr[0];
}

void Render(const Entry& e, DecodedIcon& icon) {
    const Bytes& b = e.bytes;
    // Indices past the stored colours show black.
    std::uint32_t palette[256];
    std::fill(std::begin(palette), std::end(palette), 0xFF000000u);
    for (std::size_t i = 0; i < e.paletteCount && i < 256; ++i)
        palette[i] = Opaque(b.At(e.palette + i * 4));

    icon.width = e.width;
    icon.height = e.height;
    icon.argb.assign(std::size_t(e.width) * std::size_t(e.height), 0);
    bool anyAlpha = false;
    for (int y = 0; y < e.height; ++y) {
        const std::size_t stored = std::size_t(e.height - 1 - y);  // rows are kept bottom-up
        const unsigned char* row = b.At(e.pixels + stored * e.pixelStride);
        std::uint32_t* out = &icon.argb[std::size_t(y) * std::size_t(e.width)];
        for (int x = 0; x < e.width; ++x) {
            if (e.bitCount <= 8) {
                const int bit = x * e.bitCount;
                const int shift = 8 - e.bitCount - bit % 8;
                const int index = (row[bit / 8] >> shift) & ((1 << e.bitCount) - 1);
                out[x] = palette[index];
            } else if (e.bitCount == 24) {
                out[x] = Opaque(row + x * 3);
            } else {
                const unsigned char* p = row + x * 4;
                out[x] = std::uint32_t(p[3]) << 24 | (Opaque(p) & 0xFFFFFFu);
                anyAlpha = anyAlpha || p[3] != 0;
            }
        }
    }

    // A 32-bit entry whose alpha is all zero comes from a tool that knew only
    // the mask; every other kind is cut out by the mask alone.
    const bool alphaRules = e.bitCount == 32 && anyAlpha;
    if (e.bitCount == 32 && !alphaRules)
        for (std::uint32_t& pixel : icon.argb) pixel |= 0xFF000000u;
    if (alphaRules || !e.hasMask) return;
    for (int y = 0; y < e.height; ++y) {
        const std::size_t stored = std::size_t(e.height - 1 - y);
        const unsigned char* row = b.At(e.mask + stored * e.maskStride);
        std::uint32_t* out = &icon.argb[std::size_t(y) * std::size_t(e.width)];
        for (int x = 0; x < e.width; ++x)
            if (row[x / 8] & (0x80 >> (x % 8))) out[x] = 0;
    }
}

}  // namespace

bool DecodeIcon(const unsigned char* data, std::size_t size, int wantedSize, DecodedIcon& out) {
    if (!data) return false;
    const Bytes file(data, size);
    if (!file.Has(0, kDirectorySize) || file.U16(0) != 0 || file.U16(2) != 1) return false;
    const std::size_t count = file.U16(4);
    if (count == 0 || !file.Has(kDirectorySize, count * kEntrySize)) return false;

    Entry best;
    bool found = false;
    for (std::size_t i = 0; i < count; ++i) {
        Entry entry;
        if (!ReadEntry(file, kDirectorySize + i * kEntrySize, entry)) continue;
        if (!found || Better(entry, best, wantedSize)) {
            best = entry;
            found = true;
        }
    }
    if (!found) return false;

    DecodedIcon icon;
    Render(best, icon);
    out = std::move(icon);
    return true;
}

}  // namespace plat
