#include "MessageBoxContent.h"

#include "X11Connection.h"
#include "X11Fonts.h"
#include "X11Window.h"

#include "Text.h"

#include <algorithm>

namespace plat::x11 {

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

// The box, drawn and driven here, and as screen readers see it: an alert
// (element 0) with its text (1) and its OK button (2), which has the focus
// whenever the box is active.
class MessageBoxContent final : public WindowEvents, public AccessibleContent {
public:
    // `caption` and `text` as shown: valid UTF-8.
    MessageBoxContent(const SystemColors& colors, const Metrics& metrics, const X11Font* font,
                      const std::string& caption, const std::string& text, const std::vector<std::string>& lines,
                      int width, int height)
        : colors_(colors),
          font_(font),
          caption_(caption),
          text_(text),
          button_{(width - metrics.buttonWidth) / 2, height - metrics.margin - metrics.buttonHeight,
                  (width - metrics.buttonWidth) / 2 + metrics.buttonWidth, height - metrics.margin},
          textArea_{metrics.margin, metrics.margin, width - metrics.margin, button_.top - metrics.textToButton},
          width_(width),
          height_(height),
          margin_(metrics.margin) {
        // The box's text is shown as written: an "&" there is no mnemonic.
        for (const std::string& line : lines) lines_.push_back(EscapeMnemonics(line));
    }

    void Attach(Window& window) { window_ = &window; }
    const bool& doneFlag() const { return done_; }

