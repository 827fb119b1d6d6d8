/*
 * Turns the bytes of an icon file into top-down rows of 32-bit ARGB pixels, taking the entry whose
 * width is nearest a wanted size. ReadEntries checks the directory, and ReadEntry measures each
 * bitmap entry against its own bytes, so that Render can index by the offsets in Entry without
 * checking again. For a PNG entry Inflater writes into a RowOutput, which passes each finished row
 * to a callback in RenderPng that undoes the row's filter and calls the sink. DecodeIcon tries the
 * next best entry when pixels are broken; DecodeIconRows does not.
 */
#include "IconDecoder.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <string_view>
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

    // Compares by subtraction, because offset + count could wrap round for huge values from a
    // file. With 10 bytes, offset 8 and count 4 the test is 4 <= 2, so it is refused.
    bool Has(std::size_t offset, std::size_t count) const {
        return offset <= size_ && count <= size_ - offset;
    }
    // Neither this nor the readers below check anything: a caller has to ask Has first.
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
    bool png = false;
    int width = 0, height = 0, bitCount = 0;
    // Offsets count from the start of `bytes` and strides are in bytes; a PNG entry leaves all of
    // these at zero.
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

// ---- PNG, as Windows keeps its large icons ------------------------------
// Only what icons use: 8 bits a channel, RGB or RGBA, not interlaced.

