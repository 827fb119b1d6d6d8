// The build's embedding step, on files whose bytes the test knows: the empty
// file, every byte value (NUL and 0xFF included, a whole number of lines) and
// a file that ends in the middle of a line.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

extern const unsigned char EmbedFixtureEmpty[];
extern const std::size_t EmbedFixtureEmptySize;
extern const unsigned char EmbedFixtureEveryByte[];
extern const std::size_t EmbedFixtureEveryByteSize;
extern const unsigned char EmbedFixtureShort[];
extern const std::size_t EmbedFixtureShortSize;

namespace {

std::vector<unsigned char> Bytes(const unsigned char* data, std::size_t size) {
    return {data, data + size};
}

TEST(Embed, EmptyFileHasSizeZero) {
    EXPECT_EQ(EmbedFixtureEmptySize, 0u);
}

TEST(Embed, KeepsEveryByteValueInOrder) {
    std::vector<unsigned char> expected;
    for (int i = 0; i < 256; ++i) expected.push_back(static_cast<unsigned char>(i));
    EXPECT_EQ(Bytes(EmbedFixtureEveryByte, EmbedFixtureEveryByteSize), expected);
}

TEST(Embed, KeepsAFileShorterThanOneLine) {
    const std::vector<unsigned char> expected = {0xFF, 0x00, '\n'};
    EXPECT_EQ(Bytes(EmbedFixtureShort, EmbedFixtureShortSize), expected);
}

}  // namespace
