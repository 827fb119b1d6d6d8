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


double CatmullRom(double x) {
    x = std::fabs(x);
    if (x < 1) return 1.5 * x * x * x - 2.5 * x * x + 1;
    if (x < 2) return -0.5 * x * x * x + 2.5 * x * x - 4 * x + 2;
    return 0;
}

using Taps = PictureResizer::Taps;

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
        if (count == 4) {
            // The four taps of an enlargement, spelt out.
            const __m128i wa = _mm_set1_epi16(weights[0]), wb = _mm_set1_epi16(weights[1]),
                          wc = _mm_set1_epi16(weights[2]), wd = _mm_set1_epi16(weights[3]);
            const std::uint8_t *a = rows[0], *b = rows[1], *c = rows[2], *d = rows[3];
            for (; i + 16 <= length; i += 16) {
                __m128i low = _mm_setzero_si128(), high = _mm_setzero_si128();
                Accumulate(a + i, wa, low, high);
                Accumulate(b + i, wb, low, high);
                Accumulate(c + i, wc, low, high);
                Accumulate(d + i, wd, low, high);
                Store(out + i, low, high);
            }
        }
        __m128i w[16];
        const int vectorTaps = std::min(count, 16);
        for (int t = 0; t < vectorTaps; ++t) w[t] = _mm_set1_epi16(weights[t]);
        if (count <= 16 && count != 4) {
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

// One row across: each output pixel the weighted sum of its run of `count`
// source pixels, from a copy of the source row with its edge pixels repeated
// beyond it, so that every run reads straight from it.
template <int N>
void SumAcross(const std::uint8_t* padded, const int* starts, const std::int16_t* weights, int count, int width,
               std::uint8_t* __restrict out) {
    int x = 0;
#if defined(__SSE2__)
    if (N == 4 && count == 4) {
        // Four pixels of four bytes in one load; each pixel's bytes times its
        // weight, the two halves' sums added.
        const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(1 << (kSumBits - 1));
        for (; x < width; ++x, weights += 4, out += 4) {
            const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(padded + std::size_t(starts[x]) * 4));
            const __m128i w = _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(weights)),
                                                 _mm_loadl_epi64(reinterpret_cast<const __m128i*>(weights)));
            const __m128i first = _mm_unpacklo_epi32(w, w), second = _mm_unpackhi_epi32(w, w);
            __m128i sum = _mm_add_epi16(_mm_mulhi_epi16(_mm_slli_epi16(_mm_unpacklo_epi8(pixels, zero), 7), first),
                                        _mm_mulhi_epi16(_mm_slli_epi16(_mm_unpackhi_epi8(pixels, zero), 7), second));
            sum = _mm_add_epi16(sum, _mm_srli_si128(sum, 8));
            sum = _mm_srai_epi16(_mm_add_epi16(sum, half), kSumBits);
            const int bytes = _mm_cvtsi128_si32(_mm_packus_epi16(sum, sum));
            std::memcpy(out, &bytes, 4);
        }
        return;
    }
#endif
    for (; x < width; ++x, weights += count, out += N) {
        const std::uint8_t* p = padded + std::size_t(starts[x]) * N;
        for (int c = 0; c < N; ++c) {
            int sum = 0;
            for (int t = 0; t < count; ++t) sum = std::int16_t(sum + Product(p[t * N + c], weights[t]));
            out[c] = ToByte(sum);
        }
    }
}

// Output rows made down at a time, then handed on.
constexpr int kRowsHandedOn = 16;

}  // namespace

PictureResizer::PictureResizer(const PictureView& source, int width, int height, int keepWidth, int keepHeight)
    : source_(source), keepWidth_(std::clamp(keepWidth, 0, width)), keepHeight_(std::clamp(keepHeight, 0, height)) {
    if (source_.bytesPerPixel != 4) source_.bytesPerPixel = 3;
    if (keepWidth_ == 0 || keepHeight_ == 0 || source_.width <= 0 || source_.height <= 0 || !source_.pixels) {
        keepWidth_ = keepHeight_ = 0;
        return;
    }
    across_ = TapsFor(source_.width, width, keepWidth_);
    down_ = TapsFor(source_.height, height, keepHeight_);
}

PictureResizer::~PictureResizer() = default;

void PictureResizer::Make(const plat::Rect& area, const Rows& take) {
    const plat::Rect kept = plat::Intersect(area, {0, 0, keepWidth_, keepHeight_});
    if (kept.Empty()) return;
    if (source_.bytesPerPixel == 4)
        MakeIn<4>(kept, take);
    else
        MakeIn<3>(kept, take);
}

