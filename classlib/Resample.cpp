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

// For each output pixel of an axis, the source pixels it is made of (taps
// beyond the picture's edge take the edge pixel) and their weights in fixed
// point, summing to exactly one so that flat areas stay flat.
struct Taps {
    int count = 0;                // taps per output pixel
    std::vector<int> sources;     // per output pixel: `count` source indices
    std::vector<int> weights;     // per output pixel: `count` weights
};

Taps TapsFor(int sourceSize, int size, int keep) {
    const double scale = double(size) / sourceSize;
    const double stretch = scale < 1 ? 1 / scale : 1;  // the filter widens when shrinking
    const double radius = 2 * stretch;
    Taps taps;
    taps.count = int(std::ceil(2 * radius));
    taps.sources.resize(std::size_t(keep) * std::size_t(taps.count));
    taps.weights.resize(taps.sources.size());
    std::vector<double> raw(std::size_t(taps.count));
    for (int o = 0; o < keep; ++o) {
        const double centre = (o + 0.5) / scale - 0.5;
        const int first = int(std::floor(centre - radius)) + 1;
        double sum = 0;
        for (int t = 0; t < taps.count; ++t) sum += raw[std::size_t(t)] = CatmullRom((first + t - centre) / stretch);
        int* sources = &taps.sources[std::size_t(o) * std::size_t(taps.count)];
        int* weights = &taps.weights[std::size_t(o) * std::size_t(taps.count)];
        int given = 0, largest = 0;
        for (int t = 0; t < taps.count; ++t) {
            sources[t] = std::clamp(first + t, 0, sourceSize - 1);
            weights[t] = int(std::lround(raw[std::size_t(t)] / sum * kWeightOne));
            given += weights[t];
            if (std::abs(weights[t]) > std::abs(weights[largest])) largest = t;
        }
        weights[largest] += kWeightOne - given;
    }
    return taps;
}

std::uint8_t Clamped(int sum) {
    const int value = (sum + kWeightOne / 2) >> kWeightBits;
    return std::uint8_t(value < 0 ? 0 : value > 255 ? 255 : value);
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
    const std::size_t stride = std::size_t(keepWidth) * 3;

    // Across first, only for the source rows the kept rows need.
    const int rows = *std::max_element(down.sources.begin(), down.sources.end()) + 1;
    std::vector<std::uint8_t> wide(std::size_t(rows) * stride);
    for (int y = 0; y < rows; ++y) {
        const std::uint8_t* in = source.rgb + std::size_t(y) * std::size_t(source.width) * 3;
        std::uint8_t* row = &wide[std::size_t(y) * stride];
        const int* sources = across.sources.data();
        const int* weights = across.weights.data();
        for (int x = 0; x < keepWidth; ++x, sources += across.count, weights += across.count) {
            int r = 0, g = 0, b = 0;
            for (int t = 0; t < across.count; ++t) {
                const std::uint8_t* p = in + sources[t] * 3;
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
    std::vector<int> sums(stride);
    for (int y = 0; y < keepHeight; ++y) {
        const int* sources = &down.sources[std::size_t(y) * std::size_t(down.count)];
        const int* weights = &down.weights[std::size_t(y) * std::size_t(down.count)];
        std::fill(sums.begin(), sums.end(), kWeightOne / 2);
        int* sum = sums.data();
        for (int t = 0; t < down.count; ++t) {
            const std::uint8_t* in = &wide[std::size_t(sources[t]) * stride];
            const int weight = weights[t];
            if (weight == 0) continue;
            for (std::size_t i = 0; i < stride; ++i) sum[i] += in[i] * weight;
        }
        std::uint8_t* row = &out[std::size_t(y) * stride];
        for (std::size_t i = 0; i < stride; ++i) {
            const int value = sum[i] >> kWeightBits;
            row[i] = std::uint8_t(value < 0 ? 0 : value > 255 ? 255 : value);
        }
    }
}

}  // namespace vcl
