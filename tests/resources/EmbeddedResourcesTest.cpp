// What the launcher carries: the picture and the icon as the window and the
// platforms need them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "IconDecoder.h"
#include "IconFile.h"
#include "JpegSupport.h"
#include "Resources.h"

// These declarations stand outside the unnamed namespace, because inside it they would name
// separate objects with internal linkage and never link to the bytes defined elsewhere. The
// array's bound is unknown here, so sizeof cannot give its length and the second symbol has to.
extern const unsigned char ClassicIconFixture[];
extern const std::size_t ClassicIconFixtureSize;

namespace {

// JPEG stores its numbers high byte first and the icon format low byte first, hence a reader for
// each. The bytes 01 F4 read by U16BE give 1 * 256 + 244 = 500.
int U16BE(const unsigned char* p) { return p[0] << 8 | p[1]; }
int U16LE(const unsigned char* p) { return p[0] | p[1] << 8; }
// The halves are made unsigned before the shift: an upper half of 0x8000 or more, moved up by 16,
// would not fit a signed int.
std::uint32_t U32LE(const unsigned char* p) { return std::uint32_t(U16LE(p)) | std::uint32_t(U16LE(p + 2)) << 16; }

TEST(SplashPicture, IsABaselineJfif101At100DpiWithThreeComponents) {
    const res::Blob jpeg = res::SplashPicture();
    ASSERT_GT(jpeg.size, 4u);
    ASSERT_EQ(jpeg.data[0], 0xFF);
    ASSERT_EQ(jpeg.data[1], 0xD8);

    const std::vector<JpegSegment> segments = HeaderSegments(jpeg.data, jpeg.size);
    ASSERT_FALSE(segments.empty());
    ASSERT_EQ(segments.back().marker, 0xDA) << "no scan found after the header";

    const JpegSegment& app0 = segments.front();
    ASSERT_EQ(app0.marker, 0xE0) << "JFIF must come first";
    // Twelve bytes reach the end of the second density value, which U16BE takes from bytes 10 and
    // 11.
    ASSERT_GE(app0.payload.size(), 12u);
    // The identifier is five bytes with its closing zero, so the length is given. A string made
    // from the literal alone would stop after four characters and never match.
    EXPECT_EQ(std::string(app0.payload.begin(), app0.payload.begin() + 5), std::string("JFIF\0", 5));
    EXPECT_EQ(app0.payload[5], 1) << "major version";
    EXPECT_EQ(app0.payload[6], 1) << "minor version";
    EXPECT_EQ(app0.payload[7], 1) << "density in dots per inch";
    EXPECT_EQ(U16BE(&app0.payload[8]), 100);
    EXPECT_EQ(U16BE(&app0.payload[10]), 100);

    int frames = 0;
    for (const JpegSegment& s : segments) {
        // C4 (Huffman tables), C8 (reserved) and CC (arithmetic coding conditions) lie among the
        // frame markers but start no frame. C0 is the baseline frame itself, so the range begins
        // at C1.
        const bool otherFrame = s.marker >= 0xC1 && s.marker <= 0xCF &&
                                s.marker != 0xC4 && s.marker != 0xC8 && s.marker != 0xCC;
        EXPECT_FALSE(otherFrame) << "frame marker 0x" << std::hex << s.marker << " is not baseline";
        if (s.marker != 0xC0) continue;
        ++frames;
        // The frame header holds one byte of precision, two of height, two of width and one
        // component count, so six bytes cover the reads below. Height comes before width.
        ASSERT_GE(s.payload.size(), 6u);
        EXPECT_EQ(s.payload[0], 8) << "bits a sample";
        EXPECT_EQ(U16BE(&s.payload[1]), 500) << "height";
        EXPECT_EQ(U16BE(&s.payload[3]), 495) << "width";
        EXPECT_EQ(s.payload[5], 3) << "components";
    }
    EXPECT_EQ(frames, 1);
}

TEST(SplashPicture, DecodesTo495x500Rgb) {
    const res::Blob jpeg = res::SplashPicture();
    vcl::DecodedImage image;
    EXPECT_TRUE(DecodesTo(jpeg.data, jpeg.size, 495, 500, image));
}

// The buttons and the close box are drawn over the picture, so what lies
// behind them must be plain: one dark band, one light corner.
TEST(SplashPicture, StaysPlainBehindTheButtonsAndTheCloseBox) {
    const res::Blob jpeg = res::SplashPicture();
    vcl::DecodedImage image;
    // A failure must stop the test here, since the index below takes 495 pixels a row and three
    // bytes a pixel for granted.
    ASSERT_TRUE(DecodesTo(jpeg.data, jpeg.size, 495, 500, image));

    struct Area {
        const char* name;
        // The right and bottom edges are exclusive: the close box covers x 472 to 489 and y 4 to
        // 21, which is 18 by 18 pixels.
        int left, top, right, bottom;
        bool dark;
    };
    const Area areas[] = {
        {"buttons", 150, 386, 488, 411, true},
        {"close box", 472, 4, 490, 22, false},
    };
    for (const Area& a : areas) {
        SCOPED_TRACE(a.name);
        for (int channel = 0; channel < 3; ++channel) {
            double sum = 0, squares = 0;
            int n = 0;
            for (int y = a.top; y < a.bottom; ++y)
                for (int x = a.left; x < a.right; ++x) {
                    // Rows follow each other without padding, channels interleaved: the first
                    // channel of pixel (150, 386) is at (386 * 495 + 150) * 3 = 573660.
                    const double v = image.rgb[(std::size_t(y) * 495 + std::size_t(x)) * 3 + std::size_t(channel)];
                    sum += v;
                    squares += v * v;
                    ++n;
                }
            const double mean = sum / n;
            // The standard deviation, from the mean of the squares less the square of the mean. An
            // area half 10 and half 30 has mean 20 and mean square 500, so it deviates by sqrt(500
            // - 400) = 10 and fails.
            EXPECT_LT(std::sqrt(squares / n - mean * mean), 8.0) << "channel " << channel;
            if (a.dark)
                EXPECT_LT(mean, 120.0) << "channel " << channel;
            else
                EXPECT_GT(mean, 200.0) << "channel " << channel;
        }
    }
}

// Where the launcher finds its icon: in its own data on Linux, only in the
// program's resources on Windows.
TEST(MainIcon, IsCarriedOnceAsTheIconFile) {
    const res::Blob carried = res::MainIcon();
#ifdef _WIN32
    EXPECT_EQ(carried.size, 0u);
#else
    const res::Blob file = IconFile();
    // The sizes must agree before the bytes are compared, because std::equal reads as many bytes
    // from the second range as the first one has.
    ASSERT_EQ(carried.size, file.size);
    EXPECT_TRUE(std::equal(carried.data, carried.data + carried.size, file.data));
#endif
}

// The sizes Windows and the desktops show a program's icon at, each in the
// form the oldest loader that shows it reads: 32, 48 and 64 in the classic
// form, 8 bits with a palette and a mask (GNOME's loader reads no PNG); 16
// with 32 bits and an alpha channel; 128 and 256 as PNG.
TEST(MainIcon, CarriesEverySizeInTheFormItsLoadersRead) {
    const res::Blob ico = IconFile();
    // A 6-byte directory header and six entries of 16 bytes make 102 bytes, enough for the
    // directory reads below.
    ASSERT_GE(ico.size, 6u + 6u * 16u);
    EXPECT_EQ(U16LE(ico.data + 0), 0);
    EXPECT_EQ(U16LE(ico.data + 2), 1) << "type: icon";
    ASSERT_EQ(U16LE(ico.data + 4), 6) << "entries";
    const struct {
        int side, bits;
        bool png;
    } expected[] = {{16, 32, false}, {32, 8, false}, {48, 8, false}, {64, 8, false}, {128, 32, true}, {256, 32, true}};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(expected[i].side);
        const unsigned char* entry = ico.data + 6 + 16 * i;
        EXPECT_EQ(entry[0], expected[i].side % 256) << "0 stands for 256";
        EXPECT_EQ(entry[1], expected[i].side % 256);
        EXPECT_EQ(U16LE(entry + 6), expected[i].bits) << "bits a pixel";
        const std::uint32_t length = U32LE(entry + 8), offset = U32LE(entry + 12);
        ASSERT_LE(std::size_t(offset) + length, ico.size);
        const unsigned char* image = ico.data + offset;
        if (expected[i].png) {
            // The first byte of a PNG is 0x89 and no letter, so the comparison starts at the
            // second. No bitmap header follows in such an entry, which is why the loop moves on.
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(image) + 1, 3), "PNG");
            continue;
        }
        EXPECT_EQ(U16LE(image), 40) << "BITMAPINFOHEADER";
        // Width and height are 32-bit fields, low byte first, so U16LE sees their lower halves,
        // which hold sizes this small.
        EXPECT_EQ(U16LE(image + 4), expected[i].side) << "width";
        EXPECT_EQ(U16LE(image + 8), 2 * expected[i].side) << "height of picture and mask";
        EXPECT_EQ(U16LE(image + 14), expected[i].bits);
        EXPECT_EQ(U16LE(image + 16), 0) << "uncompressed";
    }
}

