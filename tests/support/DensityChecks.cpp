/*
 * Compares what a window shows on screen with what the 96-dpi layout and the original picture
 * predict at a given density. Layout lengths are first scaled to device pixels; each check then
 * grabs the region it needs once and reads pixels from that grab, adding the client origin to
 * window coordinates. The edge and caption checks give a verdict with a message, while the picture
 * comparisons return measurements and leave the limits to the caller. Their references, one
 * bilinear and one Catmull-Rom, are computed here from Splash().
 */
#include "DensityChecks.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace e2e {

// Adding 48, half of 96, rounds to nearest. Integer division truncates towards zero, so negative
// lengths are mirrored first: at 144 ppi, 5 becomes 8 and -5 becomes -8, where adding 48 to -720
// directly would give -7.
int ScaledLength(int length, int ppi) {
    return length >= 0 ? (length * ppi + 48) / 96 : -((-length * ppi + 48) / 96);
}

// Scaling both edges and subtracting keeps controls that touch at 96 dpi touching at other
// densities. With left 1 and width 1 at 144 ppi, the edges land on 2 and 3, so the width is 1,
// although a length of 1 scales to 2 by itself.
Control ScaledControl(const Control& c, int ppi) {
    const int left = ScaledLength(c.left, ppi), top = ScaledLength(c.top, ppi);
    return {c.name, left, top, ScaledLength(c.left + c.width, ppi) - left, ScaledLength(c.top + c.height, ppi) - top};
}

// The growth is not scaled, so this is applied after ScaledControl, not before.
Control Grown(const Control& c) { return {c.name, c.left - 2, c.top - 1, c.width + 4, c.height + 2}; }

testing::AssertionResult EdgesAt(const Screen& screen, const Box& client, const Control& c, const Rgb& leftTop,
                                 const Rgb& rightBottom) {
    // One pixel more on each side, because the pixels just outside the edges are looked at too.
    const Grab grab = screen.Read({client.x + c.left - 1, client.y + c.top - 1, c.width + 2, c.height + 2});
    std::ostringstream wrong;
    // The edge pixel must match exactly, and the one beyond it must not even come near the colour,
    // which catches an edge drawn too thick or too far out. Mistakes are collected, so one message
    // names them all.
    auto expect = [&](const char* edge, int x, int y, int outX, int outY, const Rgb& colour) {
        const Rgb on = grab.At(client.x + x, client.y + y), out = grab.At(client.x + outX, client.y + outY);
        if (on != colour) wrong << edge << " at " << x << "," << y << " is " << on << "; ";
        if (Near(out, colour, 3)) wrong << "outside the " << edge << " at " << outX << "," << outY << " is " << out << "; ";
    };
    // Sampling at the quarters stays away from the corners, where the two edge colours meet. A
    // width of 75 is sampled at 18, 37 and 56.
    for (int quarter = 1; quarter <= 3; ++quarter) {
        const int x = c.left + c.width * quarter / 4, y = c.top + c.height * quarter / 4;
        expect("left", c.left, y, c.left - 1, y, leftTop);
        expect("top", x, c.top, x, c.top - 1, leftTop);
        expect("right", c.left + c.width - 1, y, c.left + c.width, y, rightBottom);
        expect("bottom", x, c.top + c.height - 1, x, c.top + c.height, rightBottom);
    }
    if (wrong.str().empty()) return testing::AssertionSuccess();
    return testing::AssertionFailure() << c.name << " " << c.width << "x" << c.height << "+" << c.left << "+" << c.top
                                       << ": " << wrong.str();
}