std::uint32_t U32BE(const unsigned char* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// Where inflated bytes go: a ring that keeps the last 32 KB a reference back
// may reach, and hands each whole row of `rowBytes` on as soon as it is
// there, so that a picture is never held whole. `total` bytes are expected.
class RowOutput {
public:
    using Row = std::function<bool(const unsigned char* row)>;
    RowOutput(std::size_t rowBytes, std::size_t total, Row row)
        : rowBytes_(rowBytes), total_(total), row_(std::move(row)), ring_(kSize), current_(rowBytes) {}

    bool Put(unsigned char byte) {
        if (made_ >= total_) return false;
        ring_[made_++ & kMask] = byte;
        return true;
    }
    bool Copy(std::size_t distance, std::size_t length) {
        // Refuses a reference to before the first byte, one beyond the window and one that would
        // pass the expected total. made_ never exceeds total_, so the subtraction cannot wrap.
        if (distance > made_ || distance > kWindow || length > total_ - made_) return false;
        // One byte at a time, since source and target may overlap: distance 1 with length 5
        // repeats the last byte five times.
        for (std::size_t i = 0; i < length; ++i, ++made_) ring_[made_ & kMask] = ring_[(made_ - distance) & kMask];
        return true;
    }
    // Hands on every whole row made so far; false if one is refused.
    bool Flush() {
        for (; made_ - taken_ >= rowBytes_; taken_ += rowBytes_) {
            for (std::size_t i = 0; i < rowBytes_; ++i) current_[i] = ring_[(taken_ + i) & kMask];
            if (!row_(current_.data())) return false;
        }
        return true;
    }
    bool Complete() const { return made_ == total_; }

private:
    static constexpr std::size_t kWindow = 32768, kSize = 65536, kMask = kSize - 1;
    // Flushing after each Put or Copy leaves less than one row waiting, so a match of 258 bytes
    // overwrites neither that row nor the window: 32768 + 1025 + 258 = 34051 fits in 65536.
    static_assert(kSize >= kWindow + 1025 + 258, "a row of 256 pixels of 4 bytes and one match beyond the window");
    std::size_t rowBytes_, total_;
    Row row_;
    std::vector<unsigned char> ring_, current_;
    std::size_t made_ = 0, taken_ = 0;
};

// The stream of a zlib container (RFC 1950) undone (RFC 1951) into exactly
// the bytes `out` expects; false for anything broken, short or long.
class Inflater {
public:
    explicit Inflater(const std::vector<unsigned char>& in) : in_(in) {}

    bool Run(RowOutput& out) {
        // The low four bits must be 8 for deflate, both bytes read as one number must divide by
        // 31, and bit 0x20 would ask for a preset dictionary, which is not supported. 0x78 0x9C
        // passes: 30876 is 996 times 31.
        if (in_.size() < 2 || (in_[0] & 0x0F) != 8 || ((in_[0] << 8) | in_[1]) % 31 != 0 || (in_[1] & 0x20))
            return false;
        at_ = 2;
        for (bool last = false; !last;) {
            int header = 0;
            if (!Bits(3, header)) return false;
            last = header & 1;
            const int kind = header >> 1;
            bool ok = false;
            if (kind == 0)
                ok = Stored(out);
            else if (kind == 1)
                ok = Fixed(out);
            else if (kind == 2)
                ok = Dynamic(out);
            if (!ok || !out.Flush()) return false;
        }
        return out.Complete();
    }

private:
    struct Code {
        short count[16] = {};  // codes of each length
        short symbol[320] = {};  // in canonical order
    };

    // Takes the next n bits as a number, lowest bit first, loading whole bytes above the bits
    // still held. At most 13 bits are asked for, so no more than 20 are held at once. Asking for 0
    // yields 0 and reads nothing; false means the input ran out.
    bool Bits(int n, int& value) {
        while (held_ < n) {
            if (at_ >= in_.size()) return false;
            bits_ |= std::uint32_t(in_[at_++]) << held_;
            held_ += 8;
        }
        value = int(bits_ & ((1u << n) - 1));
        bits_ >>= n;
        held_ -= n;
        return true;
    }

    // Canonical codes from their lengths; false for one over-subscribed or,
    // but for a single code of one bit, incomplete.
    static bool Build(Code& code, const short* lengths, int n) {
        for (int i = 0; i < n; ++i) ++code.count[lengths[i]];
        // A block of literals alone may have no distance codes; Decode finds no match in such a
        // table and returns -1.
        if (code.count[0] == n) return true;  // no codes at all
        int left = 1;
        for (int length = 1; length < 16; ++length) {
            // `left` is how many codes of this length are still free. Lengths 1, 2, 2 give 1, then
            // 0: complete. Three codes of length 1 give -1: more than one bit can tell apart.
            left = left * 2 - code.count[length];
            if (left < 0) return false;
        }
        short offsets[16] = {};
        for (int length = 1; length < 15; ++length) offsets[length + 1] = short(offsets[length] + code.count[length]);
        for (int i = 0; i < n; ++i)
            if (lengths[i]) code.symbol[offsets[lengths[i]]++] = short(i);
        return left == 0 || (n - code.count[0] == 1 && code.count[1] == 1);
    }

    // Reads a code bit by bit, highest bit first, unlike the numbers from Bits. `first` is the
    // lowest code of the current length and `index` the place of its symbol. Lengths 2, 1, 2 for
    // symbols 0, 1, 2 make the codes 10, 0 and 11: after bits 1 and 1, value is 3, first 2 and
    // index 1, so symbol[1 + 1] gives 2. Returns -1 when the input ends or no code of up to 15
    // bits fits.
    int Decode(const Code& code) {
        int value = 0, first = 0, index = 0;
        for (int length = 1; length < 16; ++length) {
            int bit = 0;
            if (!Bits(1, bit)) return -1;
            value |= bit;
            const int count = code.count[length];
            if (value - count < first) return code.symbol[index + (value - first)];
            index += count;
            first = (first + count) << 1;
            value <<= 1;
        }
        return -1;
    }

    bool Stored(RowOutput& out) {
        // A stored block starts on a byte boundary. Bits leaves fewer than eight bits held, so
        // only the rest of the current byte is dropped.
        bits_ = 0;
        held_ = 0;
        if (at_ + 4 > in_.size()) return false;
        const unsigned length = in_[at_] | unsigned(in_[at_ + 1]) << 8;
        const unsigned check = in_[at_ + 2] | unsigned(in_[at_ + 3]) << 8;
        at_ += 4;
        if ((length ^ 0xFFFF) != check || at_ + length > in_.size()) return false;
        // Flushed at each byte, because a block can hold 65535 bytes and would otherwise overrun
        // rows still waiting in the ring.
        for (unsigned i = 0; i < length; ++i)
            if (!out.Put(in_[at_++]) || !out.Flush()) return false;
        return true;
    }

    bool Fixed(RowOutput& out) {
        static const auto codes = [] {
            std::pair<Code, Code> c;
            short lengths[288];
            for (int i = 0; i < 288; ++i) lengths[i] = short(i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8);
            Build(c.first, lengths, 288);
            short distances[30];
            std::fill(std::begin(distances), std::end(distances), 5);
            // Thirty codes of five bits leave two of the 32 unused, so Build returns false. Its
            // result is ignored: the table is filled by then, and Decode answers -1 for the unused
            // two.
            Build(c.second, distances, 30);
            return c;
        }();
        return Codes(codes.first, codes.second, out);
    }

    bool Dynamic(RowOutput& out) {
        int literals = 0, distances = 0, lengthCodes = 0;
        if (!Bits(5, literals) || !Bits(5, distances) || !Bits(4, lengthCodes)) return false;
        literals += 257;
        distances += 1;
        lengthCodes += 4;
        // Five bits could give up to 288 and 32. Within these limits at most 316 lengths are
        // written, which fit the array of 320.
        if (literals > 286 || distances > 30) return false;
        static const int kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
        short lengths[320] = {};
        for (int i = 0; i < lengthCodes; ++i) {
            int length = 0;
            if (!Bits(3, length)) return false;
            lengths[kOrder[i]] = short(length);
        }
        Code lengthCode;
        // `lengths` serves twice: once lengthCode is built from its first 19 places, the loop
        // below overwrites them with the real lengths, of which there are at least 258.
        if (!Build(lengthCode, lengths, 19)) return false;
        for (int i = 0; i < literals + distances;) {
            int symbol = Decode(lengthCode);
            if (symbol < 0) return false;
            if (symbol < 16) {
                lengths[i++] = short(symbol);
                continue;
            }
            int repeat = 0, extra = 0;
            short value = 0;
            // 16 repeats the length before it 3 to 6 times, so it cannot come first; 17 gives 3 to
            // 10 zeros and 18 gives 11 to 138.
            if (symbol == 16) {
                if (i == 0 || !Bits(2, extra)) return false;
                value = lengths[i - 1];
                repeat = 3 + extra;
            } else if (symbol == 17) {
                if (!Bits(3, extra)) return false;
                repeat = 3 + extra;
            } else {
                if (!Bits(7, extra)) return false;
                repeat = 11 + extra;
            }
            if (i + repeat > literals + distances) return false;
            while (repeat--) lengths[i++] = value;
        }
        if (lengths[256] == 0) return false;  // no end of block
        Code literalCode, distanceCode;
        if (!Build(literalCode, lengths, literals) || !Build(distanceCode, lengths + literals, distances))
            return false;
        return Codes(literalCode, distanceCode, out);
    }

    // Decodes one block's symbols until 256 ends it. Below 256 a symbol is a byte; above, it opens
    // a match of length and distance, each a base plus extra bits. Symbol 265 has index 8, base 11
    // and one extra bit, so a length of 11 or 12; distance symbol 4 has base 5 and one extra bit,
    // so 5 or 6.
    bool Codes(const Code& literalCode, const Code& distanceCode, RowOutput& out) {
        static const short kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                              31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
        static const short kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                               2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
        static const int kDistanceBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,
                                              33,  49,  65,  97,  129, 193,  257,  385,  513,  769,
                                              1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
        static const short kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
        for (;;) {
            const int symbol = Decode(literalCode);
            if (symbol < 0) return false;
            if (symbol < 256) {
                if (!out.Put(static_cast<unsigned char>(symbol)) || !out.Flush()) return false;
                continue;
            }
            if (symbol == 256) return true;
            const int lengthIndex = symbol - 257;
            if (lengthIndex >= 29) return false;
            int extra = 0;
            if (!Bits(kLengthExtra[lengthIndex], extra)) return false;
            const std::size_t length = std::size_t(kLengthBase[lengthIndex] + extra);
            const int distanceSymbol = Decode(distanceCode);
            if (distanceSymbol < 0 || distanceSymbol >= 30) return false;
            if (!Bits(kDistanceExtra[distanceSymbol], extra)) return false;
            const std::size_t distance = std::size_t(kDistanceBase[distanceSymbol] + extra);
            if (!out.Copy(distance, length) || !out.Flush()) return false;
        }
    }

    const std::vector<unsigned char>& in_;
    std::size_t at_ = 0;
    std::uint32_t bits_ = 0;
    int held_ = 0;
};

// The size and kind of a PNG entry, from its header chunk.
bool ReadPngHeader(Entry& e) {
    const Bytes& b = e.bytes;
    if (!b.Has(8, 25) || U32BE(b.At(8)) != 13 || std::string_view(reinterpret_cast<const char*>(b.At(12)), 4) != "IHDR")
        return false;
    const std::uint32_t width = U32BE(b.At(16)), height = U32BE(b.At(20));
    const unsigned char depth = *b.At(24), colour = *b.At(25), compression = *b.At(26), filter = *b.At(27),
                        interlace = *b.At(28);
    if (width < 1 || width > kMaxSide || height < 1 || height > kMaxSide) return false;
    if (depth != 8 || (colour != 2 && colour != 6) || compression || filter || interlace) return false;
    e.png = true;
    e.width = int(width);
    e.height = int(height);
    e.bitCount = colour == 6 ? 32 : 24;
    return true;
}

// Predicts from the neighbour nearest to left + up - corner; a tie goes to the left, then to the
// one above. Left 10, up 20 and corner 15 give 15, so the corner is chosen.
unsigned char Paeth(int left, int up, int corner) {
    const int p = left + up - corner;
    const int toLeft = std::abs(p - left), toUp = std::abs(p - up), toCorner = std::abs(p - corner);
    return static_cast<unsigned char>(toLeft <= toUp && toLeft <= toCorner ? left : toUp <= toCorner ? up : corner);
}

// The pixels of a PNG entry, a row at a time, top row first.
bool RenderPng(const Entry& e, const IconRowSink& sink) {
    const Bytes& b = e.bytes;
    // The picture's data: every IDAT chunk's, in order.
    std::vector<unsigned char> deflated;
    std::size_t at = 8;
    for (;;) {
        // A chunk has 12 bytes besides its data: length, name and checksum. Running out before
        // IEND fails the entry.
        if (!b.Has(at, 12)) return false;
        const std::uint32_t length = U32BE(b.At(at));
        const std::string_view kind(reinterpret_cast<const char*>(b.At(at + 4)), 4);
        if (!b.Has(at + 8, std::size_t(length) + 4)) return false;
        if (kind == "IDAT") deflated.insert(deflated.end(), b.At(at + 8), b.At(at + 8) + length);
        if (kind == "IEND") break;
        at += 12 + std::size_t(length);
    }
    const std::size_t channels = std::size_t(e.bitCount / 8), stride = std::size_t(e.width) * channels;
    // Each row after its filter's kind, each byte from the one a pixel to
    // the left, the one above and the one above that.
    std::vector<unsigned char> previous(stride, 0), row(stride);
    std::vector<std::uint32_t> argb(std::size_t(e.width));
    int y = 0;
    // Runs from Flush while the stream is still being inflated, so a failure can come after some
    // rows have already reached the sink.
    RowOutput out(stride + 1, std::size_t(e.height) * (stride + 1), [&](const unsigned char* stored) {
        const unsigned char* in = stored + 1;
        auto undo = [&](auto predicted) {
            // The first pixel has no left neighbour, so left and corner count as zero; `previous`
            // starts as zeros to serve the top row. Sums wrap at 256: 250 + 10 becomes 4.
            for (std::size_t i = 0; i < channels; ++i) row[i] = static_cast<unsigned char>(in[i] + predicted(0, previous[i], 0));
            for (std::size_t i = channels; i < stride; ++i)
                row[i] = static_cast<unsigned char>(in[i] + predicted(row[i - channels], previous[i], previous[i - channels]));
        };
        switch (stored[0]) {
            case 0: undo([](int, int, int) { return 0; }); break;
            case 1: undo([](int left, int, int) { return left; }); break;
            case 2: undo([](int, int up, int) { return up; }); break;
            case 3: undo([](int left, int up, int) { return (left + up) / 2; }); break;
            case 4: undo([](int left, int up, int corner) { return int(Paeth(left, up, corner)); }); break;
            default: return false;
        }
        for (std::size_t x = 0; x < std::size_t(e.width); ++x) {
            const unsigned char* p = &row[x * channels];
            const std::uint32_t alpha = channels == 4 ? p[3] : 0xFF;
            argb[x] = alpha << 24 | std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
        }
        // The buffer is reused for the next row, so a sink that keeps pixels has to copy them.
        sink(y++, argb.data());
        std::swap(previous, row);
        return true;
    });
    return Inflater(deflated).Run(out);
}

// ---------------------------------------------------------------------------

std::size_t RowStride(int width, int bitCount) {
    // Bitmap rows are padded to a multiple of four bytes: 17 pixels of 24 bits are 51 bytes,
    // stored as 52.
    return (std::size_t(width) * std::size_t(bitCount) + 31) / 32 * 4;
}

// Fills `e` from the data's own header; the size and depth in the directory are not consulted.
// Relies on ReadEntries having checked that the directory entry lies in the file. On false `e` may
// be partly filled and is to be dropped.
bool ReadEntry(const Bytes& file, std::size_t directoryEntry, Entry& e) {
    const std::uint32_t length = file.U32(directoryEntry + 8);
    const std::uint32_t offset = file.U32(directoryEntry + 12);
    if (!file.Has(offset, length)) return false;
    e.bytes = file.Slice(offset, length);
    const Bytes& b = e.bytes;
    if (IsPng(b)) return ReadPngHeader(e);
    if (!b.Has(0, kInfoHeaderSize)) return false;

    const std::uint32_t headerSize = b.U32(0);
    const std::int32_t width = b.I32(4);
    const std::int32_t doubledHeight = b.I32(8);  // the picture and its mask
    const std::uint16_t planes = b.U16(12);
    const std::uint16_t bitCount = b.U16(14);
    const std::uint32_t compression = b.U32(16);
    const std::uint32_t coloursUsed = b.U32(32);
    if (headerSize < kInfoHeaderSize || !b.Has(0, headerSize)) return false;
    if (width < 1 || width > kMaxSide) return false;
    // Even, so that halving is exact, and at least one row each of picture and mask; a negative
    // height fails too.
    if (doubledHeight < 2 || doubledHeight > 2 * kMaxSide || doubledHeight % 2 != 0) return false;
    if (planes > 1 || compression != 0) return false;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32)
        return false;

    e.width = width;
    e.height = doubledHeight / 2;
    e.bitCount = bitCount;
    const std::uint32_t maxColours = bitCount <= 8 ? 1u << bitCount : 256u;
    if (coloursUsed > maxColours) return false;
    // Zero colours used means a full palette, such as 16 entries at 4 bits. At 24 and 32 bits it
    // means none, and a count given there only moves the pixels further on.
    e.paletteCount = coloursUsed ? coloursUsed : (bitCount <= 8 ? maxColours : 0);
    e.palette = headerSize;

    // The palette lies before the pixels, so checking these covers it too.
    e.pixels = e.palette + e.paletteCount * 4;
    e.pixelStride = RowStride(e.width, e.bitCount);
    if (!b.Has(e.pixels, e.pixelStride * std::size_t(e.height))) return false;

    // For 32 by 32 at 4 bits with a 40-byte header the pixels start at 40 + 16 * 4 = 104, take 32
    // rows of 16 bytes, and the mask follows at 616.
    e.mask = e.pixels + e.pixelStride * std::size_t(e.height);
    e.maskStride = RowStride(e.width, 1);
    e.hasMask = b.Has(e.mask, e.maskStride * std::size_t(e.height));
    // Only a 32-bit entry can do without its mask: its alpha says the same.
    return e.hasMask || e.bitCount == 32;
}

