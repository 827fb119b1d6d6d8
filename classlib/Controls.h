// Components, controls and focusable controls.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Graphics.h"
#include "Messages.h"
#include "Streaming.h"

namespace vcl {

class TObject {
public:
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* sender)>;

// Owns the components created with it as owner and frees them with itself.
class TComponent : public TObject {
public:
    explicit TComponent(TComponent* owner);
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;
    ~TComponent() override;

    TComponent* Owner() const { return owner_; }
    const std::string& Name() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }
    TComponent* FindComponent(const std::string& name) const;
    const std::vector<std::unique_ptr<TComponent>>& Components() const { return components_; }

    // Sets one property read from a window description; false with `error`
    // for an unknown property or a value of the wrong kind.
    virtual bool SetProperty(const std::string& name, const TValue& value, std::string& error);
    // All properties have been read from a window description.
    virtual void Loaded() {}
    // Resolves an event handler named in a window description.
    virtual TNotifyEvent FindMethod(const std::string& name);

    template <class T>
    T* Adopt(std::unique_ptr<T> component) {
        T* raw = component.get();
        components_.push_back(std::move(component));
        return raw;
    }

protected:
    // Frees the owned components, the last created first.
    void DestroyComponents();

private:
    TComponent* owner_;
    std::string name_;
    std::vector<std::unique_ptr<TComponent>> components_;
};

class TWinControl;
class TCustomForm;

enum class TAlign { alNone, alClient };

class TControl : public TComponent {
public:
    explicit TControl(TComponent* owner);

    TWinControl* Parent() const { return parent_; }
    virtual void SetParent(TWinControl* parent);
    // The form this control lies on, or null.
    TCustomForm* ParentForm() const;

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetBounds(int left, int top, int width, int height);
    void SetLeft(int left) { SetBounds(left, top_, width_, height_); }
    void SetTop(int top) { SetBounds(left_, top, width_, height_); }
    void SetWidth(int width) { SetBounds(left_, top_, width, height_); }
    void SetHeight(int height) { SetBounds(left_, top_, width_, height); }
    plat::Rect BoundsRect() const { return {left_, top_, left_ + width_, top_ + height_}; }
    plat::Rect ClientRect() const { return {0, 0, width_, height_}; }
    TAlign Align() const { return align_; }

    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& hint) { hint_ = hint; }
    // Using the parent's font; a font change of the control's own ends it.
    bool ParentFont() const { return parentFont_; }
    void SetParentFont(bool parentFont);

    TFont& Font() { return font_; }
    const TFont& Font() const { return font_; }

    // Sends a message to the control at once and returns its result.
    std::intptr_t Perform(unsigned msg, std::uintptr_t wParam = 0, std::intptr_t lParam = 0);
    // Handles a message: classes list what they handle and pass the rest on.
    virtual void Dispatch(TMessage& message);

    // Marks the control for painting once the event loop is idle.
    void Invalidate();
    // Paints the control before returning.
    void Repaint();
    // Draws the control with the origin at its top-left corner.
    virtual void PaintControl(plat::DeviceContext& dc) = 0;
    // Whether it paints every pixel of its bounds, so that nothing beneath
    // needs painting first.
    virtual bool Opaque() const { return false; }

    TNotifyEvent OnClick;
    // Raises OnClick.
    virtual void Click();

    // How screen readers see the control: its role (false for none, as for
    // the picture, which they skip), what they call it (the caption as it
    // reads unless a name is given) and its states.
    virtual bool AccessibleRole(plat::AccessibleRole& role) const;
    std::string AccessibleName() const;
    void SetAccessibleName(const std::string& name);
    virtual unsigned AccessibleStates() const;

    bool SetProperty(const std::string& name, const TValue& value, std::string& error) override;
    // Keeps the bounds and font height just read as the 96-dpi design.
    void Loaded() override;
    // Takes the design's bounds and font height scaled to a screen of `ppi`
    // pixels per inch (a font taken from the parent follows the parent's).
    virtual void ScaleForPPI(int ppi);

protected:
    // The size has changed.
    virtual void Resize() {}
    void ParentFontChanged(const TFont& parentFont);
    const plat::Rect& DesignBounds();
    void ScaleFontForPPI(int ppi);

private:
    void FontChanged();
    void KeepDesign();
    void CMFontChanged(TMessage&);
    void CMEnabledChanged(TMessage&);

    TWinControl* parent_ = nullptr;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    TAlign align_ = TAlign::alNone;
    bool visible_ = true;
    bool enabled_ = true;
    bool parentFont_ = true;
    bool adoptingParentFont_ = false;
    std::string caption_;
    std::string hint_;
    std::string accessibleName_;
    TFont font_;
    plat::Rect designBounds_;
    int designFontHeight_ = 0;
    bool designKept_ = false;

    friend class TWinControl;
};

struct TCreateParams {
    std::uint32_t Style = 0;
};

// A control that can hold the keyboard focus and contain other controls.
class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* owner);

    int TabOrder() const { return tabOrder_; }
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool tabStop) { tabStop_ = tabStop; }

    // Visible and enabled, and so are all its parents.
    virtual bool CanFocus() const;
    unsigned AccessibleStates() const override;
    bool Focused() const;
    void SetFocus();

    // Children in creation (stacking) order, bottom first.
    const std::vector<TControl*>& Controls() const { return controls_; }
    // Focusable children in tab order.
    std::vector<TWinControl*> TabList() const;

    // Builds the control's window from its creation parameters.
    virtual void CreateWnd();
    std::uint32_t WindowStyle() const { return windowStyle_; }

    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;

    void Dispatch(TMessage& message) override;
    bool SetProperty(const std::string& name, const TValue& value, std::string& error) override;
    // The control, then the controls it holds.
    void ScaleForPPI(int ppi) override;

protected:
    virtual void CreateParams(TCreateParams& params);
    // The focus arrives from, or leaves for, another control of the same form.
    virtual void DoEnter();
    virtual void DoExit();
    void InsertControl(TControl* control);

    // Base focus handling: tells the form where the focus now is.
    void WMSetFocus(TMessage&);

private:
    void CMEnter(TMessage&) { DoEnter(); }
    void CMExit(TMessage&) { DoExit(); }

    int tabOrder_ = -1;
    bool tabStop_ = true;
    std::uint32_t windowStyle_ = 0;
    std::vector<TControl*> controls_;

    friend class TControl;
};

// A control without a window of its own, drawn on its parent.
class TGraphicControl : public TControl {
public:
    using TControl::TControl;

protected:
    virtual void Paint() = 0;
    TCanvas& Canvas() { return canvas_; }
    void PaintControl(plat::DeviceContext& dc) override;

private:
    TCanvas canvas_;
};

// The handler a window description names, as `resolver` (the form that
// holds the methods) finds it; false with `error` if there is none.
bool ExpectHandler(TComponent* resolver, const TValue& value, TNotifyEvent& handler, std::string& error);

// True if `ch` is the accelerator of `caption` (the character after a single
// "&"), in either case.
bool IsAccel(char32_t ch, const std::string& caption);

}  // namespace vcl
