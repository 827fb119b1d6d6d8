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

// For each output pixel of an axis, the run of source pixels it is made of
// (from `firsts`, `count` of them; those beyond the picture's edge stand for
// the edge pixel) and their weights in fixed point, summing to exactly one so
// that flat areas stay flat.
struct Taps {
    int count = 0;
    int reach = 0;             // how far a run goes beyond the picture, either side
    std::vector<int> firsts;   // per output pixel
    std::vector<int> weights;  // per output pixel: `count` weights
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
        int* weights = &taps.weights[std::size_t(o) * std::size_t(taps.count)];
        int given = 0, largest = 0;
        for (int t = 0; t < taps.count; ++t) {
            weights[t] = int(std::lround(raw[std::size_t(t)] / sum * kWeightOne));
            given += weights[t];
            if (std::abs(weights[t]) > std::abs(weights[largest])) largest = t;
        }
        weights[largest] += kWeightOne - given;
        taps.firsts[std::size_t(o)] = first;
        taps.reach = std::max({taps.reach, -first, first + taps.count - sourceSize});
    }
    return taps;
}

std::uint8_t Clamped(int sum) {
    const int value = sum >> kWeightBits;  // sums start at one half, for rounding
    return std::uint8_t(value < 0 ? 0 : value > 255 ? 255 : value);
}

// One output row from the rows of the horizontally resized picture: the
// four taps of an enlargement spelt out, so that the compiler works on many
// pixels at once; any other count in a loop.
void SumRows(const std::vector<const std::uint8_t*>& rows, const int* weights, std::size_t length,
             std::uint8_t* __restrict out) {
    if (rows.size() == 4) {
        const std::uint8_t *a = rows[0], *b = rows[1], *c = rows[2], *d = rows[3];
        const int wa = weights[0], wb = weights[1], wc = weights[2], wd = weights[3];
        for (std::size_t i = 0; i < length; ++i)
            out[i] = Clamped(kWeightOne / 2 + a[i] * wa + b[i] * wb + c[i] * wc + d[i] * wd);
        return;
    }
    for (std::size_t i = 0; i < length; ++i) {
        int sum = kWeightOne / 2;
        for (std::size_t t = 0; t < rows.size(); ++t) sum += rows[t][i] * weights[t];
        out[i] = Clamped(sum);
    }
}

// One row across: each output pixel from its run of padded source pixels,
// the four taps of an enlargement spelt out.
void SumAcross(const Taps& across, const std::uint8_t* padded, int keepWidth, std::uint8_t* __restrict out) {
    const int* weights = across.weights.data();
    for (int x = 0; x < keepWidth; ++x, weights += across.count, out += 3) {
        const std::uint8_t* p = padded + std::size_t(across.firsts[std::size_t(x)] + across.reach) * 3;
        int r = kWeightOne / 2, g = kWeightOne / 2, b = kWeightOne / 2;
        if (across.count == 4) {
            const int w0 = weights[0], w1 = weights[1], w2 = weights[2], w3 = weights[3];
            r += p[0] * w0 + p[3] * w1 + p[6] * w2 + p[9] * w3;
            g += p[1] * w0 + p[4] * w1 + p[7] * w2 + p[10] * w3;
            b += p[2] * w0 + p[5] * w1 + p[8] * w2 + p[11] * w3;
        } else {
            for (int t = 0; t < across.count; ++t, p += 3) {
                r += p[0] * weights[t];
                g += p[1] * weights[t];
                b += p[2] * weights[t];
            }
        }
        out[0] = Clamped(r);
        out[1] = Clamped(g);
        out[2] = Clamped(b);
    }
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

    // Across first, only for the source rows the kept rows need. Each row is
    // copied with its edge pixels repeated on either side, so that every run
    // of taps reads straight from it.
    const int rows = std::min(source.height, down.firsts.back() + down.count);
    std::vector<std::uint8_t> wide(std::size_t(rows) * stride);
    std::vector<std::uint8_t> padded(std::size_t(source.width + 2 * across.reach) * 3);
    for (int y = 0; y < rows; ++y) {
        const std::uint8_t* in = source.rgb + std::size_t(y) * std::size_t(source.width) * 3;
        for (int x = -across.reach; x < source.width + across.reach; ++x)
            std::copy_n(in + std::clamp(x, 0, source.width - 1) * 3, 3, &padded[std::size_t(x + across.reach) * 3]);
        SumAcross(across, padded.data(), keepWidth, &wide[std::size_t(y) * stride]);
    }

    // Then down, a whole row at a time.
    std::vector<const std::uint8_t*> taps(std::size_t(down.count));
    for (int y = 0; y < keepHeight; ++y) {
        for (int t = 0; t < down.count; ++t)
            taps[std::size_t(t)] = &wide[std::size_t(std::clamp(down.firsts[std::size_t(y)] + t, 0, rows - 1)) * stride];
        const int* weights = &down.weights[std::size_t(y) * std::size_t(down.count)];
        std::uint8_t* row = &out[std::size_t(y) * stride];
        SumRows(taps, weights, stride, row);
    }
}

}  // namespace vcl