// Orders by nearness in width, then larger, then deeper: for 40, widths 32 and 48 are both 8 away
// and 48 wins. Of two equal entries neither is better, as the sorting algorithms require. The long
// long arithmetic keeps extreme wanted sizes from overflowing.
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

bool Render(const Entry& e, DecodedIcon& icon) {
    if (e.png) {
        icon.width = e.width;
        icon.height = e.height;
        icon.argb.resize(std::size_t(e.width) * std::size_t(e.height));
        return RenderPng(e, [&](int y, const std::uint32_t* argb) {
            std::copy_n(argb, e.width, &icon.argb[std::size_t(y) * std::size_t(e.width)]);
        });
    }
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
                // The leftmost pixel sits in the highest bits: at 4 bits, x = 3 is bit 12, in byte
                // 1 with shift 0, its low half.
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
    // Made opaque first, so that the mask below can cut it out, or so that it shows at all where
    // there is no mask.
    if (e.bitCount == 32 && !alphaRules)
        for (std::uint32_t& pixel : icon.argb) pixel |= 0xFF000000u;
    if (alphaRules || !e.hasMask) return true;
    for (int y = 0; y < e.height; ++y) {
        const std::size_t stored = std::size_t(e.height - 1 - y);
        const unsigned char* row = b.At(e.mask + stored * e.maskStride);
        std::uint32_t* out = &icon.argb[std::size_t(y) * std::size_t(e.width)];
        // One bit a pixel, the leftmost highest: x = 10 is byte 1, bit 0x20. A set bit clears the
        // pixel to fully transparent.
        for (int x = 0; x < e.width; ++x)
            if (row[x / 8] & (0x80 >> (x % 8))) out[x] = 0;
    }
    return true;
}

