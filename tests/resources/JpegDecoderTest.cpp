/*
 * Tests vcl::DecodeJpeg from two sides. Pictures with known pixels go through Encode and back
 * through the decoder, and the result is compared within a small tolerance, as JPEG loses a little
 * even at quality 100. Most of the broken inputs start from Splash(), cut or patched at offsets
 * that Find, ScanStart and FrameHeader read from its segments, so no offset into the picture is
 * fixed here. One parameterised test body runs over all of those cases.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "JpegSupport.h"
#include "Resources.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Encodes `pixels` (rows top first, `components` bytes a pixel) with libjpeg,
// so a test knows what the decoder should give back.
Bytes Encode(int width, int height, int components, const Bytes& pixels) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    // The error handler has to be in place before jpeg_create_compress, which reports its own
    // errors through it.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = components;
    cinfo.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    // The defaults depend on in_color_space, so that is set first; the quality comes after, since
    // it replaces the default quantisation tables.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // libjpeg takes rows as non-const but does not write to them when compressing. Each row
        // written moves next_scanline on, which ends the loop.
        JSAMPROW row = const_cast<unsigned char*>(pixels.data()) +
                       std::size_t(cinfo.next_scanline) * std::size_t(width * components);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    // The buffer and its size are final once jpeg_finish_compress has flushed. libjpeg allocated
    // the buffer with malloc, and jpeg_destroy_compress leaves freeing it to the caller.
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return out;
}

Bytes Splash() {
    const res::Blob blob = res::SplashPicture();
    return {blob.data, blob.data + blob.size};
}

// A case built around a segment the picture lacks would test nothing, so
// it fails instead.
JpegSegment Find(const Bytes& jpeg, int marker) {
    for (const JpegSegment& s : HeaderSegments(jpeg.data(), jpeg.size()))
        if (s.marker == marker) return s;
    // This marks the test as failed without stopping it, so callers carry on with an empty segment
    // at offset 0.
    ADD_FAILURE() << "no segment 0x" << std::hex << marker;
    return {};
}

// Where the first scan's entropy-coded data starts.
std::size_t ScanStart(const Bytes& jpeg) {
    const JpegSegment scan = Find(jpeg, 0xDA);
    // The 4 skips the marker and the length field, two bytes each. A three-component scan header
    // has a 10-byte payload, so its data starts 14 bytes after the 0xFF.
    return scan.at + 4 + scan.payload.size();
}

// 0xC0 marks a baseline frame; a progressive picture has 0xC2 instead and would fail in Find.
std::size_t FrameHeader(const Bytes& jpeg) { return Find(jpeg, 0xC0).at; }

TEST(DecodeJpeg, GivesRgbRowsTopFirst) {
    // Four 16x16 quadrants, so that colour subsampling blurs none of them.
    const int size = 32;
    const unsigned char colours[4][3] = {{220, 30, 30}, {30, 200, 40}, {20, 40, 210}, {250, 250, 250}};
    Bytes pixels;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Rows of quadrants count double: x 20, y 5 gives index 1, the top right colour.
            const unsigned char* c = colours[(y >= 16) * 2 + (x >= 16)];
            pixels.insert(pixels.end(), c, c + 3);
        }
    const Bytes jpeg = Encode(size, size, 3, pixels);

    vcl::DecodedImage image;
    ASSERT_TRUE(DecodesTo(jpeg.data(), jpeg.size(), size, size, image));
    const int centres[4][2] = {{8, 8}, {24, 8}, {8, 24}, {24, 24}};
    for (int q = 0; q < 4; ++q) {
        const std::size_t at = (std::size_t(centres[q][1]) * size + std::size_t(centres[q][0])) * 3;
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(image.rgb[at + std::size_t(c)], colours[q][c], 6) << "quadrant " << q << " channel " << c;
    }
}

// Neither 13 nor 7 is a multiple of the 8-pixel block, so the decoder has to drop the padding. The
// brightest column is 12 * 19 = 228, which still fits a byte.
TEST(DecodeJpeg, ExpandsGreyToRgbAtOddSizes) {
    const int width = 13, height = 7;
    Bytes grey;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) grey.push_back(static_cast<unsigned char>(x * 19));
    const Bytes jpeg = Encode(width, height, 1, grey);

    vcl::DecodedImage image;
    ASSERT_TRUE(DecodesTo(jpeg.data(), jpeg.size(), width, height, image));
    for (std::size_t i = 0; i < grey.size(); ++i) {
        EXPECT_NEAR(image.rgb[i * 3], grey[i], 3) << "pixel " << i;
        EXPECT_EQ(image.rgb[i * 3], image.rgb[i * 3 + 1]);
        EXPECT_EQ(image.rgb[i * 3], image.rgb[i * 3 + 2]);
    }
}

// Neighbouring columns differ by 5 and the tolerance is 4, so a picture shifted by one column
// fails.
TEST(DecodeJpeg, AHorizontalRampComesOutAsItWent) {
    const int width = 40, height = 16;
    Bytes grey;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) grey.push_back(static_cast<unsigned char>(20 + x * 5));
    const Bytes jpeg = Encode(width, height, 1, grey);
    vcl::DecodedImage image;
    std::string error;
    ASSERT_TRUE(vcl::DecodeJpeg(jpeg.data(), jpeg.size(), image, error)) << error;
    EXPECT_EQ(image.width, width);
    EXPECT_EQ(image.height, height);
    const std::size_t row = std::size_t(width) * 3 * std::size_t(height / 2);
    for (int x = 4; x < width - 4; ++x) EXPECT_NEAR(image.rgb[row + std::size_t(x) * 3], 20 + x * 5, 4) << "x " << x;
}

// The bytes come from a function, so they are built while the test runs and a failure inside Find
// counts against that case.
struct BrokenJpeg {
    const char* name;
    std::function<Bytes()> make;
    const char* reasonContains;  // "" when any reason will do
};

void PrintTo(const BrokenJpeg& b, std::ostream* os) { *os << b.name; }

class DecodeJpegRejects : public testing::TestWithParam<BrokenJpeg> {};

TEST_P(DecodeJpegRejects, WithAReasonAndLeavesTheResultAlone) {
    const Bytes data = GetParam().make();
    vcl::DecodedImage image;
    // Values no case would decode to, so that a partial write to the result shows.
    image.width = 7;
    image.height = 9;
    image.rgb.assign(3, 42);
    std::string error;
    EXPECT_FALSE(vcl::DecodeJpeg(data.data(), data.size(), image, error));
    EXPECT_FALSE(error.empty());
    // Finding "" succeeds in any string, so such a case passes whatever the reason says.
    EXPECT_NE(error.find(GetParam().reasonContains), std::string::npos) << error;
    EXPECT_EQ(image.width, 7);
    EXPECT_EQ(image.height, 9);
    EXPECT_EQ(Bytes(image.rgb.begin(), image.rgb.end()), Bytes(3, 42));
}

Bytes Prefix(std::size_t n) {
    Bytes b = Splash();
    // n has to stay within the picture's size, as resize would otherwise append zeros.
    b.resize(n);
    return b;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeJpegRejects,
    testing::Values(
        BrokenJpeg{"Empty", [] { return Bytes(); }, ""},
        BrokenJpeg{"Text", [] { const std::string s = "not a picture at all"; return Bytes(s.begin(), s.end()); },
                   "Not a JPEG file"},
        BrokenJpeg{"Noise", [] {
                       Bytes b(4096);
                       unsigned state = 12345;
                       // The fixed seed gives the same noise on every run, and unsigned overflow
                       // wraps by definition.
                       for (unsigned char& c : b) c = static_cast<unsigned char>((state = state * 1103515245u + 12345u) >> 24);
                       return b;
                   }, "Not a JPEG file"},
        BrokenJpeg{"OnlyTheStartMarker", [] { return Prefix(2); }, ""},
        BrokenJpeg{"CutInTheHeader", [] { return Prefix(100); }, ""},
        BrokenJpeg{"CutRightAfterTheHeader", [] { return Prefix(ScanStart(Splash())); }, ""},
        BrokenJpeg{"CutHalfway", [] { return Prefix(Splash().size() / 2); }, ""},
        BrokenJpeg{"MissingTheEndMarker", [] { return Prefix(Splash().size() - 2); }, ""},
        BrokenJpeg{"ScanInterruptedByAMarker", [] {
                       Bytes b = Splash();
                       // Halfway through the scan data an end-of-image marker appears; the headers
                       // and the file's length stay as they were.
                       const std::size_t at = (ScanStart(b) + b.size()) / 2;
                       b[at] = 0xFF;
                       b[at + 1] = 0xD9;
                       return b;
                   }, ""},
        BrokenJpeg{"NoScan", [] {
                       // The header alone, properly ended: tables but no picture.
                       Bytes b = Prefix(FrameHeader(Splash()));
                       // The cut falls just before the frame header, so the file states no
                       // dimensions either.
                       b.push_back(0xFF);
                       b.push_back(0xD9);
                       return b;
                   }, ""},
        BrokenJpeg{"HugeDimensions", [] {
                       Bytes b = Splash();
                       const std::size_t sof = FrameHeader(b);
                       // 60000x60000: within what libjpeg allows, far past what we want.
                       for (std::size_t i : {5, 7}) {
                           // In the frame header the height lies at offset 5, after marker, length
                           // and precision, and the width at 7. Both are big-endian: 60000 is
                           // 0xEA60, stored as 0xEA, 0x60.
                           b[sof + i] = 60000 >> 8;
                           b[sof + i + 1] = 60000 & 0xFF;
                       }
                       return b;
                   }, "too large"}),
    [](const testing::TestParamInfo<BrokenJpeg>& info) { return std::string(info.param.name); });

}  // namespace