    void Paint(DeviceContext& dc, const Rect&) override {
        dc.FillRect({0, 0, width_, button_.bottom + margin_}, colors_.SysColor(Role::ButtonFace));
        dc.SetFont(font_);
        dc.SetBkMode(BkMode::Transparent);
        dc.SetTextColor(colors_.SysColor(Role::WindowText));
        const int lineHeight = font_ ? font_->CellHeight() : 0;
        int y = margin_;
        for (const std::string& line : lines_) {
            dc.DrawText(line, {margin_, y, width_ - margin_, y + lineHeight}, DT_SINGLELINE);
            y += lineHeight;
        }

        // The default button: a black frame round the push button, and its focus rectangle.
        const bool pushed = Pushed();
        dc.SetPen(colors_.SysColor(Role::WindowFrame), 1);
        dc.SetBrush(0, BrushStyle::Clear);
        dc.Rectangle(button_.left, button_.top, button_.right, button_.bottom);
        dc.DrawPushButtonFrame({button_.left + 1, button_.top + 1, button_.right - 1, button_.bottom - 1},
                               pushed);
        const int shift = pushed ? 1 : 0;
        dc.SetTextColor(colors_.SysColor(Role::ButtonText));
        dc.DrawText("OK", {button_.left + shift, button_.top + shift, button_.right + shift,
                           button_.bottom + shift},
                    DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        dc.SetTextColor(Rgb(0, 0, 0));
        dc.SetBkColor(Rgb(255, 255, 255));
        dc.DrawFocusRect({button_.left + 4, button_.top + 4, button_.right - 4, button_.bottom - 4});
    }

    void MouseMove(int x, int y) override {
        if (!mouseDown_) return;
        SetInside(button_.Contains(x, y));
    }
    void MouseDown(int x, int y, bool) override {
        if (!button_.Contains(x, y)) return;
        mouseDown_ = true;
        SetInside(true);
    }
    void MouseUp(int x, int y) override {
        if (!mouseDown_) return;
        mouseDown_ = false;
        if (button_.Contains(x, y)) done_ = true;
        Repaint();
    }
    void MouseLeftWindow() override {}
    void KeyDown(int key, unsigned) override {
        if (key == VK_RETURN || key == VK_ESCAPE) done_ = true;
        if (key == VK_SPACE && !spaceDown_) {
            spaceDown_ = true;
            Repaint();
        }
    }
    void KeyUp(int key, unsigned) override {
        // Only a space pressed here counts: its press may have opened the box.
        if (key == VK_SPACE && spaceDown_) done_ = true;
    }
    void Char(char32_t, unsigned) override {}
    void Activated(bool active) override {
        if (active == active_) return;
        active_ = active;
        if (!listener_) return;
        listener_->ActiveChanged(active);
        listener_->FocusChanged(active ? 0 : kOk, active ? kOk : 0);
    }
    void CloseRequested() override { done_ = true; }

    int ChildCount() const override { return 2; }
    AccessibleRole Role(int element) const override {
        return element == kText ? AccessibleRole::Label : element == kOk ? AccessibleRole::PushButton
                                                                         : AccessibleRole::Alert;
    }
    std::string Name(int element) const override {
        return element == kText ? text_ : element == kOk ? std::string("OK") : caption_;
    }
    std::string Description(int) const override { return {}; }
    unsigned States(int element) const override {
        const unsigned shown = AS_ENABLED | AS_VISIBLE;
        if (element == kText) return shown;
        if (element == kOk)
            return shown | AS_FOCUSABLE | AS_DEFAULT | (active_ ? unsigned(AS_FOCUSED) : 0u) |
                   (Pushed() ? unsigned(AS_PRESSED) : 0u);
        return shown | AS_MODAL | (active_ ? unsigned(AS_ACTIVE) : 0u);
    }
    char32_t AccessKey(int) const override { return 0; }
    Rect Bounds(int element) const override {
        return element == kText ? textArea_ : element == kOk ? button_ : Rect{0, 0, width_, height_};
    }
    int ElementAt(int x, int y) const override {
        return button_.Contains(x, y) ? kOk : textArea_.Contains(x, y) ? kText : 0;
    }
    int FocusedElement() const override { return active_ ? kOk : 0; }
    bool HasAction(int element) const override { return element == kOk; }
    // What a click on OK does.
    bool DoAction(int element) override {
        if (element != kOk) return false;
        done_ = true;
        return true;
    }
    bool GrabFocus(int element) override { return element == kOk; }
    void SetListener(AccessibleEvents* listener) override { listener_ = listener; }

private:
    enum : int { kText = 1, kOk = 2 };

    bool Pushed() const { return spaceDown_ || (mouseDown_ && inside_); }
    void SetInside(bool inside) {
        if (inside == inside_) return;
        inside_ = inside;
        Repaint();
    }
    void Repaint() {
        if (window_) window_->Invalidate(button_);
        if (listener_) listener_->StatesChanged(kOk);
    }

    const SystemColors& colors_;
    const X11Font* font_;
    const std::string caption_;
    const std::string text_;
    std::vector<std::string> lines_;
    Rect button_;
    Rect textArea_;
    int width_, height_;
    int margin_;
    Window* window_ = nullptr;
    AccessibleEvents* listener_ = nullptr;
    bool mouseDown_ = false, inside_ = false, spaceDown_ = false, done_ = false, active_ = false;
};

}  // namespace

void RunMessageBox(Connection& connection, const SystemColors& colors, FontCache& fonts,
                   const std::vector<unsigned long>& icon, const X11Window* owner, const std::string& caption,
                   const std::string& text) {
    const Metrics metrics(connection.pixelsPerInch());
    const X11Font* font = fonts.Get({"MS Sans Serif", metrics.fontHeight, false});
    auto widthOf = [font](const std::string& s) { return font ? font->TextWidth(s) : 0; };
    const Rect monitor = connection.PlacementMonitor();
    const int maxTextWidth = std::max(metrics.buttonWidth, monitor.Width() * 2 / 3 - 2 * metrics.margin);
    const std::string shownCaption = ValidUtf8(caption), shownText = ValidUtf8(text);
    const std::vector<std::string> lines = WrapText(shownText, maxTextWidth, widthOf);

    int textWidth = 0;
    for (const std::string& line : lines) textWidth = std::max(textWidth, widthOf(line));
    const int lineHeight = font ? font->CellHeight() : 0;
    const int width =
        std::max({textWidth + 2 * metrics.margin, metrics.buttonWidth + 2 * metrics.margin, metrics.minimumWidth,
                  std::min(widthOf(shownCaption) + metrics.titleAllowance, maxTextWidth)});
    const int height = metrics.margin + int(lines.size()) * lineHeight + metrics.textToButton +
                       metrics.buttonHeight + metrics.margin;

    MessageBoxContent content(colors, metrics, font, shownCaption, shownText, lines, width, height);
    WindowParams params;
    params.title = caption;
    params.clientWidth = width;
    params.clientHeight = height;
    params.pixelsPerInch = connection.pixelsPerInch();
    params.frameless = false;
    params.centred = true;
    params.background = colors.SysColor(Role::ButtonFace);
    params.accessible = &content;
    DialogRole role;
    if (owner) role.transientFor = owner->xid();
    X11Window box(connection, colors, params, content, icon, &role);
    content.Attach(box);
    box.Show();
    connection.RunModal(box, content.doneFlag());
    box.Hide();
    if (owner) connection.Activate(owner->xid());
}

}  // namespace plat::x11