// Every entry that can be read within the file, in the directory's order.
std::vector<Entry> ReadEntries(const Bytes& file) {
    std::vector<Entry> entries;
    if (!file.Has(0, kDirectorySize) || file.U16(0) != 0 || file.U16(2) != 1) return entries;
    const std::size_t count = file.U16(4);
    if (!file.Has(kDirectorySize, count * kEntrySize)) return entries;
    for (std::size_t i = 0; i < count; ++i) {
        Entry entry;
        // An unreadable entry is left out without spoiling the others, whereas a directory that
        // does not fit as a whole gives none.
        if (ReadEntry(file, kDirectorySize + i * kEntrySize, entry)) entries.push_back(entry);
    }
    return entries;
}

}  // namespace

// `out` is written only on success; each try renders into a fresh icon, so nothing of a failed one
// is left in it. The sort is stable, so equal entries keep the directory's order.
bool DecodeIcon(const unsigned char* data, std::size_t size, int wantedSize, DecodedIcon& out) {
    if (!data) return false;
    std::vector<Entry> entries = ReadEntries(Bytes(data, size));
    // The best first; one whose pixels turn out broken makes way for the next.
    std::stable_sort(entries.begin(), entries.end(),
                     [wantedSize](const Entry& a, const Entry& b) { return Better(a, b, wantedSize); });
    for (const Entry& entry : entries) {
        DecodedIcon icon;
        if (!Render(entry, icon)) continue;
        out = std::move(icon);
        return true;
    }
    return false;
}

