#include "MessageBoxContent.h"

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
          fontHeight(ScaledLength(-11, ppi)) {}
    int margin, textToButton, buttonWidth, buttonHeight, minimumWidth;
    int titleAllowance;  // the frame's buttons beside the caption
    int fontHeight;
};

using Role = SysColorIndex;

}  // namespace

FontRequest MessageBoxContent::FontFor(int ppi) { return {"MS Sans Serif", Metrics(ppi).fontHeight, false}; }

MessageBoxContent::MessageBoxContent(const SystemColors& colors, int ppi, int screenWidth,
                                     const MessageBoxFont& font, const std::string& caption, const std::string& text)
    : colors_(colors),
      font_(font.font),
      lineHeight_(font.lineHeight),
      pixelsPerInch_(ppi),
      title_(caption),
      caption_(ValidUtf8(caption)),
      text_(ValidUtf8(text)) {
    const Metrics metrics(ppi);
    const auto& widthOf = font.widthOf;
    const int maxTextWidth = std::max(metrics.buttonWidth, screenWidth * 2 / 3 - 2 * metrics.margin);
    const std::vector<std::string> lines = WrapText(text_, maxTextWidth, widthOf);

    int textWidth = 0;
    for (const std::string& line : lines) textWidth = std::max(textWidth, widthOf(line));
    width_ = std::max({textWidth + 2 * metrics.margin, metrics.buttonWidth + 2 * metrics.margin, metrics.minimumWidth,
                       std::min(widthOf(caption_) + metrics.titleAllowance, maxTextWidth)});
    height_ = metrics.margin + int(lines.size()) * lineHeight_ + metrics.textToButton + metrics.buttonHeight +
              metrics.margin;

    button_ = {(width_ - metrics.buttonWidth) / 2, height_ - metrics.margin - metrics.buttonHeight,
               (width_ - metrics.buttonWidth) / 2 + metrics.buttonWidth, height_ - metrics.margin};
    textArea_ = {metrics.margin, metrics.margin, width_ - metrics.margin, button_.top - metrics.textToButton};
    margin_ = metrics.margin;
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
    dc.FillRect({0, 0, width_, button_.bottom + margin_}, colors_.SysColor(Role::ButtonFace));
    dc.SetFont(font_);
    dc.SetBkMode(BkMode::Transparent);
    dc.SetTextColor(colors_.SysColor(Role::WindowText));
    int y = margin_;
    for (const std::string& line : lines_) {
        dc.DrawText(line, {margin_, y, width_ - margin_, y + lineHeight_}, DT_SINGLELINE);
        y += lineHeight_;
    }

    // The default button: a black frame round the push button, and its focus rectangle.
    const bool pushed = Pushed();
    dc.SetPen(colors_.SysColor(Role::WindowFrame), 1);
    dc.SetBrush(0, BrushStyle::Clear);
    dc.Rectangle(button_.left, button_.top, button_.right, button_.bottom);
    dc.DrawPushButtonFrame({button_.left + 1, button_.top + 1, button_.right - 1, button_.bottom - 1}, pushed);
    const int shift = pushed ? 1 : 0;
    dc.SetTextColor(colors_.SysColor(Role::ButtonText));
    dc.DrawText("OK", {button_.left + shift, button_.top + shift, button_.right + shift, button_.bottom + shift},
                DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc.SetTextColor(Rgb(0, 0, 0));
    dc.SetBkColor(Rgb(255, 255, 255));
    dc.DrawFocusRect({button_.left + 4, button_.top + 4, button_.right - 4, button_.bottom - 4});
}

void MessageBoxContent::MouseMove(int x, int y) {
    if (!mouseDown_) return;
    SetInside(button_.Contains(x, y));
}

void MessageBoxContent::MouseDown(int x, int y, bool) {
    if (!button_.Contains(x, y)) return;
    mouseDown_ = true;
    SetInside(true);
}

void MessageBoxContent::MouseUp(int x, int y) {
    if (!mouseDown_) return;
    mouseDown_ = false;
    if (button_.Contains(x, y)) done_ = true;
    Repaint();
}

void MessageBoxContent::KeyDown(int key, unsigned) {
    if (key == VK_RETURN || key == VK_ESCAPE) done_ = true;
    if (key == VK_SPACE && !spaceDown_) {
        spaceDown_ = true;
        Repaint();
    }
}

void MessageBoxContent::KeyUp(int key, unsigned) {
    // Only a space pressed here counts: its press may have opened the box.
    if (key == VK_SPACE && spaceDown_) done_ = true;
}

void MessageBoxContent::Activated(bool active) {
    if (active == active_) return;
    active_ = active;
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
               (Pushed() ? unsigned(AS_PRESSED) : 0u);
    return shown | AS_MODAL | (active_ ? unsigned(AS_ACTIVE) : 0u);
}

Rect MessageBoxContent::Bounds(int element) const {
    return element == kText ? textArea_ : element == kOk ? button_ : Rect{0, 0, width_, height_};
}

int MessageBoxContent::ElementAt(int x, int y) const {
    return button_.Contains(x, y) ? kOk : textArea_.Contains(x, y) ? kText : 0;
}

bool MessageBoxContent::DoAction(int element) {
    if (element != kOk) return false;
    done_ = true;
    return true;
}

void MessageBoxContent::SetInside(bool inside) {
    if (inside == inside_) return;
    inside_ = inside;
    Repaint();
}

void MessageBoxContent::Repaint() {
    if (window_) window_->Invalidate(button_);
    if (listener_) listener_->StatesChanged(kOk);
}

}  // namespace plat