// Across first, a row of the source at a time as the rows made down need
// them, into a ring of rows; then down, a weighted sum of ring rows per
// output row, whole rows at a time.
template <int N>
void PictureResizer::MakeIn(const plat::Rect& area, const Rows& take) {
    const int width = area.Width();
    auto within = [](int index, int size) { return std::clamp(index, 0, size - 1); };
    // The source columns the area's runs reach, beyond the edges too.
    const int reachFrom = across_.firsts[std::size_t(area.left)];
    const int reachTo = across_.firsts[std::size_t(area.right - 1)] + across_.count;
    const int firstRow = within(down_.firsts[std::size_t(area.top)], source_.height);
    const std::size_t rowBytes = std::size_t(width) * N;
    const int ring = down_.count + kRowsHandedOn;
    padded_.resize(std::size_t(reachTo - reachFrom) * N);
    wide_.resize(std::size_t(ring) * rowBytes);
    strip_.resize(std::size_t(kRowsHandedOn) * rowBytes);
    starts_.resize(std::size_t(width));
    for (int x = 0; x < width; ++x) starts_[std::size_t(x)] = across_.firsts[std::size_t(area.left + x)] - reachFrom;
    std::vector<const std::uint8_t*> taps(std::size_t(down_.count));
    RowSums sums;

    int made = firstRow;  // the next source row to resize across
    auto resizeAcross = [&](int upTo) {
        for (; made <= upTo; ++made) {
            const std::uint8_t* row = source_.pixels + std::size_t(made) * source_.stride;
            const int from = std::max(reachFrom, 0), to = std::min(reachTo, source_.width);
            std::memcpy(&padded_[std::size_t(from - reachFrom) * N], row + std::size_t(from) * N,
                        std::size_t(to - from) * N);
            for (int c = reachFrom; c < from; ++c) std::memcpy(&padded_[std::size_t(c - reachFrom) * N], row, N);
            for (int c = to; c < reachTo; ++c)
                std::memcpy(&padded_[std::size_t(c - reachFrom) * N], row + std::size_t(source_.width - 1) * N, N);
            SumAcross<N>(padded_.data(), starts_.data(), &across_.weights[std::size_t(area.left) * std::size_t(across_.count)],
                         across_.count, width, &wide_[std::size_t(made % ring) * rowBytes]);
        }
    };

    int handedOn = area.top;
    for (int y = area.top; y < area.bottom; ++y) {
        const int first = down_.firsts[std::size_t(y)];
        resizeAcross(within(first + down_.count - 1, source_.height));
        for (int t = 0; t < down_.count; ++t)
            taps[std::size_t(t)] = &wide_[std::size_t(within(first + t, source_.height) % ring) * rowBytes];
        sums.Sum(taps.data(), &down_.weights[std::size_t(y) * std::size_t(down_.count)], down_.count, rowBytes,
                 &strip_[std::size_t(y - handedOn) * rowBytes]);
        if (y + 1 - handedOn == kRowsHandedOn || y + 1 == area.bottom) {
            take(handedOn, y + 1 - handedOn, strip_.data(), rowBytes);
            handedOn = y + 1;
        }
    }
}

void ResamplePicture(const PictureView& source, int width, int height, int keepWidth, int keepHeight,
                     PixelBuffer& out) {
    const int bytes = source.bytesPerPixel == 4 ? 4 : 3;
    keepWidth = std::clamp(keepWidth, 0, width);
    keepHeight = std::clamp(keepHeight, 0, height);
    out.resize(std::size_t(keepWidth) * std::size_t(keepHeight) * std::size_t(bytes));
    PictureResizer resizer(source, width, height, keepWidth, keepHeight);
    // Nothing to resize from: the kept part is black.
    if (resizer.Width() == 0) std::fill(out.begin(), out.end(), 0);
    const std::size_t rowBytes = std::size_t(keepWidth) * std::size_t(bytes);
    resizer.Make({0, 0, keepWidth, keepHeight}, [&](int top, int rows, const std::uint8_t* pixels, std::size_t stride) {
        for (int r = 0; r < rows; ++r)
            std::memcpy(&out[std::size_t(top + r) * rowBytes], pixels + std::size_t(r) * stride, rowBytes);
    });
}

}  // namespace vcl
