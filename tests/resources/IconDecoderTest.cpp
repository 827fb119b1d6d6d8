/*
 * Builds icon files in memory byte by byte and checks what plat::DecodeIcon makes of them. Simple
 * formulas of the position give the pixels their colours; the encoders (Image, PngImage) and the
 * two Expected functions share them, so a result can be compared with a prediction and no stored
 * picture is needed. MakeIcon puts classic bitmaps behind a directory, and WithPng adds a PNG
 * entry to such an icon. Sound icons must decode exactly, an unreadable entry must give way to
 * another one, and a damaged one-entry icon must be refused with the result untouched. The last
 * test cuts the real icon short at many lengths instead.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "IconDecoder.h"
#include "IconFile.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Overwrites two bytes in place, low byte first, so both must already exist in the buffer. The
// tests use it to damage a finished icon without moving what follows; 200 is written as C8 00.
void Put16(Bytes& b, std::size_t at, unsigned v) {
    b[at] = static_cast<unsigned char>(v);
    b[at + 1] = static_cast<unsigned char>(v >> 8);
}

void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + std::size_t(i)] = static_cast<unsigned char>(v >> (8 * i));
}

// Unlike Put16 this makes the buffer grow, so the order of the calls is the order of the fields in
// the file.
void Append16(Bytes& b, unsigned v) {
    b.push_back(static_cast<unsigned char>(v));
    b.push_back(static_cast<unsigned char>(v >> 8));
}

void Append32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// Starts the PNG files built below, and is also written over a classic bitmap's header to make an
// entry that claims to be PNG but holds no chunks.
const unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// One entry of an icon built for a test. Every entry carries the same
// position-dependent pattern, so a test can tell what each pixel should be.
struct Entry {
    // The order of the fields matters: the tests fill them by position, as in Entry{5, 3, 32, 0,
    // true, false} for a 32-bit picture with a mask and an all-zero alpha.
    int width, height, bitCount;
    int coloursUsed = 0;  // as the header says it; 0 means all
    // False leaves the mask's bytes out of the file altogether, while the header still gives the
    // doubled height.
    bool mask = true;
    bool alpha = true;  // 32 bits only: false writes an all-zero alpha
};

// Index 1 gives red 48, green 242 and blue 10, so 0xFF30F20A. The factor 41 is odd, so red differs
// for all 256 indexes and a wrongly read index shows up as a wrong colour.
std::uint32_t PaletteColour(int i) {
    return 0xFF000000u | std::uint32_t((i * 41 + 7) & 0xFF) << 16 |
           std::uint32_t((255 - i * 13) & 0xFF) << 8 | std::uint32_t((i * 7 + 3) & 0xFF);
}
// Kept below the number of colours the bits can tell apart: (2, 1) gives 12 at 4 and 8 bits but 0
// at 1 bit. It may still exceed a palette shortened by coloursUsed, which is intended.
int PaletteIndex(const Entry& e, int x, int y) { return (x * 3 + y * 5 + 1) % (1 << e.bitCount); }
// Leaves the top byte zero, so that the callers can add the alpha they need.
std::uint32_t DirectColour(int x, int y) {
    return std::uint32_t((x * 20 + 5) & 0xFF) << 16 | std::uint32_t((y * 30 + 7) & 0xFF) << 8 |
           std::uint32_t((x * y * 11 + 1) & 0xFF);
}
// Starts at 1 for (0, 0), so a picture written with this pattern never has an all-zero alpha
// channel, which is a case of its own.
unsigned Alpha(int x, int y) { return unsigned((x * 40 + y * 17 + 1) & 0xFF); }
bool Masked(int x, int y) { return (x + 2 * y) % 5 == 0; }

// How many palette entries the file really holds. Up to 8 bits a count of 0 means the full
// palette, 16 colours at 4 bits. Above that there is normally none, but a count given in the
// header still puts entries before the pixels, which the decoder has to step over: see the 24-bit
// case with 3 colours.
int StoredColours(const Entry& e) {
    if (e.bitCount > 8) return e.coloursUsed;
    return e.coloursUsed ? e.coloursUsed : 1 << e.bitCount;
}

// The pixels the decoder should give for `e`, top row first.
std::vector<std::uint32_t> Expected(const Entry& e) {
    std::vector<std::uint32_t> argb;
    // An alpha channel that is zero throughout counts as absent; the mask then decides, as it does
    // for the other depths.
    const bool alphaRules = e.bitCount == 32 && e.alpha;
    for (int y = 0; y < e.height; ++y)
        for (int x = 0; x < e.width; ++x) {
            std::uint32_t c;
            if (e.bitCount <= 8) {
                const int index = PaletteIndex(e, x, y);
                // An index past the stored palette should come out as opaque black. With 8 bits
                // and 16 colours the pixel (5, 0) has index 16, the first one outside.
                c = index < StoredColours(e) ? PaletteColour(index) : 0xFF000000u;
            } else {
                c = 0xFF000000u | DirectColour(x, y);
            }
            // A real alpha channel wins over the mask, even where the mask bit is set. Otherwise a
            // masked pixel is expected as 0, its colour cleared along with its alpha.
            if (alphaRules)
                c = std::uint32_t(Alpha(x, y)) << 24 | (c & 0xFFFFFFu);
            else if (e.mask && Masked(x, y))
                c = 0;
            argb.push_back(c);
        }
    return argb;
}

// Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, which round up to 4
// words or 16 bytes. A mask row of 33 pixels takes 8 bytes.
std::size_t Stride(int width, int bitCount) { return (std::size_t(width) * std::size_t(bitCount) + 31) / 32 * 4; }

// Lays out a classic icon picture: the 40-byte header, the palette, the colour rows and then the
// mask rows, both from the bottom up. Expected must describe the same pixels from the top down, so
// a change to the pattern or the format here has to be matched there.
Bytes Image(const Entry& e) {
    Bytes b;
    Append32(b, 40);
    Append32(b, std::uint32_t(e.width));
    // The height counts the colour rows and the mask rows together, so 32 pixels are written as
    // 64.
    Append32(b, std::uint32_t(e.height * 2));
    Append16(b, 1);
    Append16(b, unsigned(e.bitCount));
    // The last six header fields, 4 bytes each from byte 16 on. The fifth, at byte 32, is the
    // number of colours used; kColoursUsed below points at the same place.
    for (int i = 0; i < 6; ++i) Append32(b, i == 4 ? std::uint32_t(e.coloursUsed) : 0);
    // Blue, green, red and a zero byte.
    for (int i = 0; i < StoredColours(e); ++i) Append32(b, PaletteColour(i) & 0xFFFFFFu);
    for (int y = e.height - 1; y >= 0; --y) {  // bottom row first
        // Starts out as zeros, because the indexes are or-ed in and the padding at the end is
        // never written.
        Bytes row(Stride(e.width, e.bitCount), 0);
        for (int x = 0; x < e.width; ++x) {
            if (e.bitCount <= 8) {
                const int bit = x * e.bitCount;
                // The leftmost pixel takes the highest bits of its byte. At 4 bits pixel 0 is
                // shifted up by 4 and pixel 1 by 8 - 4 - 4 = 0; at 8 bits the shift is 0.
                row[std::size_t(bit / 8)] |= static_cast<unsigned char>(PaletteIndex(e, x, y) << (8 - e.bitCount - bit % 8));
                continue;
            }
            const std::uint32_t c = DirectColour(x, y);
            unsigned char* p = &row[std::size_t(x * e.bitCount / 8)];
            p[0] = static_cast<unsigned char>(c);
            p[1] = static_cast<unsigned char>(c >> 8);
            p[2] = static_cast<unsigned char>(c >> 16);
            // At 24 bits there is no fourth byte to write: the place belongs to the next pixel or
            // lies beyond it.
            if (e.bitCount == 32) p[3] = static_cast<unsigned char>(e.alpha ? Alpha(x, y) : 0);
        }
        b.insert(b.end(), row.begin(), row.end());
    }
    if (!e.mask) return b;
    // One bit a pixel, the leftmost in the highest bit, and a set bit means transparent. Pixel 9
    // goes to bit 0x40 of the second byte.
    for (int y = e.height - 1; y >= 0; --y) {
        Bytes row(Stride(e.width, 1), 0);
        for (int x = 0; x < e.width; ++x)
            if (Masked(x, y)) row[std::size_t(x / 8)] |= static_cast<unsigned char>(0x80 >> (x % 8));
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

// Writes the directory and then the pictures in the same order. A directory entry needs its
// picture's length and offset, so the pictures are built and collected first and appended once the
// directory is complete.
Bytes MakeIcon(const std::vector<Entry>& entries) {
    Bytes b;
    Append16(b, 0);
    Append16(b, 1);
    Append16(b, unsigned(entries.size()));
    std::vector<Bytes> images;
    // The first picture starts right after the directory, at byte 22 with one entry and 38 with
    // two. Some tests below depend on these positions.
    std::size_t offset = 6 + 16 * entries.size();
    for (const Entry& e : entries) {
        images.push_back(Image(e));
        b.push_back(static_cast<unsigned char>(e.width));
        b.push_back(static_cast<unsigned char>(e.height));
        // This byte cannot hold 256, so 8 bits and more are written as 0; 4 bits give 16.
        b.push_back(static_cast<unsigned char>(e.bitCount < 8 ? 1 << e.bitCount : 0));
        b.push_back(0);
        Append16(b, 1);
        Append16(b, unsigned(e.bitCount));
        Append32(b, std::uint32_t(images.back().size()));
        Append32(b, std::uint32_t(offset));
        offset += images.back().size();
    }
    for (const Bytes& image : images) b.insert(b.end(), image.begin(), image.end());
    return b;
}

// Also serves as the test's name, so it must be unique within the suite and keep to letters,
// digits and underscores, as GoogleTest demands: Entry{7, 4, 8, 16} becomes 7x4x8_16colours.
std::string Describe(const Entry& e) {
    return std::to_string(e.width) + "x" + std::to_string(e.height) + "x" + std::to_string(e.bitCount) +
           (e.coloursUsed ? "_" + std::to_string(e.coloursUsed) + "colours" : "") + (e.mask ? "" : "_nomask") +
           (e.alpha ? "" : "_noalpha");
}

// GoogleTest finds this through the argument's namespace, so it has to stay beside Entry. Without
// it a failure would show the parameter as raw bytes.
void PrintTo(const Entry& e, std::ostream* os) { *os << Describe(e); }

class DecodeIconEntry : public testing::TestWithParam<Entry> {};

TEST_P(DecodeIconEntry, GivesEveryPixelTopRowFirst) {
    const Entry& e = GetParam();
    const Bytes ico = MakeIcon({e});
    plat::DecodedIcon icon;
    ASSERT_TRUE(plat::DecodeIcon(ico.data(), ico.size(), e.width, icon));
    EXPECT_EQ(icon.width, e.width);
    EXPECT_EQ(icon.height, e.height);
    EXPECT_EQ(icon.argb, Expected(e));
}

// Odd widths make every row end in padding; 33 pixels needs a second mask word.
INSTANTIATE_TEST_SUITE_P(
    Formats, DecodeIconEntry,
    testing::Values(Entry{5, 3, 1}, Entry{32, 32, 1}, Entry{5, 3, 4}, Entry{33, 2, 4}, Entry{5, 3, 8},
                    Entry{32, 32, 8}, Entry{7, 4, 8, 16}, Entry{5, 3, 24}, Entry{3, 1, 24}, Entry{5, 3, 32},
                    Entry{5, 3, 32, 0, true, false}, Entry{5, 3, 32, 0, false, true},
                    Entry{5, 3, 32, 0, false, false}, Entry{5, 3, 24, 3}),
    [](const testing::TestParamInfo<Entry>& info) { return Describe(info.param); });

// The expected entry gives the pixels as well as the size, because width alone cannot tell the
// three 32-pixel entries apart.
struct Choice {
    int wanted;
    Entry expected;
};

void PrintTo(const Choice& c, std::ostream* os) { *os << "wanted " << c.wanted; }

class DecodeIconChoice : public testing::TestWithParam<Choice> {};

TEST_P(DecodeIconChoice, TakesTheClosestSizeThenTheLargerThenTheMostColours) {
    // The 32-pixel entry with the most colours stands between the two poorer ones, so neither
    // taking the first match nor taking the last would pass.
    const Bytes ico = MakeIcon({Entry{16, 16, 8}, Entry{32, 32, 4}, Entry{32, 32, 8}, Entry{48, 48, 8}, Entry{32, 32, 1}});
    plat::DecodedIcon icon;
    ASSERT_TRUE(plat::DecodeIcon(ico.data(), ico.size(), GetParam().wanted, icon));
    EXPECT_EQ(icon.width, GetParam().expected.width);
    EXPECT_EQ(icon.argb, Expected(GetParam().expected));
}

// 24 is 8 away from both 16 and 32, and the larger wins; 20 is nearer to 16. The two limits of int
// are there because their distance to a size, worked out in int, can overflow: from the smallest
// int to 16 is more than int holds.
INSTANTIATE_TEST_SUITE_P(Sizes, DecodeIconChoice,
                         testing::Values(Choice{32, {32, 32, 8}}, Choice{16, {16, 16, 8}}, Choice{24, {32, 32, 8}},
                                         Choice{20, {16, 16, 8}}, Choice{256, {48, 48, 8}}, Choice{0, {16, 16, 8}},
                                         Choice{std::numeric_limits<int>::min(), {16, 16, 8}},
                                         Choice{std::numeric_limits<int>::max(), {48, 48, 8}}),
                         [](const testing::TestParamInfo<Choice>& info) {
                             const int wanted = info.param.wanted;
                             // A minus sign is not allowed in a test's name, hence the word. The
                             // value is widened before it is negated, since the smallest int has
                             // no positive counterpart in int.
                             return (wanted < 0 ? "WantedMinus" : "Wanted") +
                                    std::to_string(wanted < 0 ? -static_cast<long long>(wanted) : wanted);
                         });

// The broken entry is the 48-pixel one that was asked for, an exact match, so getting the 16-pixel
// picture proves that the decoder went on to another entry after the best one failed.
TEST(DecodeIcon, PassesOverEntriesItCannotRead) {
    const Entry good{16, 16, 8};
    struct Case {
        const char* name;
        std::function<void(Bytes&)> breakFirst;
    };
    const Case cases[] = {
        {"offset past the end", [](Bytes& b) { Put32(b, 6 + 12, std::uint32_t(b.size())); }},
        {"PNG", [](Bytes& b) {
             // Reads the first picture's offset from its two lower bytes, which is enough for an
             // icon this small: with two entries it is 38.
             const std::size_t image = b[6 + 12] | std::size_t(b[6 + 13]) << 8;
             std::copy(std::begin(kPngSignature), std::end(kPngSignature), b.begin() + std::ptrdiff_t(image));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes ico = MakeIcon({Entry{48, 48, 8}, good});
        c.breakFirst(ico);
        plat::DecodedIcon icon;
        ASSERT_TRUE(plat::DecodeIcon(ico.data(), ico.size(), 48, icon));
        EXPECT_EQ(icon.width, 16);
        EXPECT_EQ(icon.argb, Expected(good));
    }
}

// ---- PNG entries ----------------------------------------------------------

// How a test's PNG deflates its data: in stored blocks, or with the fixed
// codes, literals only or with back-references to runs and to the row above.
enum class Deflate { Stored, FixedLiterals, FixedWithMatches, ReferenceBeforeTheStart };

// Packs bits into bytes from the lowest bit up, as deflate wants them. Numbers go in through Put
// and Huffman codes through Code, which differ in the order of their bits; mixing them up gives a
// stream that no longer decodes.
class BitWriter {
public:
    void Put(std::uint32_t value, int bits) {  // least significant bit first
        for (int i = 0; i < bits; ++i) Bit((value >> i) & 1);
    }
    void Code(std::uint32_t code, int bits) {  // Huffman codes go most significant bit first
        for (int i = bits - 1; i >= 0; --i) Bit((code >> i) & 1);
    }
    // Appends the last, partly filled byte, its unused upper bits zero. Meant to be called once at
    // the end, since it does not reset that byte.
    Bytes Done() {
        if (used_) bytes_.push_back(current_);
        return bytes_;
    }

private:
    // The first bit lands in bit 0: Put(1, 1) and then Put(1, 2) send 1, 1, 0 and leave 0x03 in
    // the current byte.
    void Bit(unsigned bit) {
        current_ = static_cast<unsigned char>(current_ | bit << used_);
        if (++used_ == 8) {
            bytes_.push_back(current_);
            current_ = 0;
            used_ = 0;
        }
    }
    Bytes bytes_;
    unsigned char current_ = 0;
    int used_ = 0;
};

// Deflate's fixed code has four ranges of symbols with codes of 8, 9, 7 and 8 bits. It covers
// literals, the end mark 256 and the length symbols above it, so FixedMatch uses it as well. The
// literal 65 becomes the 8-bit code 0x71.
void FixedLiteral(BitWriter& w, int symbol) {
    if (symbol < 144) w.Code(0x30u + unsigned(symbol), 8);
    else if (symbol < 256) w.Code(0x190u + unsigned(symbol - 144), 9);
    else if (symbol < 280) w.Code(unsigned(symbol - 256), 7);
    else w.Code(0xC0u + unsigned(symbol - 280), 8);
}

// Writes a back-reference: a length symbol with its extra bits, then a distance code with its own.
// Length 20 falls under base 19, so symbol 269 and the rest 1 in 2 bits; distance 200 falls under
// base 193, so code 15 and the rest 7 in 6 bits. The length must be 3 to 258 and the distance 1 to
// 32768, or the searches or the extra bits run out of range.
void FixedMatch(BitWriter& w, int length, int distance) {
    static const int kLengthBase[29] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27,
                                        31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static const int kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    static const int kDistanceBase[30] = {1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129, 193,
                                          257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    // Searching from the top finds the base 258 first, which has a symbol of its own without extra
    // bits.
    int l = 28;
    while (kLengthBase[l] > length) --l;
    FixedLiteral(w, 257 + l);
    w.Put(std::uint32_t(length - kLengthBase[l]), kLengthExtra[l]);
    int d = 29;
    while (kDistanceBase[d] > distance) --d;
    // With the fixed codes a distance code is a plain 5-bit number, but sent as a Huffman code,
    // highest bit first. Its extra bits go lowest first through Put.
    w.Code(unsigned(d), 5);
    w.Put(std::uint32_t(distance - kDistanceBase[d]), d < 4 ? 0 : d / 2 - 1);
}

// Compresses the data just well enough to exercise one way of decoding at a time. `rowBytes` is
// the length of a filtered row with its filter byte, the distance at which the row above repeats;
// it matters to FixedWithMatches alone.
Bytes DeflateData(const Bytes& data, Deflate how, std::size_t rowBytes) {
    if (how == Deflate::Stored) {
        Bytes out;
        // Blocks of at most 1000 bytes, so that there are several.
        for (std::size_t at = 0; at < data.size() || at == 0; at += 1000) {
            const std::size_t n = std::min<std::size_t>(1000, data.size() - at);
            // The block header is three bits, the last-block flag and type 0, and a stored block
            // then skips to the next byte. Each block starts on a byte here, so one whole byte of
            // 1 or 0 does.
            out.push_back(at + n >= data.size() ? 1 : 0);
            Append16(out, unsigned(n));
            // The length is repeated with its bits inverted as a check; one test below spoils this
            // copy.
            Append16(out, unsigned(n) ^ 0xFFFFu);
            out.insert(out.end(), data.begin() + std::ptrdiff_t(at), data.begin() + std::ptrdiff_t(at + n));
            if (n == 0) break;
        }
        return out;
    }
    BitWriter w;
    w.Put(1, 1);  // the last block
    w.Put(1, 2);  // fixed codes
    // Nothing has been written yet, so a reference one byte back points before the start of the
    // output.
    if (how == Deflate::ReferenceBeforeTheStart) FixedMatch(w, 3, 1);
    for (std::size_t i = 0; i < data.size();) {
        std::size_t best = 0, from = 0;
        if (how == Deflate::FixedWithMatches) {
            for (std::size_t distance : {std::size_t(1), rowBytes}) {
                // At the start of the data, and throughout the first row for the row distance,
                // there is nothing that far back to copy.
                if (distance > i) continue;
                // The count may run past `distance`, so that a match copies bytes it has itself
                // produced: at distance 1 a run of 100 equal bytes is one literal and one match of
                // 99.
                std::size_t n = 0;
                while (n < 258 && i + n < data.size() && data[i + n] == data[i + n - distance]) ++n;
                if (n > best) {
                    best = n;
                    from = distance;
                }
            }
        }
        // Three bytes is the shortest match deflate can express.
        if (best >= 3) {
            FixedMatch(w, int(best), int(from));
            i += best;
        } else {
            FixedLiteral(w, data[i++]);
        }
    }
    // Symbol 256 ends the block.
    FixedLiteral(w, 256);
    return w.Done();
}

// The length comes first, high byte first, and counts the data alone, so a chunk takes 12 bytes
// more than its data. `kind` must have four characters.
void AppendChunk(Bytes& png, const char* kind, const Bytes& data) {
    for (int shift = 24; shift >= 0; shift -= 8) png.push_back(static_cast<unsigned char>(data.size() >> shift));
    png.insert(png.end(), kind, kind + 4);
    png.insert(png.end(), data.begin(), data.end());
    png.insert(png.end(), 4, 0);  // the checksum, which icon loaders pass over
}

// A PNG entry of the pattern, rows filtered by `filters` in turn.
struct PngEntry {
    int side;
    bool alpha;
    Deflate how;
    // Row y takes the filter at y modulo the list's length, so the list must not be empty.
    std::vector<int> filters;
    // Damage done to the filtered rows before they are deflated, and to the
    // deflated stream.
    std::function<void(Bytes&)> spoilData = nullptr, spoilStream = nullptr;
};

// Channels 0 to 3 are red, green, blue and alpha. The slopes and the offset differ by channel, so
// swapped channels show: (1, 2) gives red 17 and green 66.
unsigned char Channel(int x, int y, int c) { return static_cast<unsigned char>((x * (c + 3) + y * (7 - c) + c * 50) & 0xFF); }

// A picture without alpha must come out opaque, hence the 0xFF.
std::vector<std::uint32_t> Expected(const PngEntry& e) {
    std::vector<std::uint32_t> argb;
    for (int y = 0; y < e.side; ++y)
        for (int x = 0; x < e.side; ++x)
            argb.push_back(std::uint32_t(e.alpha ? Channel(x, y, 3) : 0xFF) << 24 | std::uint32_t(Channel(x, y, 0)) << 16 |
                           std::uint32_t(Channel(x, y, 1)) << 8 | Channel(x, y, 2));
    return argb;
}

// Encodes the pattern from the inside out: filter the rows, deflate them, wrap them as a zlib
// stream, split that into chunks. The two spoil functions act between these steps, so what follows
// the damage is still well formed and the decoder meets just the one fault.
Bytes PngImage(const PngEntry& e) {
    const int channels = e.alpha ? 4 : 3;
    const std::size_t stride = std::size_t(e.side) * std::size_t(channels);
    // The row above the first one counts as zeros, as PNG lays down for its filters.
    Bytes filtered, previous(stride, 0);
    for (int y = 0; y < e.side; ++y) {
        Bytes row;
        for (int x = 0; x < e.side; ++x)
            for (int c = 0; c < channels; ++c) row.push_back(Channel(x, y, c));
        const int kind = e.filters[std::size_t(y) % e.filters.size()];
        filtered.push_back(static_cast<unsigned char>(kind));
        for (std::size_t i = 0; i < stride; ++i) {
            // "Left" is the same channel of the pixel before, 3 or 4 bytes back, and 0 for a row's
            // first pixel.
            const int left = i >= std::size_t(channels) ? row[i - std::size_t(channels)] : 0, up = previous[i];
            const int corner = i >= std::size_t(channels) ? previous[i - std::size_t(channels)] : 0;
            const int p = left + up - corner;
            // Paeth takes whichever neighbour is closest to left + up - corner, ties going to
            // left, then up. With left 10, up 20 and corner 15 the estimate is 15 and the corner
            // is taken. The order of the comparisons is part of the format.
            const int paeth = std::abs(p - left) <= std::abs(p - up) && std::abs(p - left) <= std::abs(p - corner) ? left
                              : std::abs(p - up) <= std::abs(p - corner)                                      ? up
                                                                                                               : corner;
            const int predicted = kind == 0 ? 0 : kind == 1 ? left : kind == 2 ? up : kind == 3 ? (left + up) / 2 : paeth;
            // The difference wraps to a byte: 3 less a prediction of 10 is stored as 249, and the
            // decoder's addition wraps back. Predictions use the unfiltered bytes.
            filtered.push_back(static_cast<unsigned char>(row[i] - predicted));
        }
        previous = row;
    }
    if (e.spoilData) e.spoilData(filtered);
    // The zlib header: deflate with a 32K window, and a second byte that makes the pair, read as
    // 0x7801, a multiple of 31.
    Bytes zlib{0x78, 0x01};
    Bytes deflated = DeflateData(filtered, e.how, stride + 1);
    if (e.spoilStream) e.spoilStream(deflated);
    zlib.insert(zlib.end(), deflated.begin(), deflated.end());
    zlib.insert(zlib.end(), 4, 0);  // Adler-32, likewise passed over
    Bytes png(std::begin(kPngSignature), std::end(kPngSignature));
    Bytes header;
    for (int v : {e.side, e.side})
        for (int shift = 24; shift >= 0; shift -= 8) header.push_back(static_cast<unsigned char>(v >> shift));
    // 8 bits a channel, then the colour type, 6 with alpha and 2 without; the zeros are the
    // compression method, the filter method and no interlacing.
    header.insert(header.end(), {8, static_cast<unsigned char>(e.alpha ? 6 : 2), 0, 0, 0});
    AppendChunk(png, "IHDR", header);
    // The data in two chunks, as encoders split it.
    const std::size_t half = zlib.size() / 2;
    AppendChunk(png, "IDAT", Bytes(zlib.begin(), zlib.begin() + std::ptrdiff_t(half)));
    // A chunk the decoder has no use for: it must pass over it and join the data on both sides.
    AppendChunk(png, "tEXt", Bytes{'n', 'o', 't', 'e', 0, 'x'});
    AppendChunk(png, "IDAT", Bytes(zlib.begin() + std::ptrdiff_t(half), zlib.end()));
    AppendChunk(png, "IEND", {});
    return png;
}

// An icon of one classic 16x16 entry and one PNG entry.
Bytes WithPng(const Bytes& png, int side) {
    Bytes ico = MakeIcon({Entry{16, 16, 8}});
    Put16(ico, 4, 2);
    // A second directory entry, the images moved on by its 16 bytes.
    Bytes entry{static_cast<unsigned char>(side % 256), static_cast<unsigned char>(side % 256), 0, 0};
    Append16(entry, 1);
    Append16(entry, 32);
    Append32(entry, std::uint32_t(png.size()));
    // The offset is worked out before the directory grows, hence the extra 16. The classic icon
    // takes 1406 bytes, so the PNG will start at 1422.
    Append32(entry, std::uint32_t(ico.size() + 16));
    // Byte 22 is the end of the first directory entry, where the classic picture began until now.
    ico.insert(ico.begin() + 22, entry.begin(), entry.end());
    // The classic picture moved from 22 to 38, and its entry must follow it.
    Put32(ico, 6 + 12, std::uint32_t(6 + 32));
    ico.insert(ico.end(), png.begin(), png.end());
    return ico;
}

// Between them the cases cover all five filters, with and without alpha, and the three sound ways
// to deflate. In the last, the left filter makes the rows alike after their first pixel, so
// matches reach a whole row back, 33 * 3 + 1 = 100 bytes.
TEST(DecodeIcon, ReadsPngEntriesWithEveryFilterAndCoding) {
    for (const PngEntry& e : {PngEntry{48, true, Deflate::Stored, {0, 1, 2, 3, 4}},
                              PngEntry{48, false, Deflate::FixedLiterals, {4, 3, 2, 1, 0}},
                              PngEntry{64, true, Deflate::FixedWithMatches, {2, 2, 1, 4, 3, 0}},
                              PngEntry{33, false, Deflate::FixedWithMatches, {1}}}) {
        SCOPED_TRACE(std::to_string(e.side) + (e.alpha ? " RGBA " : " RGB ") + std::to_string(int(e.how)));
        const Bytes ico = WithPng(PngImage(e), e.side);
        EXPECT_EQ(plat::IconSizes(ico.data(), ico.size()), (std::vector<int>{16, e.side}));
        plat::DecodedIcon icon;
        ASSERT_TRUE(plat::DecodeIcon(ico.data(), ico.size(), e.side, icon));
        ASSERT_EQ(icon.width, e.side);
        ASSERT_EQ(icon.height, e.side);
        EXPECT_EQ(icon.argb, Expected(e));
    }
}

// A PNG entry that cannot be read, in its header or its data, makes way for
// the next best entry.
TEST(DecodeIcon, PassesOverPngEntriesItCannotRead) {
    const std::vector<int> every{0, 1, 2, 3, 4};
    const Bytes png = PngImage({48, true, Deflate::FixedWithMatches, every});
    // The header chunk is 12 bytes around 13 bytes of data, 25 in all, so the first data chunk
    // starts at 33. Its length is there, and its data 8 bytes further on.
    const std::size_t ihdr = 8 + 8, idat = 8 + 25;  // the header's fields, the first data chunk
    struct Case {
        const char* name;
        Bytes png;
    };
    // Works on a copy, so that each case starts again from the sound picture.
    auto edited = [&](const std::function<void(Bytes&)>& edit) {
        Bytes b = png;
        edit(b);
        return b;
    };
    // The edits hit single fields: the width's last two bytes set to 1 and 1 make 257, one more
    // than an icon may have, and dropping 12 bytes removes exactly the empty end chunk. In a
    // stored block byte 3 is the low byte of the inverted length.
    const Case cases[] = {
        {"no header chunk first", edited([](Bytes& b) { b[12] = 'X'; })},
        {"width zero", edited([&](Bytes& b) { b[ihdr + 2] = b[ihdr + 3] = 0; })},
        {"wider than 256", edited([&](Bytes& b) { b[ihdr + 2] = 1; b[ihdr + 3] = 1; })},
        {"16 bits a channel", edited([&](Bytes& b) { b[ihdr + 8] = 16; })},
        {"a palette", edited([&](Bytes& b) { b[ihdr + 9] = 3; })},
        {"interlaced", edited([&](Bytes& b) { b[ihdr + 12] = 1; })},
        {"not a zlib stream", edited([&](Bytes& b) { b[idat + 8] = 0x79; })},
        {"no end chunk", edited([](Bytes& b) { b.resize(b.size() - 12); })},
        {"a chunk longer than the entry", edited([&](Bytes& b) { b[idat] = 0x7F; })},
        {"the data cut short", PngImage({48, true, Deflate::FixedWithMatches, every, nullptr,
                                         [](Bytes& d) { d.resize(d.size() - 10); }})},
        {"more rows' data than the picture has",
         PngImage({48, true, Deflate::Stored, every, [](Bytes& d) { d.insert(d.end(), 50, 7); }})},
        {"a filter of no kind", PngImage({48, true, Deflate::FixedLiterals, every, [](Bytes& d) { d[0] = 5; }})},
        {"a stored block's length unchecked",
         PngImage({48, true, Deflate::Stored, every, nullptr, [](Bytes& d) { d[3] ^= 1; }})},
        {"a reference before the start", PngImage({48, true, Deflate::ReferenceBeforeTheStart, every})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes ico = WithPng(c.png, 48);
        plat::DecodedIcon icon;
        ASSERT_TRUE(plat::DecodeIcon(ico.data(), ico.size(), 48, icon));
        EXPECT_EQ(icon.width, 16) << "the classic entry instead";
    }
}

// Offsets into a one-entry icon: the directory entry, then the bitmap header.
constexpr std::size_t kCount = 4, kLength = 6 + 8, kOffset = 6 + 12;
// Byte 22 holds for an icon with one entry, 6 + 16; with two the picture would start at 38 and
// these offsets would hit the wrong bytes.
constexpr std::size_t kHeader = 22, kWidth = kHeader + 4, kHeight = kHeader + 8, kPlanes = kHeader + 12,
                      kBitCount = kHeader + 14, kCompression = kHeader + 16, kColoursUsed = kHeader + 32;

struct Corruption {
    const char* name;
    // The depth of the sound icon that `apply` then damages; some faults exist at certain depths
    // only, such as a 17th colour at 4 bits.
    int bitCount;
    std::function<void(Bytes&)> apply;
};

void PrintTo(const Corruption& c, std::ostream* os) { *os << c.name; }

// One colour more than the bits can index, with the bytes for it, so only
// the count itself is wrong.
void AddColour(Bytes& b, std::size_t stored) {
    // With 256 colours stored the palette ends at 22 + 40 + 1024 = 1086. The new colour goes in
    // there, so the pixels stay right behind the palette.
    const std::size_t end = kHeader + 40 + stored * 4;
    b.insert(b.begin() + std::ptrdiff_t(end), 4, 0x55);
    Put32(b, kColoursUsed, std::uint32_t(stored + 1));
    // Taken after the insertion, so the entry covers the added bytes and cannot be refused for
    // being too short.
    Put32(b, kLength, std::uint32_t(b.size() - kHeader));
}

// Ends the entry `n` bytes early, with its length saying so.
void CutShort(Bytes& b, std::size_t n) {
    // The buffer shrinks first, since the new length is worked out from its size.
    b.resize(b.size() - n);
    Put32(b, kLength, std::uint32_t(b.size() - kHeader));
}

class DecodeIconRejects : public testing::TestWithParam<Corruption> {};

// The icon has a single entry, so there is nothing to fall back on and the call must fail. The
// result is filled with odd values beforehand to show that a failed call writes nothing, not even
// a part of the picture.
TEST_P(DecodeIconRejects, AndLeavesTheResultAlone) {
    Bytes ico = MakeIcon({Entry{32, 32, GetParam().bitCount}});
    GetParam().apply(ico);
    plat::DecodedIcon icon;
    icon.width = 3;
    icon.argb.assign(2, 0x12345678u);
    EXPECT_FALSE(plat::DecodeIcon(ico.data(), ico.size(), 32, icon));
    EXPECT_EQ(icon.width, 3);
    EXPECT_EQ(icon.height, 0);
    EXPECT_EQ(icon.argb, std::vector<std::uint32_t>(2, 0x12345678u));
}

// Sizes in the cases follow from a 32 by 32 picture. A height of 66 asks for a 33rd row, 32 bytes
// of pixels and 4 of mask more than there are. Cutting 32 * 4 + 1 bytes removes the mask and one
// byte of pixels; the 32-bit case matters because there a missing mask alone is accepted.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeIconRejects,
    testing::Values(
        Corruption{"Empty", 8, [](Bytes& b) { b.clear(); }},
        Corruption{"ShortDirectory", 8, [](Bytes& b) { b.resize(5); }},
        Corruption{"DirectoryWithoutItsEntry", 8, [](Bytes& b) { b.resize(6 + 15); }},
        Corruption{"ReservedNotZero", 8, [](Bytes& b) { Put16(b, 0, 1); }},
        Corruption{"Cursor", 8, [](Bytes& b) { Put16(b, 2, 2); }},
        Corruption{"NoEntries", 8, [](Bytes& b) { Put16(b, kCount, 0); }},
        Corruption{"CountPastTheEnd", 8, [](Bytes& b) { Put16(b, kCount, 200); }},
        Corruption{"CountHuge", 8, [](Bytes& b) { Put16(b, kCount, 0xFFFF); }},
        Corruption{"OffsetPastTheEnd", 8, [](Bytes& b) { Put32(b, kOffset, std::uint32_t(b.size())); }},
        Corruption{"LengthPastTheEnd", 8, [](Bytes& b) { Put32(b, kLength, std::uint32_t(b.size() - kHeader + 1)); }},
        Corruption{"OffsetAndLengthWrapAround", 8, [](Bytes& b) {
                       // Added in 32 bits the two give 0x10, which would seem to lie inside the
                       // file, so the decoder must check them without wrapping.
                       Put32(b, kOffset, 0xFFFFFFF0u);
                       Put32(b, kLength, 0x20u);
                   }},
        Corruption{"LengthHuge", 8, [](Bytes& b) { Put32(b, kLength, 0xFFFFFFFFu); }},
        Corruption{"LengthBelowTheHeader", 8, [](Bytes& b) { Put32(b, kLength, 39); }},
        Corruption{"HeaderSizeZero", 8, [](Bytes& b) { Put32(b, kHeader, 0); }},
        Corruption{"HeaderSizeHuge", 8, [](Bytes& b) { Put32(b, kHeader, 0xFFFFFFF0u); }},
        Corruption{"WidthZero", 8, [](Bytes& b) { Put32(b, kWidth, 0); }},
        Corruption{"WidthNegative", 8, [](Bytes& b) { Put32(b, kWidth, std::uint32_t(-32)); }},
        Corruption{"WidthHuge", 8, [](Bytes& b) { Put32(b, kWidth, 0x7FFFFFFFu); }},
        Corruption{"HeightOdd", 8, [](Bytes& b) { Put32(b, kHeight, 63); }},
        Corruption{"HeightNegative", 8, [](Bytes& b) { Put32(b, kHeight, std::uint32_t(-64)); }},
        Corruption{"HeightHuge", 8, [](Bytes& b) { Put32(b, kHeight, 0x7FFFFFFEu); }},
        Corruption{"HeightLargerThanStored", 8, [](Bytes& b) { Put32(b, kHeight, 66); }},
        Corruption{"TwoPlanes", 8, [](Bytes& b) { Put16(b, kPlanes, 2); }},
        Corruption{"ZeroBits", 8, [](Bytes& b) { Put16(b, kBitCount, 0); }},
        Corruption{"TwoBits", 8, [](Bytes& b) { Put16(b, kBitCount, 2); }},
        Corruption{"SixteenBits", 8, [](Bytes& b) { Put16(b, kBitCount, 16); }},
        Corruption{"SixtyFourBits", 8, [](Bytes& b) { Put16(b, kBitCount, 64); }},
        Corruption{"MoreBitsThanStored", 8, [](Bytes& b) { Put16(b, kBitCount, 24); }},
        Corruption{"RunLengthCompressed", 8, [](Bytes& b) { Put32(b, kCompression, 1); }},
        Corruption{"BitFields", 32, [](Bytes& b) { Put32(b, kCompression, 3); }},
        Corruption{"MoreColoursThan8BitsHold", 8, [](Bytes& b) { AddColour(b, 256); }},
        Corruption{"MoreColoursThan4BitsHold", 4, [](Bytes& b) { AddColour(b, 16); }},
        Corruption{"ColoursHuge", 8, [](Bytes& b) { Put32(b, kColoursUsed, 0x40000000u); }},
        Corruption{"MaskCutShort", 8, [](Bytes& b) { CutShort(b, 1); }},
        // The whole mask of 32 rows of 4 bytes, and one byte of the pixels.
        Corruption{"PixelsCutShort", 24, [](Bytes& b) { CutShort(b, 32 * 4 + 1); }},
        Corruption{"PixelsCutShortWithoutMask", 32, [](Bytes& b) { CutShort(b, 32 * 4 + 1); }},
        Corruption{"Png", 8, [](Bytes& b) {
                       std::copy(std::begin(kPngSignature), std::end(kPngSignature), b.begin() + kHeader);
                   }}),
    [](const testing::TestParamInfo<Corruption>& info) { return std::string(info.param.name); });

// A cut of the real icon keeps only the pictures that lie wholly before it,
// unbroken, and refuses the rest; run under a memory checker this also shows
// that no cut is read past its end.
TEST(DecodeIcon, EveryTruncationOfTheRealIconKeepsOnlyWholePictures) {
    const res::Blob blob = IconFile();
    // The pictures decoded from the uncut file, against which the results from the cuts are
    // compared.
    std::vector<plat::DecodedIcon> whole;
    for (int side : plat::IconSizes(blob.data, blob.size)) {
        whole.emplace_back();
        ASSERT_TRUE(plat::DecodeIcon(blob.data, blob.size, side, whole.back()));
    }
    ASSERT_EQ(whole.size(), 6u);
    // Where each picture ends in the file, by its side (0 in the directory
    // stands for 256).
    std::map<int, std::size_t> ends;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        const unsigned char* entry = blob.data + 6 + 16 * i;
        const auto u32 = [&](std::size_t at) {
            return std::size_t(entry[at]) | std::size_t(entry[at + 1]) << 8 | std::size_t(entry[at + 2]) << 16 |
                   std::size_t(entry[at + 3]) << 24;
        };
        // A picture is whole once the cut reaches its offset plus its length.
        ends[entry[0] ? entry[0] : 256] = u32(12) + u32(8);
    }
    // Goes byte by byte through the directory, which ends at 102, and somewhat beyond, then in
    // steps of 7 to keep the number of decodings down.
    for (std::size_t n = 0; n < blob.size; n += n < 200 ? 1 : 7) {
        // A copy of exactly `n` bytes: a read past its end leaves the allocation, where a memory
        // checker can see it. In the full blob the same read would go unnoticed.
        const Bytes cut(blob.data, blob.data + n);
        for (const plat::DecodedIcon& picture : whole) {
            plat::DecodedIcon icon;
            const bool decoded = plat::DecodeIcon(cut.data(), cut.size(), picture.width, icon);
            // A picture that is wholly there must be found at its own size. If it is not, the
            // decoder may fail or give another size, but whatever it gives must match that size's
            // whole picture.
            if (ends.at(picture.width) <= n) {
                ASSERT_TRUE(decoded) << "length " << n << " holds the whole " << picture.width << "-pixel picture";
                EXPECT_EQ(icon.width, picture.width) << "length " << n;
            }
            if (!decoded) continue;
            const auto same = std::find_if(whole.begin(), whole.end(),
                                           [&](const plat::DecodedIcon& w) { return w.width == icon.width; });
            // Must stop the test, as `same` is dereferenced next.
            ASSERT_NE(same, whole.end()) << "length " << n;
            EXPECT_EQ(icon.argb, same->argb) << "length " << n << ", " << icon.width;
        }
    }
    // The directory still says six entries, so a cut inside it makes the whole file unreadable,
    // even where the 32-pixel entry itself is complete, as from byte 38 on.
    for (std::size_t n = 0; n < 6 + 6 * 16; ++n) {
        plat::DecodedIcon icon;
        EXPECT_FALSE(plat::DecodeIcon(blob.data, n, 32, icon)) << "a directory cut at " << n;
    }
}

}  // namespace
