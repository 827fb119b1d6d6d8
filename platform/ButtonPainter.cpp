#include "ButtonPainter.h"

#include <iterator>

namespace plat {

namespace {

using Role = SysColorIndex;

constexpr CaptionPass kEnabledCaption[] = {{0, true, Role::ButtonText}};
constexpr CaptionPass kDisabledCaption[] = {{1, false, Role::ButtonHighlight}, {0, false, Role::ButtonShadow}};

// The classic push button's looks, by whether it is the active button and
// whether it is pressed: the active one is outlined, and held down it shows
// a flat face in its outline where the others sink.
enum class Face { Raised, Sunken, Flat };
struct PushButtonLook {
    bool outlined;
    Face face;
    int captionShift;  // right and down
};
constexpr PushButtonLook kLooks[2][2] = {
    // not pressed, pressed
    {{false, Face::Raised, 0}, {false, Face::Sunken, 1}},  // not active
    {{true, Face::Raised, 0}, {true, Face::Flat, 1}},      // active
};

// The role each part of it is drawn in; the raised and sunken frames are
// the system's own (DrawPushButtonFrame).
struct PushButtonRoles {
    Role outline, flatEdge, flatFace, focusInk, focusGround;
};
constexpr PushButtonRoles kRoles{Role::WindowFrame, Role::ButtonShadow, Role::ButtonFace, Role::ButtonText,
                                 Role::ButtonFace};

// Draws `caption` in its passes, with the font and background mode `dc` has.
void DrawCaption(DeviceContext& dc, const SystemColors& colors, const std::string& caption, const Rect& r,
                 ColorRef ownColor, bool enabled) {
    for (const CaptionPass& pass : CaptionPassesFor(enabled)) {
        dc.SetTextColor(pass.ownColor ? ownColor : colors.SysColor(pass.role));
        dc.DrawText(caption, Offset(r, pass.shift), kButtonCaptionFlags);
    }
}

}  // namespace

CaptionPasses CaptionPassesFor(bool enabled) {
    if (enabled) return {std::begin(kEnabledCaption), std::end(kEnabledCaption)};
    return {std::begin(kDisabledCaption), std::end(kDisabledCaption)};
}

void PaintPushButton(DeviceContext& dc, const SystemColors& colors, const Rect& bounds, const PushButtonState& state,
                     const std::string& caption, const Font* font, ColorRef captionColor) {
    const PushButtonLook& look = kLooks[state.active][state.pressed];
    Rect r = bounds;
    if (look.outlined) {
        dc.SetPen(colors.SysColor(kRoles.outline), 1);
        dc.SetBrush(0, BrushStyle::Clear);
        dc.Rectangle(r.left, r.top, r.right, r.bottom);
        r = Inset(r, 1);
    }
    if (look.face == Face::Flat) {
        dc.SetPen(colors.SysColor(kRoles.flatEdge), 1);
        dc.SetBrush(colors.SysColor(kRoles.flatFace), BrushStyle::Solid);
        dc.Rectangle(r.left, r.top, r.right, r.bottom);
    } else {
        dc.DrawPushButtonFrame(r, look.face == Face::Sunken);
    }
    dc.SetFont(font);
    dc.SetBkMode(BkMode::Transparent);
    DrawCaption(dc, colors, caption, Offset(r, look.captionShift), captionColor, state.enabled);
    if (state.focused) {
        dc.SetTextColor(colors.SysColor(kRoles.focusInk));
        dc.SetBkColor(colors.SysColor(kRoles.focusGround));
        dc.DrawFocusRect(FocusFrameOf(bounds));
    }
}

}  // namespace plat
