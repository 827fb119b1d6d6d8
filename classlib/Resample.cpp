#include "Resample.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vcl {

namespace {

// Weights in fixed point, one being 1 << 14, held in 16 bits. A byte times a
// weight is taken as the high half of (byte << 7) * weight: the byte's value
// in units of 1/32, so that the sums of a row fit 16 bits too and the
// compiler works on eight bytes' sums at once (pmulhw, paddw).
constexpr int kWeightBits = 14;
constexpr int kWeightOne = 1 << kWeightBits;
constexpr int kSumBits = 7 + kWeightBits - 16;

// Source rows resized across at a time: their turned copies stay in the cache.
constexpr int kStrip = 32;

double CatmullRom(double x) {
    x = std::fabs(x);
    if (x < 1) return 1.5 * x * x * x - 2.5 * x * x + 1;
    if (x < 2) return -0.5 * x * x * x + 2.5 * x * x - 4 * x + 2;
    return 0;
}

// For each kept output pixel of an axis, the run of `count` source pixels it
// is made of, from `firsts` (those beyond the picture's edge stand for the
// edge pixel), and their weights, summing to exactly one so that flat areas
// stay flat.
struct Taps {
    int count = 0;
    int first = 0, last = 0;  // the source pixels any kept output pixel reads
    std::vector<int> firsts;
    std::vector<std::int16_t> weights;  // `count` per output pixel
};

Taps TapsFor(int sourceSize, int size, int keep) {
    const double scale = double(size) / sourceSize;
    const double stretch = scale < 1 ? 1 / scale : 1;  // the filter widens when shrinking
    const double radius = 2 * stretch;
    Taps taps;
    taps.count = int(std::ceil(2 * radius));
    taps.firsts.resize(std::size_t(keep));
    taps.weights.resize(std::size_t(keep) * std::size_t(taps.count));
    std::vector<double> raw(std::size_t(taps.count));
    for (int o = 0; o < keep; ++o) {
        const double centre = (o + 0.5) / scale - 0.5;
        const int first = int(std::floor(centre - radius)) + 1;
        double sum = 0;
        for (int t = 0; t < taps.count; ++t) sum += raw[std::size_t(t)] = CatmullRom((first + t - centre) / stretch);
        std::int16_t* weights = &taps.weights[std::size_t(o) * std::size_t(taps.count)];
        int given = 0, largest = 0;
        for (int t = 0; t < taps.count; ++t) {
            weights[t] = std::int16_t(std::lround(raw[std::size_t(t)] / sum * kWeightOne));
            given += weights[t];
            if (std::abs(weights[t]) > std::abs(weights[largest])) largest = t;
        }
        weights[largest] = std::int16_t(weights[largest] + kWeightOne - given);
        taps.firsts[std::size_t(o)] = first;
    }
    taps.first = std::clamp(taps.firsts.front(), 0, sourceSize - 1);
    taps.last = std::clamp(taps.firsts.back() + taps.count - 1, 0, sourceSize - 1);
    return taps;
}

inline std::int16_t Product(std::uint8_t value, std::int16_t weight) {
    return std::int16_t((int(std::int16_t(value << 7)) * weight) >> 16);
}

inline std::uint8_t ToByte(int sum) {
    const int value = (sum + (1 << (kSumBits - 1))) >> kSumBits;
    return std::uint8_t(value < 0 ? 0 : value > 255 ? 255 : value);
}

#if defined(__SSE2__)
// Sixteen bytes of a row as two halves of eight 16-bit values, each byte
// shifted up by 7 for Product's high half.
inline void Widen(const std::uint8_t* p, __m128i& low, __m128i& high) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i zero = _mm_setzero_si128();
    low = _mm_slli_epi16(_mm_unpacklo_epi8(bytes, zero), 7);
    high = _mm_slli_epi16(_mm_unpackhi_epi8(bytes, zero), 7);
}

inline void Accumulate(const std::uint8_t* p, __m128i weight, __m128i& low, __m128i& high) {
    __m128i l, h;
    Widen(p, l, h);
    low = _mm_add_epi16(low, _mm_mulhi_epi16(l, weight));
    high = _mm_add_epi16(high, _mm_mulhi_epi16(h, weight));
}

// Rounds the two halves' sums to bytes; packing clamps them.
inline void Store(std::uint8_t* p, __m128i low, __m128i high) {
    const __m128i half = _mm_set1_epi16(1 << (kSumBits - 1));
    low = _mm_srai_epi16(_mm_add_epi16(low, half), kSumBits);
    high = _mm_srai_epi16(_mm_add_epi16(high, half), kSumBits);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(low, high));
}
#endif

// Weighted sums of whole rows of bytes: out[i] = the sum of rows[t][i] times
// weights[t], rounded and clamped; sixteen bytes at a time where the
// processor has SSE2 (every x86-64 one), else one by one.
class RowSums {
public:
    void Sum(const std::uint8_t* const* rows, const std::int16_t* weights, int count, std::size_t length,
             std::uint8_t* __restrict out) {
        std::size_t i = 0;
#if defined(__SSE2__)
        __m128i w[16];
        const int vectorTaps = std::min(count, 16);
        for (int t = 0; t < vectorTaps; ++t) w[t] = _mm_set1_epi16(weights[t]);
        if (count <= 16) {
            for (; i + 16 <= length; i += 16) {
                __m128i low = _mm_setzero_si128(), high = _mm_setzero_si128();
                for (int t = 0; t < count; ++t) Accumulate(rows[t] + i, w[t], low, high);
                Store(out + i, low, high);
            }
        }
#endif
        for (; i < length; ++i) {
            int sum = 0;
            for (int t = 0; t < count; ++t) sum = std::int16_t(sum + Product(rows[t][i], weights[t]));
            out[i] = ToByte(sum);
        }
    }
};

