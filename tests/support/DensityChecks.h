// What the launcher's window shows at a screen density, checked the same way
// for the Linux build and for the Windows build under Wine: the 96-dpi
// layout scaled, button edges, captions that fit, and the picture resampled
// smoothly.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "LauncherFixture.h"

namespace e2e {

// A length of the 96-dpi layout at `ppi`: times ppi / 96, rounded half away
// from zero; a control's bounds by their edges.
int ScaledLength(int length, int ppi);
Control ScaledControl(const Control& control, int ppi);
// A button as the pointer grows it, in device pixels at any density.
Control Grown(const Control& control);

// In a window whose inside is at `client` on `screen`: the control's outer
// pixels are `leftTop` along its left and top and `rightBottom` along its
// right and bottom edges, and the pixels just outside are not.
testing::AssertionResult EdgesAt(const Screen& screen, const Box& client, const Control& control,
                                 const Rgb& leftTop, const Rgb& rightBottom);

// The caption's ink (pixels nearer the text colour than to the face colour
// and to the button-face band round it) lies inside the edges, clear of
// them, centred, and as tall as an 8-point font at `ppi` makes it. The dotted
// focus frame, four pixels in, is not ink.
testing::AssertionResult CaptionFits(const Screen& screen, const Box& client, const Control& control,
                                     const Rgb& text, const Rgb& face, int ppi);

// Pixel (x, y) of the textbook bilinear resize of the original picture by
// `scale`, pixel centres aligned.
Rgb BilinearSplash(double scale, int x, int y);

// The window's picture, away from the buttons, against the textbook bilinear
// resize of the original to `ppi`.
struct PictureComparison {
    long compared = 0;
    double meanDifference = 0;  // largest channel difference, on average
    long far = 0;               // pixels more than 24 off in a channel
    long repeatedNeighbours = 0;       // pixels the same as their left neighbour
    long nearestNeighbourRepeats = 0;  // the same count for a nearest-neighbour resize
};
PictureComparison ComparePicture(const Screen& screen, const Box& client, int ppi);
// The same over the window pixels of `area` where `compared(x, y)` holds.
PictureComparison ComparePicture(const Screen& screen, const Box& client, int ppi, const Box& area,
                                 const std::function<bool(int x, int y)>& compared);

// The window's picture, away from the buttons, against a Catmull-Rom
// enlargement of the 96-dpi picture to `ppi` made here in floating point,
// and how smooth it is across the edges of the JPEG's 8x8 blocks as they lie
// at that scale, where a decoder that enlarges each block on its own leaves
// a step, against elsewhere.
struct SmoothnessComparison {
    long compared = 0;
    double meanDifference = 0;  // per channel, against the Catmull-Rom reference
    // The mean luma step between neighbours in the picture's smooth parts
    // (where the reference's own step is small): across block edges, and
    // between neighbours inside blocks; the same for the reference.
    double blockEdgeStep = 0, innerStep = 0;
    double referenceBlockEdgeStep = 0, referenceInnerStep = 0;
    long blockEdges = 0;
};
SmoothnessComparison CompareSmoothness(const Screen& screen, const Box& client, int ppi);

}  // namespace e2e
