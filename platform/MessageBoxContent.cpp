#include "MessageBoxContent.h"

#include "ButtonPainter.h"
#include "Text.h"

#include <algorithm>

namespace plat {

namespace {

// The classic message box's proportions at 8-point MS Sans Serif, at the
// screen's density. Its frame and focus lines stay one device pixel.
struct Metrics {
    explicit Metrics(int ppi)
        : margin(ScaledLength(12, ppi)),
          textToButton(ScaledLength(14, ppi)),
          buttonWidth(ScaledLength(75, ppi)),
          buttonHeight(ScaledLength(23, ppi)),
          minimumWidth(ScaledLength(120, ppi)),
          titleAllowance(ScaledLength(60, ppi)),
          fontHeight(ScaledLength(-11, ppi)),
          captionHeight(ScaledLength(18, ppi)),
          captionIndent(ScaledLength(2, ppi)) {}
    int margin, textToButton, buttonWidth, buttonHeight, minimumWidth;
    int titleAllowance;  // the frame's buttons beside the caption
    int fontHeight;
    // A caption bar of our own: its height, and the title's distance from its left end.
    int captionHeight, captionIndent;
};

// Our own frame round the box: the raised edge of a dialog and a line of
// its face, inside which the caption bar lies on another such line.
constexpr unsigned kFrameEdge = BDR_RAISEDOUTER | BDR_RAISEDINNER;
constexpr int kFrameWidth = 3;

using Role = SysColorIndex;

}  // namespace

FontRequest MessageBoxContent::FontFor(int ppi) { return {"MS Sans Serif", Metrics(ppi).fontHeight, false}; }

FontRequest MessageBoxContent::CaptionFontFor(int ppi) {
    FontRequest request = FontFor(ppi);
    request.bold = true;
    return request;
}

MessageBoxContent::MessageBoxContent(const SystemColors& colors, int ppi, int screenWidth,
                                     const MessageBoxFont& font, const std::string& caption, const std::string& text,
                                     MessageBoxFrame frame)
    : colors_(colors),
      font_(font.font),
      captionFont_(font.captionFont),
      lineHeight_(font.lineHeight),
      pixelsPerInch_(ppi),
      title_(caption),
      caption_(ValidUtf8(caption)),
      text_(ValidUtf8(text)) {
    const Metrics metrics(ppi);
    const auto& widthOf = font.widthOf;
    // The whole box, our own frame too, within two thirds of the screen.
    const int frameSides = frame == MessageBoxFrame::Own ? 2 * kFrameWidth : 0;
    const int maxTextWidth =
        std::max(metrics.buttonWidth, screenWidth * 2 / 3 - 2 * metrics.margin - frameSides);
    const std::vector<std::string> lines = WrapText(text_, maxTextWidth, widthOf);

    int textWidth = 0;
    for (const std::string& line : lines) textWidth = std::max(textWidth, widthOf(line));
    width_ = std::max({textWidth + 2 * metrics.margin, metrics.buttonWidth + 2 * metrics.margin, metrics.minimumWidth,
                       std::min(widthOf(caption_) + metrics.titleAllowance, maxTextWidth)});
    height_ = metrics.margin + int(lines.size()) * lineHeight_ + metrics.textToButton + metrics.buttonHeight +
              metrics.margin;

    // Inside our own frame and below our own caption bar, if any.
    const int left = frame == MessageBoxFrame::Own ? kFrameWidth : 0;
    const int top = frame == MessageBoxFrame::Own ? kFrameWidth + metrics.captionHeight + 1 : 0;
    ok_ = {left + (width_ - metrics.buttonWidth) / 2, top + height_ - metrics.margin - metrics.buttonHeight,
           left + (width_ - metrics.buttonWidth) / 2 + metrics.buttonWidth, top + height_ - metrics.margin};
    textArea_ = {left + metrics.margin, top + metrics.margin, left + width_ - metrics.margin,
                 ok_.top - metrics.textToButton};
    if (frame == MessageBoxFrame::Own) {
        captionBar_ = {kFrameWidth, kFrameWidth, kFrameWidth + width_, kFrameWidth + metrics.captionHeight};
        captionIndent_ = metrics.captionIndent;
        width_ += 2 * kFrameWidth;
        height_ += top + kFrameWidth;
    }
    // The box's text is shown as written: an "&" there is no mnemonic.
    for (const std::string& line : lines) lines_.push_back(EscapeMnemonics(line));
}

WindowParams MessageBoxContent::Params() {
    WindowParams params;
    params.title = title_;
    params.clientWidth = width_;
    params.clientHeight = height_;
    params.pixelsPerInch = pixelsPerInch_;
    params.frameless = false;
    params.centred = true;
    params.background = colors_.SysColor(Role::ButtonFace);
    params.accessible = this;
    return params;
}

void MessageBoxContent::Paint(DeviceContext& dc, const Rect&) {
    dc.FillRect({0, 0, width_, height_}, colors_.SysColor(Role::ButtonFace));
    if (!captionBar_.Empty()) {
        dc.DrawEdge({0, 0, width_, height_}, kFrameEdge, BF_RECT);
        PaintCaptionBar(dc);
    }
    dc.SetFont(font_);
    dc.SetBkMode(BkMode::Transparent);
    dc.SetTextColor(colors_.SysColor(Role::WindowText));
    int y = textArea_.top;
    for (const std::string& line : lines_) {
        dc.DrawText(line, {textArea_.left, y, textArea_.right, y + lineHeight_}, DT_SINGLELINE);
        y += lineHeight_;
    }
    // The default button, which has the focus while the box is active.
    PaintPushButton(dc, colors_, ok_, {true, button_.Pressed(), active_, true}, "OK", font_,
                    colors_.SysColor(Role::ButtonText));
}

// The caption colours of a window that is, or is not, the active one.
void MessageBoxContent::PaintCaptionBar(DeviceContext& dc) {
    dc.FillRect(captionBar_, colors_.SysColor(active_ ? Role::ActiveCaption : Role::InactiveCaption));
    dc.SetFont(captionFont_);
    dc.SetBkMode(BkMode::Transparent);
    dc.SetTextColor(colors_.SysColor(active_ ? Role::CaptionText : Role::InactiveCaptionText));
    const Rect title{captionBar_.left + captionIndent_, captionBar_.top, captionBar_.right, captionBar_.bottom};
    dc.DrawText(EscapeMnemonics(caption_), title, DT_VCENTER | DT_SINGLELINE);
}

void MessageBoxContent::MouseMove(int x, int y) { button_.MouseMove(ok_.Contains(x, y)); }

void MessageBoxContent::MouseDown(int x, int y, bool) {
    if (ok_.Contains(x, y)) button_.MouseDown(true);
}

void MessageBoxContent::MouseUp(int, int) { button_.MouseUp(); }

// OK is the box's active and its cancel button: Enter and Esc click it.
void MessageBoxContent::KeyDown(int key, unsigned modifiers) {
    if (!button_.KeyDown(key, modifiers)) button_.DialogKey(key, modifiers, true, true);
}

void MessageBoxContent::KeyUp(int key, unsigned) { button_.KeyUp(key); }

void MessageBoxContent::Activated(bool active) {
    if (active == active_) return;
    active_ = active;
    // Only the active box's button has the focus, and can be held down.
    if (!active) button_.Cancel();
    if (window_) {
        window_->Invalidate(ok_);
        window_->Invalidate(captionBar_);
    }
    if (!listener_) return;
    listener_->ActiveChanged(active);
    listener_->FocusChanged(active ? 0 : kOk, active ? kOk : 0);
}

AccessibleRole MessageBoxContent::Role(int element) const {
    return element == kText ? AccessibleRole::Label : element == kOk ? AccessibleRole::PushButton
                                                                     : AccessibleRole::Alert;
}

std::string MessageBoxContent::Name(int element) const {
    return element == kText ? text_ : element == kOk ? std::string("OK") : caption_;
}

unsigned MessageBoxContent::States(int element) const {
    const unsigned shown = AS_ENABLED | AS_VISIBLE;
    if (element == kText) return shown;
    if (element == kOk)
        return shown | AS_FOCUSABLE | AS_DEFAULT | (active_ ? unsigned(AS_FOCUSED) : 0u) |
               (button_.Pressed() ? unsigned(AS_PRESSED) : 0u);
    return shown | AS_MODAL | (active_ ? unsigned(AS_ACTIVE) : 0u);
}

Rect MessageBoxContent::Bounds(int element) const {
    return element == kText ? textArea_ : element == kOk ? ok_ : Rect{0, 0, width_, height_};
}

int MessageBoxContent::ElementAt(int x, int y) const {
    return ok_.Contains(x, y) ? kOk : textArea_.Contains(x, y) ? kText : 0;
}

bool MessageBoxContent::DoAction(int element) {
    if (element != kOk) return false;
    done_ = true;
    return true;
}

void MessageBoxContent::PressedChanged() {
    if (window_) window_->Invalidate(ok_);
    if (listener_) listener_->StatesChanged(kOk);
}

void MessageBoxContent::CaptureMouse(bool capture) {
    if (window_) window_->CaptureMouse(capture);
}

}  // namespace plat
