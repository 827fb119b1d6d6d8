// Reading a JPEG the way the resource tests need: its header segments, and
// the decoded picture checked for its size before a test looks at a pixel.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "JpegDecoder.h"

struct JpegSegment {
    int marker = 0;
    std::size_t at = 0;  // where its 0xFF lies
    std::vector<unsigned char> payload;
};

// The segments up to and including the first scan's header; stops early
// where the bytes stop making sense.
inline std::vector<JpegSegment> HeaderSegments(const unsigned char* data, std::size_t size) {
    std::vector<JpegSegment> segments;
    std::size_t at = 2;
    while (at + 4 <= size && data[at] == 0xFF) {
        const int marker = data[at + 1];
        const std::size_t length = std::size_t(data[at + 2] << 8 | data[at + 3]);
        if (length < 2 || at + 2 + length > size) break;
        segments.push_back({marker, at, {data + at + 4, data + at + 2 + length}});
        if (marker == 0xDA) break;
        at += 2 + length;
    }
    return segments;
}

inline ::testing::AssertionResult DecodesTo(const unsigned char* data, std::size_t size, int width, int height,
                                            vcl::DecodedImage& image) {
    std::string error;
    if (!vcl::DecodeJpeg(data, size, image, error)) return ::testing::AssertionFailure() << error;
    if (image.width != width || image.height != height ||
        image.rgb.size() != std::size_t(width) * std::size_t(height) * 3)
        return ::testing::AssertionFailure() << image.width << "x" << image.height << " with " << image.rgb.size()
                                             << " bytes";
    return ::testing::AssertionSuccess();
}