testing::AssertionResult CaptionFits(const Screen& screen, const Box& client, const Control& c, const Rgb& text,
                                     const Rgb& face, int ppi) {
    const Grab grab = screen.Read({client.x + c.left, client.y + c.top, c.width, c.height});
    const Rgb backgrounds[] = {face, kButtonFace};
    auto distance = [](const Rgb& a, const Rgb& b) {
        return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
    };
    // Empty bounds: the first ink pixel replaces all four, and right stays at -1 if there is none.
    int left = c.width, right = -1, top = c.height, bottom = -1;
    // Inside the edges and the outline, which are as light or dark as text.
    for (int y = 3; y < c.height - 3; ++y) {
        for (int x = 3; x < c.width - 3; ++x) {
            // Skips the focus frame's lines. In a control 75 wide, x runs from 3 to 71 and columns
            // 4 and 70 are left out.
            if (x == 4 || y == 4 || x == c.width - 5 || y == c.height - 5) continue;
            const Rgb p = grab.At(client.x + c.left + x, client.y + c.top + y);
            bool ink = true;
            // Ink has to be strictly nearer to the text colour than to both backgrounds, so of the
            // blended pixels at a glyph's rim just those closer to the text count.
            for (const Rgb& background : backgrounds) ink = ink && distance(p, text) < distance(p, background);
            if (!ink) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    std::ostringstream seen;
    seen << c.name << " " << c.width << "x" << c.height << ": ink " << left << ".." << right << " x " << top << ".."
         << bottom;
    if (right < 0) return testing::AssertionFailure() << seen.str() << ": no caption";
    // These are the outermost rows and columns scanned, so ink found there may run on into the
    // edge.
    if (left <= 3 || top <= 3 || right >= c.width - 4 || bottom >= c.height - 4)
        return testing::AssertionFailure() << seen.str() << ": touches the edges";
    // Compares the free space left and right, with 3 pixels of slack. Ink from 20 to 52 in a width
    // of 75 leaves 20 and 22, which passes. Vertical centring is not checked.
    if (std::abs(left - (c.width - 1 - right)) > 3) return testing::AssertionFailure() << seen.str() << ": not centred";
    if (bottom - top + 1 < ScaledLength(8, ppi))
        return testing::AssertionFailure() << seen.str() << ": too small for the density";
    return testing::AssertionSuccess();
}

Rgb BilinearSplash(double scale, int x, int y) {
    // Maps the middle of a screen pixel back into the picture. At scale 1.5, x = 0 gives about
    // -0.17, so floor is needed: it yields x0 = -1 and a weight of 0.83, where a cast would yield
    // 0 and a negative weight. The clamp below then turns -1 into the edge pixel.
    const double fx = (x + 0.5) / scale - 0.5, fy = (y + 0.5) / scale - 0.5;
    const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
    const double ax = fx - x0, ay = fy - y0;
    auto at = [](int sx, int sy) {
        return SplashAt(std::clamp(sx, 0, Splash().width - 1), std::clamp(sy, 0, Splash().height - 1));
    };
    const Rgb a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
    // Blends across in the upper and lower rows, then between the two, rounding once at the end.
    auto mix = [&](int Rgb::*channel) {
        return int(std::lround((a.*channel * (1 - ax) + b.*channel * ax) * (1 - ay) +
                               (c.*channel * (1 - ax) + d.*channel * ax) * ay));
    };
    return {mix(&Rgb::r), mix(&Rgb::g), mix(&Rgb::b)};
}

PictureComparison ComparePicture(const Screen& screen, const Box& client, int ppi) {
    const int width = ScaledLength(kWindowWidth, ppi), height = ScaledLength(kWindowHeight, ppi);
    // Everything but the buttons, with room for a grown one.
    const Control b1 = ScaledControl(kB1, ppi), b3 = ScaledControl(kB3, ppi), close = ScaledControl(kClose, ppi);
    // One pixel more on every side than Grown adds. The box spans from the first button to the
    // third and takes its height from the first, so it relies on them standing in one row.
    const Box buttons{b1.left - 3, b1.top - 2, b3.left + b3.width - b1.left + 6, b1.height + 4};
    const Box corner{close.left - 2, close.top - 2, close.width + 4, close.height + 4};
    // Column 0 has no left neighbour in the window, so the area starts at 1. For the same reason
    // the pixel just right of the buttons is left out: its neighbour would be a button pixel.
    return ComparePicture(screen, client, ppi, {1, 0, width - 1, height}, [&](int x, int y) {
        return !buttons.Contains(x, y) && !corner.Contains(x, y) && !buttons.Contains(x - 1, y);
    });
}

PictureComparison ComparePicture(const Screen& screen, const Box& client, int ppi, const Box& area,
                                 const std::function<bool(int x, int y)>& compared) {
    // The grab starts at the client's left edge, so compared pixels need x of at least 1 for their
    // left neighbour to lie inside it.
    const double scale = ppi / 96.0;
    // With the column left of the area: each pixel is also set against its left neighbour.
    const Grab shown = screen.Read({client.x, client.y, area.x + area.width, area.y + area.height});
    PictureComparison result;
    double total = 0;
    for (int y = area.y; y < area.y + area.height; ++y) {
        for (int x = area.x; x < area.x + area.width; ++x) {
            if (!compared(x, y)) continue;
            const Rgb got = shown.At(client.x + x, client.y + y), want = BilinearSplash(scale, x, y);
            const int difference =
                std::max({std::abs(got.r - want.r), std::abs(got.g - want.g), std::abs(got.b - want.b)});
            total += difference;
            result.far += difference > 24;
            ++result.compared;
            result.repeatedNeighbours += got == shown.At(client.x + x - 1, client.y + y);
            // Counts where a nearest-neighbour resize would show equal neighbours, as a yardstick
            // for the count above. At scale 1.5, columns 0 and 1 both come from source column 0,
            // and 3 and 4 both from 2. Neighbours equal in the original count too.
            result.nearestNeighbourRepeats +=
                SplashAt(int(x / scale), int(y / scale)) == SplashAt(int((x - 1) / scale), int(y / scale));
        }
    }
    result.meanDifference = result.compared ? total / double(result.compared) : 0;
    return result;
}

namespace {

// The kernel is 1 at 0 and 0 at distances 1 and 2, so at scale 1 the picture comes back unchanged.
// Between 1 and 2 it is negative, so sums can overshoot the range of a byte.
double CatmullRom(double x) {
    x = std::fabs(x);
    if (x < 1) return 1.5 * x * x * x - 2.5 * x * x + 1;
    if (x < 2) return -0.5 * x * x * x + 2.5 * x * x - 4 * x + 2;
    return 0;
}

// The 96-dpi picture enlarged by `scale` to `width` by `height`, pixel
// centres aligned, the picture's edge pixels standing for what lies beyond:
// three channels a pixel, in floating point, across then down.
std::vector<double> CatmullRomSplash(double scale, int width, int height) {
    const Picture& source = Splash();
    auto taps = [scale](int o, int* first, double* weights) {
        // Four source pixels surround each centre. At scale 1.5, output 0 has its centre near
        // -0.17, so the taps run from -2 to 1 and are clamped to 0, 0, 0, 1 when read.
        const double centre = (o + 0.5) / scale - 0.5;
        *first = int(std::floor(centre)) - 1;
        double sum = 0;
        for (int t = 0; t < 4; ++t) sum += weights[t] = CatmullRom(*first + t - centre);
        // The weights add up to 1 by the kernel's nature; dividing removes the rounding error.
        for (int t = 0; t < 4; ++t) weights[t] /= sum;
    };
    // The intermediate picture has the final width but still the source's height, and keeps values
    // outside 0 to 255 for the second pass.
    std::vector<double> across(std::size_t(source.height) * std::size_t(width) * 3);
    for (int x = 0; x < width; ++x) {
        int first = 0;
        double w[4];
        taps(x, &first, w);
        for (int y = 0; y < source.height; ++y)
            for (int c = 0; c < 3; ++c) {
                double sum = 0;
                for (int t = 0; t < 4; ++t) {
                    const int sx = std::clamp(first + t, 0, source.width - 1);
                    sum += w[t] * source.rgb[(std::size_t(y) * std::size_t(source.width) + std::size_t(sx)) * 3 + std::size_t(c)];
                }
                across[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3 + std::size_t(c)] = sum;
            }
    }
    std::vector<double> out(std::size_t(height) * std::size_t(width) * 3);
    for (int y = 0; y < height; ++y) {
        int first = 0;
        double w[4];
        taps(y, &first, w);
        // Going down, the three channels need no telling apart, so a row is treated as width * 3
        // separate values.
        for (int x = 0; x < width * 3; ++x) {
            double sum = 0;
            for (int t = 0; t < 4; ++t)
                sum += w[t] * across[std::size_t(std::clamp(first + t, 0, source.height - 1)) * std::size_t(width) * 3 + std::size_t(x)];
            out[std::size_t(y) * std::size_t(width) * 3 + std::size_t(x)] = std::clamp(sum, 0.0, 255.0);
        }
    }
    return out;
}

// The weights add up to 1, so a grey keeps its own value.
double Luma(double r, double g, double b) { return 0.299 * r + 0.587 * g + 0.114 * b; }

}  // namespace

SmoothnessComparison CompareSmoothness(const Screen& screen, const Box& client, int ppi) {
    const double scale = ppi / 96.0;
    const int width = ScaledLength(kWindowWidth, ppi), height = ScaledLength(kWindowHeight, ppi);
    const Grab shown = screen.Read({client.x, client.y, width, height});
    const std::vector<double> reference = CatmullRomSplash(scale, width, height);
    auto referenceAt = [&](int x, int y, int c) {
        return reference[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3 + std::size_t(c)];
    };
    auto shownLuma = [&](int x, int y) {
        const Rgb p = shown.At(client.x + x, client.y + y);
        return Luma(p.r, p.g, p.b);
    };
    auto referenceLuma = [&](int x, int y) { return Luma(referenceAt(x, y, 0), referenceAt(x, y, 1), referenceAt(x, y, 2)); };
    // Everything but the buttons, with room for a grown one.
    const Control b1 = ScaledControl(kB1, ppi), b3 = ScaledControl(kB3, ppi), close = ScaledControl(kClose, ppi);
    const Box buttons{b1.left - 3, b1.top - 2, b3.left + b3.width - b1.left + 6, b1.height + 4};
    const Box corner{close.left - 2, close.top - 2, close.width + 4, close.height + 4};
    auto kept = [&](int x, int y) { return !buttons.Contains(x, y) && !corner.Contains(x, y); };
    // Between neighbours a and b of an axis (b = a + 1) lies a block edge
    // where their middles fall into different 8-pixel blocks of the picture.
    auto blockEdge = [scale](int a) { return int(std::floor((a + 0.5) / scale / 8)) != int(std::floor((a + 1.5) / scale / 8)); };

    SmoothnessComparison result;
    double total = 0;
    double edgeSum = 0, innerSum = 0, referenceEdgeSum = 0, referenceInnerSum = 0;
    long edges = 0, inner = 0;
    // The parts smooth enough for a step to show: where the reference
    // itself changes by less than this between neighbours.
    constexpr double kSmooth = 3.0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (!kept(x, y)) continue;
            const Rgb p = shown.At(client.x + x, client.y + y);
            // Adds up all three channels, which is why the mean at the end divides by three times
            // the pixel count.
            total += std::fabs(p.r - referenceAt(x, y, 0)) + std::fabs(p.g - referenceAt(x, y, 1)) +
                     std::fabs(p.b - referenceAt(x, y, 2));
            ++result.compared;
            // Across, then down.
            for (int axis = 0; axis < 2; ++axis) {
                // Looking just right and down visits each pair of neighbours once.
                const int nx = x + (axis == 0), ny = y + (axis == 1);
                if (nx >= width || ny >= height || !kept(nx, ny)) continue;
                const double referenceStep = std::fabs(referenceLuma(nx, ny) - referenceLuma(x, y));
                // The reference decides which pairs count, not the screen: a step that the shown
                // picture adds in a smooth part must not rule itself out.
                if (referenceStep >= kSmooth) continue;
                const double step = std::fabs(shownLuma(nx, ny) - shownLuma(x, y));
                // At scale 1.5 a block covers 12 screen pixels. The middles of 11 and 12 fall at
                // 0.96 and 1.04 blocks, so an edge lies between them; 10 and 11 share a block.
                if (blockEdge(axis == 0 ? x : y)) {
                    edgeSum += step;
                    // The reference is summed over the same pairs, so a caller can tell steps the
                    // picture has itself from added ones.
                    referenceEdgeSum += referenceStep;
                    ++edges;
                } else {
                    innerSum += step;
                    referenceInnerSum += referenceStep;
                    ++inner;
                }
            }
        }
    result.meanDifference = result.compared ? total / (3.0 * double(result.compared)) : 0;
    result.blockEdges = edges;
    // Without any pairs of a kind the means stay 0, so blockEdges tells whether the edge figures
    // rest on anything.
    if (edges) result.blockEdgeStep = edgeSum / double(edges), result.referenceBlockEdgeStep = referenceEdgeSum / double(edges);
    if (inner) result.innerStep = innerSum / double(inner), result.referenceInnerStep = referenceInnerSum / double(inner);
    return result;
}

}  // namespace e2e
