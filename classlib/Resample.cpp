#include "Resample.h"

#include <algorithm>
#include <cmath>

namespace vcl {

namespace {

constexpr int kWeightBits = 14;
constexpr int kWeightOne = 1 << kWeightBits;

double CatmullRom(double x) {
    x = std::fabs(x);
    if (x < 1) return 1.5 * x * x * x - 2.5 * x * x + 1;
    if (x < 2) return -0.5 * x * x * x + 2.5 * x * x - 4 * x + 2;
    return 0;
}

// The source pixels one output pixel of an axis is made of, with their
// weights in fixed point summing to one.
struct Taps {
    int first = 0;      // the first source index
    int count = 0;      // taps per output pixel
    std::vector<int> starts;   // per output pixel: its first source index
    std::vector<int> weights;  // per output pixel: `count` weights
};

Taps TapsFor(int sourceSize, int size, int keep) {
    const double scale = double(size) / sourceSize;
    const double stretch = scale < 1 ? 1 / scale : 1;  // the filter widens when shrinking
    const double radius = 2 * stretch;
    Taps taps;
    taps.count = int(std::ceil(radius)) * 2 + 1;
    taps.starts.resize(std::size_t(keep));
    taps.weights.assign(std::size_t(keep) * std::size_t(taps.count), 0);
    std::vector<double> raw(std::size_t(taps.count));
    for (int o = 0; o < keep; ++o) {
        const double centre = (o + 0.5) / scale - 0.5;
        const int start = int(std::floor(centre - radius)) + 1;
        double sum = 0;
        for (int t = 0; t < taps.count; ++t) sum += raw[std::size_t(t)] = CatmullRom((start + t - centre) / stretch);
        // Taps that fall off the picture take its edge pixel's place.
        taps.starts[std::size_t(o)] = start;
        int* weights = &taps.weights[std::size_t(o) * std::size_t(taps.count)];
        int given = 0, largest = 0;
        for (int t = 0; t < taps.count; ++t) {
            weights[t] = int(std::lround(raw[std::size_t(t)] / sum * kWeightOne));
            given += weights[t];
            if (std::abs(weights[t]) > std::abs(weights[largest])) largest = t;
        }
        weights[largest] += kWeightOne - given;  // exactly one, so flat areas stay flat
    }
    return taps;
}

std::uint8_t Clamped(int sum) {
    const int value = (sum + kWeightOne / 2) >> kWeightBits;
    return std::uint8_t(std::clamp(value, 0, 255));
}

}  // namespace

void ResampleRgb(const RgbPicture& source, int width, int height, int keepWidth, int keepHeight,
                 std::vector<std::uint8_t>& out) {
    keepWidth = std::clamp(keepWidth, 0, width);
    keepHeight = std::clamp(keepHeight, 0, height);
    out.assign(std::size_t(keepWidth) * std::size_t(keepHeight) * 3, 0);
    if (keepWidth == 0 || keepHeight == 0 || source.width <= 0 || source.height <= 0) return;
    const Taps across = TapsFor(source.width, width, keepWidth);
    const Taps down = TapsFor(source.height, height, keepHeight);

    // Across first, for the source rows the kept rows need.
    const int lastRow = std::min(source.height - 1, down.starts.back() + down.count - 1);
    const int rows = lastRow + 1;
    std::vector<std::uint8_t> wide(std::size_t(rows) * std::size_t(keepWidth) * 3);
    auto sourceIndex = [](int i, int size) { return std::clamp(i, 0, size - 1); };
    for (int y = 0; y < rows; ++y) {
        const std::uint8_t* in = source.rgb + std::size_t(y) * std::size_t(source.width) * 3;
        std::uint8_t* row = &wide[std::size_t(y) * std::size_t(keepWidth) * 3];
        for (int x = 0; x < keepWidth; ++x) {
            const int* weights = &across.weights[std::size_t(x) * std::size_t(across.count)];
            const int start = across.starts[std::size_t(x)];
            int r = 0, g = 0, b = 0;
            for (int t = 0; t < across.count; ++t) {
                const std::uint8_t* p = in + std::size_t(sourceIndex(start + t, source.width)) * 3;
                r += p[0] * weights[t];
                g += p[1] * weights[t];
                b += p[2] * weights[t];
            }
            row[x * 3] = Clamped(r);
            row[x * 3 + 1] = Clamped(g);
            row[x * 3 + 2] = Clamped(b);
        }
    }

    // Then down, a whole row at a time.
    const std::size_t stride = std::size_t(keepWidth) * 3;
    std::vector<int> sums(stride);
    for (int y = 0; y < keepHeight; ++y) {
        std::fill(sums.begin(), sums.end(), 0);
        const int* weights = &down.weights[std::size_t(y) * std::size_t(down.count)];
        const int start = down.starts[std::size_t(y)];
        for (int t = 0; t < down.count; ++t) {
            if (weights[t] == 0) continue;
            const std::uint8_t* in = &wide[std::size_t(sourceIndex(start + t, source.height)) * stride];
            for (std::size_t i = 0; i < stride; ++i) sums[i] += in[i] * weights[t];
        }
        std::uint8_t* row = &out[std::size_t(y) * stride];
        for (std::size_t i = 0; i < stride; ++i) row[i] = Clamped(sums[i]);
    }
}

}  // namespace vcl
