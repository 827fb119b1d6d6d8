// How our push buttons are drawn: the system's classic push button whole,
// for the class library's button and the message box's, and the parts of it
// that a button painting its own face keeps: the caption, embossed while
// disabled, and the focus frame. Its looks are the tables in
// ButtonPainter.cpp, every colour a role of the system's.
#pragma once

#include "Platform.h"

#include <string>

namespace plat {

// Every push button's caption: one line, centred both ways.
constexpr unsigned kButtonCaptionFlags = DT_CENTER | DT_VCENTER | DT_SINGLELINE;

// A caption is drawn in passes, one after the other, each moved right and
// down by `shift` pixels.
struct CaptionPass {
    int shift;
    bool ownColor;      // in the caption's own colour, else in `role`'s
    SysColorIndex role;
};

struct CaptionPasses {
    const CaptionPass* first;
    const CaptionPass* last;
    const CaptionPass* begin() const { return first; }
    const CaptionPass* end() const { return last; }
};

// An enabled button's caption is drawn once in its own colour; a disabled
// one's embossed: a highlight copy one pixel right and down, under a shadow
// copy.
CaptionPasses CaptionPassesFor(bool enabled);

// The dotted focus frame of the active button with these bounds: 3 pixels
// inside the frame that its outline moves in by one.
inline Rect FocusFrameOf(const Rect& bounds) { return Inset(bounds, 4); }

// What a classic push button shows.
struct PushButtonState {
    bool active = false;   // the window's active button, which Enter clicks: outlined
    bool pressed = false;  // shown pushed in
    bool focused = false;  // holds the keyboard focus of the active window
    bool enabled = true;
};

// The classic push button over `bounds`: its outline, frame and face, its
// caption in `font` and its own colour, and its focus frame.
void PaintPushButton(DeviceContext& dc, const SystemColors& colors, const Rect& bounds, const PushButtonState& state,
                     const std::string& caption, const Font* font, ColorRef captionColor);

}  // namespace plat
