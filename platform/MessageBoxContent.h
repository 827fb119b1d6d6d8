// Our own modal message box, for a layer whose system lends none: a caption,
// the text and one OK button, laid out, drawn and driven here, and told to
// screen readers. The layer shows it in a dialog window of its own and runs
// its modal loop until the box is dismissed. Its button is drawn and behaves
// as every push button of ours does (ButtonPainter.h, PushButton.h).
#pragma once

#include "Platform.h"
#include "PushButton.h"

#include <functional>
#include <string>
#include <vector>

namespace plat {

// The box's font as the layer made it from MessageBoxContent::FontFor, and
// how the layer measures it.
struct MessageBoxFont {
    const Font* font = nullptr;  // null: the text is not drawn
    int lineHeight = 0;          // ascent plus descent
    std::function<int(const std::string&)> widthOf;
    // The title's, where the box draws its own caption bar.
    const Font* captionFont = nullptr;
};

// Who frames the box: the window manager, or, where none runs and so nobody
// would show its title, the box itself, with a caption bar of the classic
// look inside its window.
enum class MessageBoxFrame { System, Own };

// The box, drawn and driven here, and as screen readers see it: an alert
// (element 0) with its text (1) and its OK button (2), which has the focus
// whenever the box is active.
class MessageBoxContent final : public WindowEvents,
                                public AccessibleContent,
                                private PushButtonBehaviour::Owner {
public:
    // The classic box's font, 8-point MS Sans Serif, on a screen of `ppi`,
    // and its caption bar's, the same in bold.
    static FontRequest FontFor(int ppi);
    static FontRequest CaptionFontFor(int ppi);

    // The box for `caption` and `text` (any bytes) on a screen of `ppi`,
    // laid out for a monitor `screenWidth` pixels wide; `colors` outlive it.
    MessageBoxContent(const SystemColors& colors, int ppi, int screenWidth, const MessageBoxFont& font,
                      const std::string& caption, const std::string& text,
                      MessageBoxFrame frame = MessageBoxFrame::System);

    // The window to show it in: framed, centred, its size, titled with the caption.
    WindowParams Params();
    void Attach(Window& window) { window_ = &window; }
    const bool& doneFlag() const { return done_; }

    void Paint(DeviceContext& dc, const Rect&) override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, bool) override;
    void MouseUp(int x, int y) override;
    void MouseLeftWindow() override {}
    void KeyDown(int key, unsigned) override;
    void KeyUp(int key, unsigned) override;
    void Char(char32_t, unsigned) override {}
    void Activated(bool active) override;
    void CloseRequested() override { done_ = true; }
    void MouseCaptureLost() override { button_.Cancel(); }

    int ChildCount() const override { return 2; }
    AccessibleRole Role(int element) const override;
    std::string Name(int element) const override;
    std::string Description(int) const override { return {}; }
    unsigned States(int element) const override;
    char32_t AccessKey(int) const override { return 0; }
    Rect Bounds(int element) const override;
    int ElementAt(int x, int y) const override;
    int FocusedElement() const override { return active_ ? kOk : 0; }
    bool HasAction(int element) const override { return element == kOk; }
    // What a click on OK does.
    bool DoAction(int element) override;
    bool GrabFocus(int element) override { return element == kOk; }
    void SetListener(AccessibleEvents* listener) override { listener_ = listener; }

private:
    enum : int { kText = 1, kOk = 2 };

    // What the OK button's behaviour asks.
    void PressedChanged() override;
    void CaptureMouse(bool capture) override;
    void Clicked() override { done_ = true; }

    void PaintCaptionBar(DeviceContext& dc);

    const SystemColors& colors_;
    const Font* font_;
    const Font* captionFont_;
    const int lineHeight_;
    const int pixelsPerInch_;
    const std::string title_;  // as given
    // As shown: valid UTF-8.
    const std::string caption_;
    const std::string text_;
    std::vector<std::string> lines_;
    Rect ok_;
    Rect textArea_;
    // Empty unless the box draws its own frame.
    Rect captionBar_;
    int captionIndent_ = 0;
    int width_ = 0, height_ = 0;
    Window* window_ = nullptr;
    AccessibleEvents* listener_ = nullptr;
    PushButtonBehaviour button_{*this};
    bool done_ = false, active_ = false;
};

}  // namespace plat