// Sets width and height before the first row goes out, so that the callback can rely on them.
// There is no second try, as rows of a broken PNG may already have been handed on; the caller has
// to drop them when this returns false.
bool DecodeIconRows(const unsigned char* data, std::size_t size, int wantedSize, int& width, int& height,
                    const IconRowSink& row) {
    if (!data) return false;
    std::vector<Entry> entries = ReadEntries(Bytes(data, size));
    if (entries.empty()) return false;
    const Entry best = *std::min_element(entries.begin(), entries.end(), [wantedSize](const Entry& a, const Entry& b) {
        return Better(a, b, wantedSize);
    });
    width = best.width;
    height = best.height;
    if (best.png) return RenderPng(best, row);
    // A bitmap is decoded whole first, because its alpha and mask are settled only after the last
    // pixel is read.
    DecodedIcon icon;
    if (!Render(best, icon)) return false;
    for (int y = 0; y < icon.height; ++y) row(y, &icon.argb[std::size_t(y) * std::size_t(icon.width)]);
    return true;
}

// Answers from the headers alone, so a size listed here may still fail to decode. Null or
// unreadable data gives an empty list.
std::vector<int> IconSizes(const unsigned char* data, std::size_t size) {
    std::vector<int> sizes;
    if (!data) return sizes;
    for (const Entry& entry : ReadEntries(Bytes(data, size)))
        if (entry.width == entry.height) sizes.push_back(entry.width);
    std::sort(sizes.begin(), sizes.end());
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    return sizes;
}

}  // namespace plat