// The program had one icon, 32x32 with 256 colours: that picture is kept
// byte for byte.
TEST(MainIcon, The32x32PictureIsTheOneTheProgramAlwaysHad) {
    const res::Blob ico = IconFile();
    // Steps over the directory header and the first entry. This relies on the 32-pixel picture
    // being second, which the next line confirms.
    const unsigned char* entry = ico.data + 6 + 16;
    ASSERT_EQ(entry[0], 32);
    const std::uint32_t length = U32LE(entry + 8), offset = U32LE(entry + 12);
    ASSERT_LE(std::size_t(offset) + length, ico.size);
    ASSERT_EQ(length, ClassicIconFixtureSize);
    EXPECT_TRUE(std::equal(ico.data + offset, ico.data + offset + length, ClassicIconFixture));
}

// Every size is the same design: the large PNG pictures, averaged down to
// 64 pixels, look as the 64-pixel one does wherever both are wholly opaque.
TEST(MainIcon, EverySizeIsTheSameDesign) {
    const res::Blob ico = IconFile();
    // Comparing vectors checks the order as well as the sizes, and that the stored 0 is reported
    // as 256.
    EXPECT_EQ(plat::IconSizes(ico.data, ico.size), (std::vector<int>{16, 32, 48, 64, 128, 256}));
    plat::DecodedIcon small;
    ASSERT_TRUE(plat::DecodeIcon(ico.data, ico.size, 64, small));
    ASSERT_EQ(small.width, 64);
    for (int side : {128, 256}) {
        SCOPED_TRACE(side);
        plat::DecodedIcon large;
        ASSERT_TRUE(plat::DecodeIcon(ico.data, ico.size, side, large));
        ASSERT_EQ(large.width, side);
        ASSERT_EQ(large.argb.size(), std::size_t(side) * std::size_t(side));
        // One pixel of the small picture answers to a square of the large one: 2 by 2 pixels at
        // 128, 4 by 4 at 256.
        const int block = side / 64;
        double difference = 0;
        int compared = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const std::uint32_t want = small.argb[std::size_t(y) * 64 + std::size_t(x)];
                int sum[3] = {}, opaque = 0;
                for (int by = 0; by < block; ++by)
                    for (int bx = 0; bx < block; ++bx) {
                        const std::uint32_t p = large.argb[std::size_t(y * block + by) * std::size_t(side) +
                                                           std::size_t(x * block + bx)];
                        opaque += (p >> 24) == 0xFF;
                        // The shifts 16, 8 and 0 pick red, green and blue out of the ARGB word.
                        for (int c = 0; c < 3; ++c) sum[c] += int(p >> (16 - 8 * c)) & 0xFF;
                    }
                // One pixel that is not opaque rules out the whole block, so the soft edges, where
                // the averages would mix in colours that barely show, do not count.
                if ((want >> 24) != 0xFF || opaque != block * block) continue;
                // At 128 a block whose reds sum to 402 averages 100 in whole numbers; against a
                // red of 103 it adds 3 to the difference.
                for (int c = 0; c < 3; ++c)
                    difference += std::abs(sum[c] / (block * block) - (int(want >> (16 - 8 * c)) & 0xFF));
                ++compared;
            }
        // More than 2048 of the 4096 pixels must have been compared. This keeps a nearly
        // transparent picture from passing on a handful of pixels and the division below from
        // having a zero divisor.
        ASSERT_GT(compared, 64 * 64 / 2);
        EXPECT_LT(difference / (3.0 * compared), 6.0) << "mean difference per channel";
        EXPECT_EQ(large.argb[0] >> 24, 0u) << "a transparent corner";
    }
}

TEST(MainIcon, DecodesTo32x32WithTransparentCornersAndAnOpaqueMiddle) {
    const res::Blob ico = IconFile();
    plat::DecodedIcon icon;
    ASSERT_TRUE(plat::DecodeIcon(ico.data, ico.size, 32, icon));
    ASSERT_EQ(icon.width, 32);
    ASSERT_EQ(icon.height, 32);
    ASSERT_EQ(icon.argb.size(), 32u * 32u);
    auto alpha = [&](int x, int y) { return icon.argb[std::size_t(y) * 32 + std::size_t(x)] >> 24; };
    EXPECT_EQ(alpha(0, 0), 0u);
    EXPECT_EQ(alpha(31, 0), 0u);
    EXPECT_EQ(alpha(0, 31), 0u);
    EXPECT_EQ(alpha(31, 31), 0u);
    // Checks the inner 24 by 24 pixels, 4 to 27 each way. The border around them is left open
    // except for its corners.
    for (int y = 4; y < 28; ++y)
        for (int x = 4; x < 28; ++x) EXPECT_EQ(alpha(x, y), 0xFFu) << x << "," << y;
}

}  // namespace
