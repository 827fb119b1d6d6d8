// What GDI draws, pixel for pixel: the pictures the X11 layer's drawing must
// match and the Windows layer's must keep, as measured on Wine's GDI. Each is
// read back from (0, 0) over the picture's own size. Legend:
//   .  the background   R  the pen (red)   B  the brush (blue)
//   l  COLOR_3DLIGHT, which is also COLOR_BTNFACE in "Windows Standard"
//   h  COLOR_BTNHIGHLIGHT   s  COLOR_BTNSHADOW   d  COLOR_3DDKSHADOW
//   ~  the background inverted
#pragma once

#include "Platform.h"

#include <map>
#include <string>
#include <vector>

namespace testsupport {

using Picture = std::vector<std::string>;

// The area a picture covers when read back: from (0, 0), its own size.
inline plat::Rect AreaOf(const Picture& picture) {
    return {0, 0, int(picture.front().size()), int(picture.size())};
}

// A picture as one text, a row a line, for a failure message that shows it
// drawn.
inline std::string Shown(const Picture& picture) {
    std::string out = "\n";
    for (const std::string& row : picture) out += row + "\n";
    return out;
}

// The letters l, h, s and d for the system's frame colours, and "." for
// `background`, as a reader of pixels maps them.
std::map<plat::ColorRef, char> FrameLegend(plat::ColorRef background);

// DrawEdge({1, 1, 10, 8}, edge, sides): top and left lines stop short of a
// far corner that the right or bottom line draws; the inner border is inset
// on the sides the outer one drew.
struct EdgePicture {
    const char* name;
    unsigned edge, sides;
    Picture expected;
};
const std::vector<EdgePicture>& Edges();

// Rectangle(rect) with a pen of `penWidth` and a solid or a clear brush: the
// pen covers [edge - width/2, edge + (width-1)/2] of the outline through the
// left/top and the right-1/bottom-1 pixels; wide pens round the corners.
struct RectanglePicture {
    const char* name;
    int penWidth;
    bool solidBrush;
    plat::Rect rect;
    Picture expected;
};
const std::vector<RectanglePicture>& Rectangles();

// DrawFrameControl's push button, up or pushed.
struct PushButtonPicture {
    const char* name;
    bool pushed;
    plat::Rect rect;
    Picture expected;
};
const std::vector<PushButtonPicture>& PushButtonFrames();

// DrawFocusRect(rect) with the origin at (originX, 0): every other pixel of
// the outline inverted, walking it from the top-right pixel.
struct FocusPicture {
    plat::Rect rect;
    int originX;
    Picture expected;
};
const std::vector<FocusPicture>& FocusRectangles();

}  // namespace testsupport
