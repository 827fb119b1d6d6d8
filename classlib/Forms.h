// Forms and the application object.
#pragma once

#include <memory>
#include <string>

#include "Accessibility.h"
#include "Controls.h"

namespace vcl {

enum class TFormBorderStyle { bsNone, bsSingle };
enum class TPosition { poDesigned, poScreenCenter };

// A top-level window holding controls. It owns their focus, keyboard
// navigation, pointer tracking and painting; the platform only reports
// input and asks for pixels.
class TCustomForm : public TWinControl, private plat::WindowEvents {
public:
    explicit TCustomForm(TComponent* owner);
    ~TCustomForm() override;

    // Builds the form's settings and controls from a window description.
    bool ReadDescription(const std::string& text, std::string& error);

    // Creates the window and shows it; raises OnShow first.
    void Show();
    // Closes the window; closing the main form ends the application.
    void Close();
    // The window is the active window of the desktop.
    bool Active() const { return active_; }
    const plat::Window* Handle() const { return window_.get(); }
    // The window's title: the application's.
    std::string Title() const;
    // What screen readers are shown of the window and its controls.
    TFormAccessibility& Accessibility() { return accessibility_; }

    TWinControl* ActiveControl() const { return activeControl_; }
    // Moves the keyboard focus to `control`. While the form is inactive the
    // control enters as the focused one and gets the focus itself when the
    // form becomes active.
    void FocusControl(TWinControl* control);
    // The focus has arrived at `control`: raises exit and enter, and tells
    // every button which one is now active.
    void SetFocusedControl(TWinControl* control);
    // Focus the next (or previous) focusable control in tab order, wrapping.
    void SelectNext(bool forward, bool tabStopsOnly);

    void InvalidateArea(const plat::Rect& r);
    void UpdateArea(const plat::Rect& r);
    // The mouse goes to `control` until it releases it; the window captures
    // it meanwhile, so that a release outside still arrives.
    void SetCapture(TControl* control);
    void ReleaseCapture(TControl* control);
    // Takes the capture from `control` if it holds it, and tells it with
    // WM_CAPTURECHANGED so that it cancels its press: a control disabled or
    // hidden while captured will not hear the release.
    void CancelCapture(TControl* control);
    TControl* Capture() const { return capture_; }

    TColor Color() const { return color_; }
    // The density the layout is scaled for: the screen's, from the start,
    // or as much of it as lets the whole window onto the screen.
    int PixelsPerInch() const { return pixelsPerInch_; }
    // The density of the screen the window is on.
    int ScreenPixelsPerInch() const { return screenPixelsPerInch_; }
    // The client size, every control's bounds and font and the picture
    // from the 96-dpi design, for a screen of `ppi` pixels per inch.
    void ScaleForPPI(int ppi) override;
    int ClientWidth() const { return Width(); }
    int ClientHeight() const { return Height(); }

    TNotifyEvent OnShow;

    bool SetProperty(const std::string& name, const TValue& value, std::string& error) override;
    void PaintControl(plat::DeviceContext& dc) override;

    // The platform's reports, public so that tests can drive a form as the
    // platform does.
    plat::WindowEvents& Events() { return *this; }

protected:
    virtual void DoShow();

private:
    bool ReadChildren(const TDescribedObject& described, TWinControl* parent, std::string& error);
    bool ApplyProperties(TComponent* component, const TDescribedObject& described, std::string& error);
    void AlignControls();
    TControl* ControlAt(int x, int y) const;
    void HoverTo(TControl* control);
    void Broadcast(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam, bool untilUsed);
    void DialogKey(int key, unsigned modifiers);

    void Paint(plat::DeviceContext& dc, const plat::Rect& dirty) override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, bool doubleClick) override;
    void MouseUp(int x, int y) override;
    void MouseLeftWindow() override;
    void KeyDown(int virtualKey, unsigned modifiers) override;
    void KeyUp(int virtualKey, unsigned modifiers) override;
    void Char(char32_t ch, unsigned modifiers) override;
    void Activated(bool active) override;
    void CloseRequested() override;
    void MouseCaptureLost() override;
    void Resized(int clientWidth, int clientHeight) override;
    void DensityChanged(int pixelsPerInch, const plat::WorkArea& area, int& clientWidth,
                        int& clientHeight) override;
    // The density the design is laid out at on a screen of that density in `area`.
    int FittingDensity(int screenPixelsPerInch, const plat::WorkArea& area);

    // Before the window, which speaks it until the window goes.
    TFormAccessibility accessibility_{*this};
    std::unique_ptr<plat::Window> window_;
    bool closed_ = false;
    TFormBorderStyle borderStyle_ = TFormBorderStyle::bsSingle;
    TPosition position_ = TPosition::poDesigned;
    TColor color_ = clBtnFace;
    int pixelsPerInch_ = DesignPixelsPerInch;
    int screenPixelsPerInch_ = DesignPixelsPerInch;
    bool active_ = false;
    TWinControl* activeControl_ = nullptr;
    TWinControl* enteredControl_ = nullptr;
    TControl* capture_ = nullptr;
    TControl* hovered_ = nullptr;
};

class TForm : public TCustomForm {
public:
    using TCustomForm::TCustomForm;
};

// Creating controls named in window descriptions.
using TControlFactory = TControl* (*)(TComponent* owner);
void RegisterClass(const char* className, TControlFactory factory);
template <class T>
void RegisterClass(const char* className) {
    RegisterClass(className, [](TComponent* owner) -> TControl* {
        return owner->Adopt(std::make_unique<T>(owner));
    });
}

class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;

    // Connects to the system through the layer built for it, or through
    // `platform`; on failure prints why and returns false.
    bool Initialize();
    bool Initialize(std::unique_ptr<plat::Platform> platform);

    // The program's icon, from an embedded .ico file, for the platform that
    // takes it that way.
    void SetIcon(const unsigned char* data, std::size_t size);

    template <class T>
    void CreateForm(T*& reference) {
        reference = Adopt(std::make_unique<T>(this));
        if (!mainForm_) mainForm_ = reference;
    }
    TCustomForm* MainForm() const { return mainForm_; }

    // Shows the main form and dispatches events until it closes; returns
    // the exit code.
    int Run();
    void Terminate();

    // The program's file name without folder, cut at the first ".", every
    // letter after the first in lower case.
    std::string Title() const;
    std::string ExeName() const;

    // A modal message box titled with the application's title.
    void MessageBox(const std::string& text);

private:
    std::unique_ptr<plat::Platform> platform_;
    TCustomForm* mainForm_ = nullptr;
};

extern TApplication* Application;

}  // namespace vcl