template <int N>
struct Pixel {
    std::uint8_t bytes[N];
};

// out's row c, pixel r is in's row r, pixel c: `rows` rows of `columns`
// pixels turned into `columns` rows of `rows` pixels.
template <int N>
void Turn(const std::uint8_t* in, std::size_t inStride, int rows, int columns, std::uint8_t* out,
          std::size_t outStride) {
    constexpr int kBlock = 16;
    for (int r0 = 0; r0 < rows; r0 += kBlock) {
        const int r1 = std::min(rows, r0 + kBlock);
        for (int c = 0; c < columns; ++c) {
            auto* to = reinterpret_cast<Pixel<N>*>(out + std::size_t(c) * outStride);
            const std::uint8_t* from = in + std::size_t(c) * N;
            for (int r = r0; r < r1; ++r) std::memcpy(&to[r], from + std::size_t(r) * inStride, N);
        }
    }
}

template <int N>
void Resample(const PictureView& source, int keepWidth, int keepHeight, const Taps& across, const Taps& down,
              std::uint8_t* out) {
    const int columns = across.last - across.first + 1;
    const std::size_t rowBytes = std::size_t(keepWidth) * N;
    const int ring = kStrip + down.count;
    // A strip of source rows turned (a row per source column), the strip
    // resized across (still turned), and the rows resized across, in a
    // ring that holds as many as the rows being made down need.
    std::vector<std::uint8_t> turned(std::size_t(columns) * kStrip * N);
    std::vector<std::uint8_t> resized(std::size_t(keepWidth) * kStrip * N);
    std::vector<std::uint8_t> wide(std::size_t(ring) * rowBytes);
    std::vector<const std::uint8_t*> taps(std::size_t(std::max(across.count, down.count)));
    RowSums sums;

    int made = down.first;  // the next source row to resize across
    auto resizeAcross = [&](int upTo) {
        while (made <= upTo) {
            const int rows = std::min(kStrip, down.last + 1 - made);
            const std::size_t stripBytes = std::size_t(rows) * N;
            Turn<N>(source.pixels + std::size_t(made) * source.stride + std::size_t(across.first) * N, source.stride,
                    rows, columns, turned.data(), stripBytes);
            for (int x = 0; x < keepWidth; ++x) {
                for (int t = 0; t < across.count; ++t) {
                    const int column = std::clamp(across.firsts[std::size_t(x)] + t, 0, source.width - 1);
                    taps[std::size_t(t)] = &turned[std::size_t(column - across.first) * stripBytes];
                }
                sums.Sum(taps.data(), &across.weights[std::size_t(x) * std::size_t(across.count)], across.count,
                         stripBytes, &resized[std::size_t(x) * stripBytes]);
            }
            for (int r = 0; r < rows; ++r) {
                auto* to = reinterpret_cast<Pixel<N>*>(&wide[std::size_t((made + r) % ring) * rowBytes]);
                const std::uint8_t* from = &resized[std::size_t(r) * N];
                for (int x = 0; x < keepWidth; ++x) std::memcpy(&to[x], from + std::size_t(x) * stripBytes, N);
            }
            made += rows;
        }
    };

    for (int y = 0; y < keepHeight; ++y) {
        const int first = down.firsts[std::size_t(y)];
        resizeAcross(std::clamp(first + down.count - 1, down.first, down.last));
        for (int t = 0; t < down.count; ++t)
            taps[std::size_t(t)] = &wide[std::size_t(std::clamp(first + t, 0, source.height - 1) % ring) * rowBytes];
        sums.Sum(taps.data(), &down.weights[std::size_t(y) * std::size_t(down.count)], down.count, rowBytes,
                 out + std::size_t(y) * rowBytes);
    }
}

}  // namespace

void ResamplePicture(const PictureView& source, int width, int height, int keepWidth, int keepHeight,
                     PixelBuffer& out) {
    const int bytes = source.bytesPerPixel == 4 ? 4 : 3;
    keepWidth = std::clamp(keepWidth, 0, width);
    keepHeight = std::clamp(keepHeight, 0, height);
    out.resize(std::size_t(keepWidth) * std::size_t(keepHeight) * std::size_t(bytes));
    if (keepWidth == 0 || keepHeight == 0) return;
    if (source.width <= 0 || source.height <= 0 || !source.pixels) {
        std::fill(out.begin(), out.end(), 0);
        return;
    }
    const Taps across = TapsFor(source.width, width, keepWidth);
    const Taps down = TapsFor(source.height, height, keepHeight);
    if (bytes == 4)
        Resample<4>(source, keepWidth, keepHeight, across, down, out.data());
    else
        Resample<3>(source, keepWidth, keepHeight, across, down, out.data());
}

}  // namespace vcl
