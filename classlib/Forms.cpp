/*
 * Builds forms from textual window descriptions, runs them, and holds the application object that
 * starts and ends the event loop. ReadDescription parses the text, creates controls through
 * registered factories, sets their properties and scales the design; Show then creates the
 * platform window. From there the platform reports painting, mouse, keyboard and activation to the
 * form, which hands them to its child controls as messages. The handlers share activeControl_ (the
 * focus), enteredControl_ (the control last sent CM_ENTER), hovered_ (under the pointer) and
 * capture_ (gets the mouse wherever it is).
 */
#include "Forms.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "StdCtrls.h"
#include "System.h"
#include "Text.h"

namespace vcl {

namespace {

// The cast accepts derived classes too, so an entry for TControl also takes a form.
template <class T>
bool Is(const TComponent& component) {
    return dynamic_cast<const T*>(&component) != nullptr;
}

// What a window description may set that the program has no use for: who
// takes it, and the check of its value, which is then dropped.
struct TIgnoredProperty {
    bool (*takes)(const TComponent& component);
    const char* name;
    bool (*check)(const TValue& value, std::string& error);
};
// ApplyProperties looks here before it calls SetProperty, so an entry hides a property of the same
// name that the class itself would handle.
const TIgnoredProperty kIgnoredProperties[] = {
    // The form is placed by Position: the place it was designed at is not used.
    {Is<TCustomForm>, "Left", CheckInteger},
    {Is<TCustomForm>, "Top", CheckInteger},
    // The frame's buttons are the system's, as its frame is.
    {Is<TCustomForm>, "BorderIcons", CheckSet},
    // The layout is designed at 96 pixels per inch and scaled for the screen
    // once read: these only confirm it.
    {Is<TCustomForm>, "PixelsPerInch", CheckInteger},
    {Is<TCustomForm>, "TextHeight", CheckInteger},
    // A font is chosen by its name, and every one takes Unicode text.
    {Is<TControl>, "Font.Charset", CheckIdent},
    // No hint pops up: the hints are for screen readers.
    {Is<TControl>, "ShowHint", CheckBoolean},
    {Is<TControl>, "ParentShowHint", CheckBoolean},
    // No form is shown modally.
    {Is<TButton>, "ModalResult", CheckInteger},
};

const TIgnoredProperty* FindIgnored(const TComponent& component, const std::string& name) {
    for (const TIgnoredProperty& entry : kIgnoredProperties)
        if (name == entry.name && entry.takes(component)) return &entry;
    return nullptr;
}

struct RegisteredClass {
    const char* name;
    TControlFactory factory;
};

// Created on first use, so RegisterClass may run from static initializers in other files, whatever
// their order. The class names are kept as pointers, not copies, and must stay valid as long as
// lookups are made.
std::vector<RegisteredClass>& Registry() {
    static std::vector<RegisteredClass> classes;
    return classes;
}

// The first entry with the name wins, so registering a name a second time does not replace its
// factory.
TControlFactory FindFactory(const std::string& className) {
    for (const RegisteredClass& entry : Registry()) {
        if (className == entry.name) return entry.factory;
    }
    return nullptr;
}

}  // namespace

void RegisterClass(const char* className, TControlFactory factory) { Registry().push_back({className, factory}); }

// ---- TCustomForm ----------------------------------------------------------

TCustomForm::TCustomForm(TComponent* owner) : TWinControl(owner) {}

// Left to the base class, the controls would be freed only after window_, which is destroyed as
// soon as this body ends.
TCustomForm::~TCustomForm() {
    // The controls go before the window they are drawn on.
    DestroyComponents();
}

bool TCustomForm::ReadDescription(const std::string& text, std::string& error) {
    TDescribedObject root;
    if (!ParseDescription(text, root, error)) return false;
    SetName(root.name);
    // A failure returns with the controls made so far still on the form, and without Loaded or any
    // scaling.
    if (!ApplyProperties(this, root, error) || !ReadChildren(root, this, error)) return false;
    // Loaded has to come before ScaleForPPI: it keeps the values just read as the 96-dpi design
    // that all scaling starts from.
    Loaded();
    // One flat loop also reaches nested controls, because ReadChildren passes the form to every
    // factory, whatever the parent.
    for (const auto& component : Components()) component->Loaded();
    screenPixelsPerInch_ = Sys().PixelsPerInch();
    ScaleForPPI(FittingDensity(screenPixelsPerInch_, Sys().NewWindowArea()));
    return true;
}

// Measures the design, not the current size, so the answer does not depend on an earlier scaling.
int TCustomForm::FittingDensity(int screenPixelsPerInch, const plat::WorkArea& area) {
    const plat::Rect design = DesignBounds();
    return FittingPixelsPerInch(screenPixelsPerInch, design.Width(), design.Height(), area);
}

// Lengths are scaled from the 96-dpi design, not from the current size, so repeated density
// changes do not add up rounding errors: a design width of 400 becomes 600 at 144 and is 400 again
// at 96.
void TCustomForm::ScaleForPPI(int ppi) {
    // A control grown under the pointer shrinks back at the density it grew at.
    HoverTo(nullptr);
    pixelsPerInch_ = ppi;
    // The form's own left and top are the unused design position; only its
    // client size scales.
    const plat::Rect design = DesignBounds();
    SetBounds(Left(), Top(), ScaledLength(design.Width(), ppi), ScaledLength(design.Height(), ppi));
    ScaleFontForPPI(ppi);
    for (TControl* control : Controls()) control->ScaleForPPI(ppi);
    // This comes last, since an alClient child has just taken its own scaled design bounds and
    // must be stretched over the form again.
    AlignControls();
}

// screenPixelsPerInch_ is the density the screen reports, pixelsPerInch_ the one the layout was
// made for; they differ when FittingDensity picks another value for the work area. The controls
// are rescaled only if the layout density changes. A density of zero or less just asks for the
// present client size.
void TCustomForm::DensityChanged(int pixelsPerInch, const plat::WorkArea& area, int& clientWidth,
                                 int& clientHeight) {
    if (pixelsPerInch > 0) {
        screenPixelsPerInch_ = pixelsPerInch;
        const int layout = FittingDensity(pixelsPerInch, area);
        if (layout != pixelsPerInch_) ScaleForPPI(layout);
    }
    clientWidth = Width();
    clientHeight = Height();
    InvalidateArea(ClientRect());
}

bool TCustomForm::ApplyProperties(TComponent* component, const TDescribedObject& described, std::string& error) {
    for (const TDescribedProperty& property : described.properties) {
        std::string why;
        const TIgnoredProperty* ignored = FindIgnored(*component, property.name);
        const bool taken = ignored ? ignored->check(property.value, why)
                                   : component->SetProperty(property.name, property.value, why);
        if (!taken) {
            error = "line " + std::to_string(property.line) + ": " + described.name + "." + property.name + ": " + why;
            return false;
        }
    }
    return true;
}

// Works depth first: a control has its name, parent and properties before its own children are
// created. A control that is no TWinControl is an error only if the description puts children in
// it.
bool TCustomForm::ReadChildren(const TDescribedObject& described, TWinControl* parent, std::string& error) {
    for (const TDescribedObject& child : described.children) {
        TControlFactory factory = FindFactory(child.className);
        if (!factory) {
            error = "line " + std::to_string(child.line) + ": unknown class " + child.className;
            return false;
        }
        TControl* control = factory(this);
        control->SetName(child.name);
        control->SetParent(parent);
        if (!ApplyProperties(control, child, error)) return false;
        if (!child.children.empty()) {
            auto* container = dynamic_cast<TWinControl*>(control);
            if (!container) {
                error = "line " + std::to_string(child.line) + ": " + child.name + " cannot hold controls";
                return false;
            }
            if (!ReadChildren(child, container, error)) return false;
        }
    }
    return true;
}

// Looks at the form's direct children only; an alClient control inside another container is not
// touched here.
void TCustomForm::AlignControls() {
    for (TControl* control : Controls()) {
        if (control->Align() == TAlign::alClient) control->SetBounds(0, 0, Width(), Height());
    }
}

// The form's Width and Height are its client size, so ClientWidth and ClientHeight go straight to
// SetWidth and SetHeight. Names missing from the table are left to TWinControl.
bool TCustomForm::SetProperty(const std::string& name, const TValue& value, std::string& error) {
    static const TPublished<TCustomForm> published[] = {
        {"ClientWidth", IntegerProperty<TCustomForm, &TCustomForm::SetWidth>},
        {"ClientHeight", IntegerProperty<TCustomForm, &TCustomForm::SetHeight>},
        {"BorderStyle",
         [](TCustomForm& f, const TValue& v, std::string& e) {
             static const char* const styles[] = {"bsNone", "bsSingle"};
             return ExpectEnum(v, styles, f.borderStyle_, e);
         }},
        {"Position",
         [](TCustomForm& f, const TValue& v, std::string& e) {
             static const char* const positions[] = {"poDesigned", "poScreenCenter"};
             return ExpectEnum(v, positions, f.position_, e);
         }},
        {"Color", [](TCustomForm& f, const TValue& v, std::string& e) { return ExpectColor(v, f.color_, e); }},
        {"OnShow",
         [](TCustomForm& f, const TValue& v, std::string& e) { return ExpectHandler(&f, v, f.OnShow, e); }},
    };
    if (const auto* property = FindPublished(published, name)) return property->set(*this, value, error);
    return TWinControl::SetProperty(name, value, error);
}

// Works once per form: Close leaves window_ set, so a later call returns at the first line.
void TCustomForm::Show() {
    if (window_) return;
    for (TControl* control : Controls()) {
        if (auto* focusable = dynamic_cast<TWinControl*>(control)) focusable->CreateWnd();
    }
    CreateWnd();
    plat::WindowParams params;
    params.title = Title();
    params.clientWidth = Width();
    params.clientHeight = Height();
    params.frameless = borderStyle_ == TFormBorderStyle::bsNone;
    params.centred = position_ == TPosition::poScreenCenter;
    params.background = ColorToRGB(color_);
    params.accessible = &accessibility_;
    params.pixelsPerInch = screenPixelsPerInch_;
    window_ = Sys().CreateWindow(params, *this);
    // OnShow runs when the window has been created but not yet told to show, so a handler can
    // still prepare the controls.
    DoShow();
    if (window_) window_->Show();
}

std::string TCustomForm::Title() const { return Application->Title(); }

void TCustomForm::DoShow() {
    if (OnShow) OnShow(this);
}

// closed_ makes a second call harmless and stops later painting and capture requests to the hidden
// window. With active_ cleared, a following Activated(false) does nothing.
void TCustomForm::Close() {
    // The window object stays until the form goes: a close usually comes
    // from inside one of its own event reports.
    if (!window_ || closed_) return;
    closed_ = true;
    window_->Hide();
    active_ = false;
    if (Application->MainForm() == this) Application->Terminate();
}

void TCustomForm::FocusControl(TWinControl* control) {
    if (!control || !control->CanFocus()) return;
    if (!active_) {
        // The control gets the focus when the window becomes active; until
        // then it is where the focus is, and shows so.
        if (control != enteredControl_) SetFocusedControl(control);
        activeControl_ = control;
        return;
    }
    // In an active window the change travels as WM_KILLFOCUS and WM_SETFOCUS, each naming the
    // other control. activeControl_ is changed before either is sent, so a handler that asks for
    // the focus again for the same control ends here.
    if (control == activeControl_) return;
    TWinControl* previous = activeControl_;
    activeControl_ = control;
    if (previous) previous->Perform(WM_KILLFOCUS, reinterpret_cast<std::uintptr_t>(control));
    control->Perform(WM_SETFOCUS, reinterpret_cast<std::uintptr_t>(previous));
}

// enteredControl_ is kept while the window is inactive, so getting the focus back on the same
// control sends no second CM_EXIT and CM_ENTER. It changes before the messages go out, so a focus
// change made by a handler starts from the new control.
void TCustomForm::SetFocusedControl(TWinControl* control) {
    activeControl_ = control;
    if (enteredControl_ != control) {
        TWinControl* left = enteredControl_;
        enteredControl_ = control;
        if (left) left->Perform(CM_EXIT);
        control->Perform(CM_ENTER);
    }
    Broadcast(CM_FOCUSCHANGED, 0, reinterpret_cast<std::intptr_t>(control), false);
    accessibility_.FocusMoved();
}

// Treats the tab order as a ring and tries each entry once, the current one last. With an empty
// list the loop does not run, so nothing is divided by zero.
void TCustomForm::SelectNext(bool forward, bool tabStopsOnly) {
    std::vector<TWinControl*> order = TabList();
    int count = static_cast<int>(order.size());
    int current = -1;
    for (int i = 0; i < count; ++i) {
        if (order[i] == activeControl_) current = i;
    }
    // With no current entry, the start is chosen so that the first step lands on an end: forward
    // goes from count - 1 to 0, backward from 0 to count - 1.
    if (current < 0) current = forward ? count - 1 : 0;
    for (int step = 1; step <= count; ++step) {
        // Adding count keeps the index from going negative, as % keeps the sign in C++: with three
        // controls, one step back from 0 gives (-1 % 3 + 3) % 3 = 2.
        TWinControl* candidate = order[((current + (forward ? step : -step)) % count + count) % count];
        if (candidate->CanFocus() && (!tabStopsOnly || candidate->TabStop())) {
            FocusControl(candidate);
            return;
        }
    }
}

void TCustomForm::InvalidateArea(const plat::Rect& r) {
    if (window_ && !closed_) window_->Invalidate(r);
}

void TCustomForm::UpdateArea(const plat::Rect& r) {
    if (window_ && !closed_) window_->Update(r);
}

void TCustomForm::SetCapture(TControl* control) {
    capture_ = control;
    if (window_ && !closed_) window_->CaptureMouse(true);
}

// Only the control that has the capture can give it up. capture_ is cleared before the window is
// told, so a loss reported in return finds no control to notify.
void TCustomForm::ReleaseCapture(TControl* control) {
    if (!control || capture_ != control) return;
    capture_ = nullptr;
    if (window_ && !closed_) window_->CaptureMouse(false);
}

// Ends a capture from outside the control, which is therefore told with WM_CAPTURECHANGED. The
// null test matters because Activated passes capture_ as it is, and null would match an empty
// capture_.
void TCustomForm::CancelCapture(TControl* control) {
    if (!control || capture_ != control) return;
    ReleaseCapture(control);
    control->Perform(WM_CAPTURECHANGED);
}

// Searches from the top of the stacking order down, so the later of two overlapping controls is
// found. Disabled controls count as well: they hide what lies beneath, and the mouse handlers then
// send them nothing.
TControl* TCustomForm::ControlAt(int x, int y) const {
    const std::vector<TControl*>& controls = Controls();
    for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
        if ((*it)->Visible() && (*it)->BoundsRect().Contains(x, y)) return *it;
    }
    return nullptr;
}

// hovered_ changes before the messages go out, so a handler that leads back here is compared with
// the new control.
void TCustomForm::HoverTo(TControl* control) {
    if (control == hovered_) return;
    TControl* left = hovered_;
    hovered_ = control;
    if (left) left->Perform(CM_MOUSELEAVE);
    if (control) control->Perform(CM_MOUSEENTER);
}

// A non-zero result from Perform means the message was used; with untilUsed set, the remaining
// children then do not see it.
void TCustomForm::Broadcast(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam, bool untilUsed) {
    for (TControl* control : Controls()) {
        if (control->Perform(msg, wParam, lParam) && untilUsed) return;
    }
}

void TCustomForm::PaintControl(plat::DeviceContext& dc) { dc.FillRect(ClientRect(), ColorToRGB(color_)); }

void TCustomForm::Paint(plat::DeviceContext& dc, const plat::Rect& dirty) {
    dc.SetOrigin(0, 0);
    dc.SetClip(dirty);
    // Where an opaque control covers all there is to paint, the form's own
    // colour would only be painted over.
    const plat::Rect shown = plat::Intersect(dirty, ClientRect());
    // The intersection equals shown only if the control contains all of it: when shown is 200 by
    // 100 at the origin, a control of 300 by 100 there passes and one of 150 by 100 does not.
    const bool covered = std::any_of(Controls().begin(), Controls().end(), [&](const TControl* control) {
        return control->Visible() && control->Opaque() && plat::Intersect(control->BoundsRect(), shown) == shown;
    });
    if (!covered) PaintControl(dc);
    for (TControl* control : Controls()) {
        if (!control->Visible()) continue;
        plat::Rect area = plat::Intersect(control->BoundsRect(), dirty);
        if (area.Empty()) continue;
        // The control draws from its own 0,0, while the clip area stays in form coordinates.
        dc.SetOrigin(control->Left(), control->Top());
        dc.SetClip(area);
        control->PaintControl(dc);
    }
    dc.SetOrigin(0, 0);
    dc.SetClip(dirty);
}

// The hover follows the pointer even during a capture, but the movement goes to the capturing
// control. Its coordinates can then be negative: for a control at left 40, x = 30 arrives as -10.
void TCustomForm::MouseMove(int x, int y) {
    HoverTo(ControlAt(x, y));
    TControl* target = capture_ ? capture_ : hovered_;
    if (target && target->Enabled())
        target->Perform(WM_MOUSEMOVE, 0, MakePoint(x - target->Left(), y - target->Top()));
}

// The hover is updated here too, in case no move was reported before the press. A double click
// sends WM_LBUTTONDBLCLK in place of WM_LBUTTONDOWN, not after it.
void TCustomForm::MouseDown(int x, int y, bool doubleClick) {
    HoverTo(ControlAt(x, y));
    TControl* target = capture_ ? capture_ : hovered_;
    if (!target || !target->Enabled()) return;
    target->Perform(doubleClick ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, MK_LBUTTON,
                    MakePoint(x - target->Left(), y - target->Top()));
}

void TCustomForm::MouseUp(int x, int y) {
    // Without a capture the release goes to whatever control is under the pointer, even if the
    // press began elsewhere.
    TControl* target = capture_ ? capture_ : ControlAt(x, y);
    if (target && target->Enabled())
        target->Perform(WM_LBUTTONUP, 0, MakePoint(x - target->Left(), y - target->Top()));
    // A press dragged out of the window is released out there, and no
    // crossing report follows. (A release inside may have clicked and run a
    // message box meanwhile: the pointer is no longer where it was.)
    if (!capture_ && !ClientRect().Contains(x, y)) HoverTo(nullptr);
}

// During a capture the hover is left to MouseMove, and MouseUp clears it if the button is released
// outside.
void TCustomForm::MouseLeftWindow() {
    if (!capture_) HoverTo(nullptr);
}

// The focused control sees the key first, and a non-zero result ends it there. A control that uses
// the arrow keys itself so keeps them from moving the focus.
void TCustomForm::KeyDown(int virtualKey, unsigned modifiers) {
    if (activeControl_ && activeControl_->Perform(WM_KEYDOWN, virtualKey, modifiers)) return;
    DialogKey(virtualKey, modifiers);
}

// Tab stops only at controls with TabStop set, while the arrows reach every control that can take
// the focus. Return and Escape are offered to the children in turn until one uses them.
void TCustomForm::DialogKey(int key, unsigned modifiers) {
    using namespace plat;
    if (key == VK_TAB && !(modifiers & (CtrlKey | AltKey)))
        SelectNext(!(modifiers & ShiftKey), true);
    else if ((key == VK_LEFT || key == VK_UP || key == VK_RIGHT || key == VK_DOWN) && !(modifiers & AltKey))
        SelectNext(key == VK_RIGHT || key == VK_DOWN, false);
    else if (key == VK_RETURN || key == VK_ESCAPE)
        Broadcast(CM_DIALOGKEY, key, modifiers, true);
}

void TCustomForm::KeyUp(int virtualKey, unsigned modifiers) {
    if (activeControl_) activeControl_->Perform(WM_KEYUP, virtualKey, modifiers);
}

// Control characters such as Tab (9), Return (13) and Escape (27) are dropped, since KeyDown deals
// with them as keys. A character the focused control does not use is offered to the children as a
// possible accelerator.
void TCustomForm::Char(char32_t ch, unsigned modifiers) {
    if (ch < 0x20 || ch == 0x7F || (modifiers & plat::CtrlKey)) return;
    if (activeControl_ && activeControl_->Perform(WM_CHAR, ch, modifiers)) return;
    Broadcast(CM_DIALOGCHAR, ch, modifiers, true);
}

void TCustomForm::Activated(bool active) {
    if (active == active_) return;
    // This must be set before the focus is handed out: FocusControl, reached through SelectNext,
    // sends WM_SETFOCUS only while active_ is true. activeControl_ outlasts deactivation, so the
    // same control gets the focus back.
    active_ = active;
    accessibility_.ActiveChanged(active);
    if (!active) {
        CancelCapture(capture_);
        if (activeControl_) activeControl_->Perform(WM_KILLFOCUS);
        accessibility_.FocusMoved();
        return;
    }
    if (!activeControl_ || !activeControl_->CanFocus()) {
        // Cleared so that SelectNext finds no current entry and begins with the first tab stop.
        activeControl_ = nullptr;
        SelectNext(true, true);
        return;
    }
    activeControl_->Perform(WM_SETFOCUS);
}

void TCustomForm::CloseRequested() { Close(); }

// Maximized, the form is the screen's size: the controls aligned to the
// client area follow it, the others keep their place, and what no control
// covers shows the form's colour.
void TCustomForm::Resized(int clientWidth, int clientHeight) {
    if (clientWidth == Width() && clientHeight == Height()) return;
    // The density and fonts stay as they are; the next ScaleForPPI starts from the design size
    // again.
    SetBounds(Left(), Top(), clientWidth, clientHeight);
    AlignControls();
    InvalidateArea(ClientRect());
}

void TCustomForm::MouseCaptureLost() {
    // The window has lost it already: only the control is told.
    TControl* control = capture_;
    // Cleared before the message, so a handler that calls ReleaseCapture finds nothing left to
    // release.
    capture_ = nullptr;
    if (control) control->Perform(WM_CAPTURECHANGED);
}

// ---- TApplication ---------------------------------------------------------

namespace {
TApplication theApplication;
}  // namespace

// The pointer is set before any constructor runs, but the object is constructed only with this
// file's statics, so initializers in other files cannot count on it being ready.
TApplication* Application = &theApplication;

TApplication::TApplication() : TComponent(nullptr) {}

// platform_ is destroyed before the base class destructor runs, so forms left for ~TComponent to
// free would outlive their platform.
TApplication::~TApplication() {
    // Forms hold fonts and bitmaps of the platform, so they go first.
    DestroyComponents();
    InstallPlatform(nullptr);
}

bool TApplication::Initialize(std::unique_ptr<plat::Platform> platform) {
    // Starting again (tests do) frees what the last run made on the old platform.
    DestroyComponents();
    // The form it pointed to has just been freed.
    mainForm_ = nullptr;
    platform_ = std::move(platform);
    // Installed before Open, because the failure message calls Title(), which asks Sys() for the
    // program path.
    InstallPlatform(platform_.get());
    std::string error;
    if (platform_->Open(error)) return true;
    std::fprintf(stderr, "%s: %s\n", Title().c_str(), error.c_str());
    return false;
}

void TApplication::SetIcon(const unsigned char* data, std::size_t size) { Sys().SetIcon(data, size); }

// The loop ends when the main form closes and calls Terminate. Without a main form nothing here
// would do that, so the loop is not entered.
int TApplication::Run() {
    if (!mainForm_) return 0;
    mainForm_->Show();
    return Sys().Run();
}

void TApplication::Terminate() { Sys().Quit(0); }

std::string TApplication::ExeName() const { return Sys().ProgramPath(); }

// Takes the file name up to its first dot and lowers all but the first character: NOTES.exe gives
// "Notes". The first character is measured in UTF-8 bytes so that it is not split, and an empty
// name returns before that.
std::string TApplication::Title() const {
    std::string title = ExtractFileName(ExeName());
    title = title.substr(0, title.find('.'));
    if (title.empty()) return title;
    const std::size_t first = plat::Utf8CharLength(title, 0);
    return title.substr(0, first) + Sys().LowerCase(title.substr(first));
}

// Without a main form the box is given no owner window.
void TApplication::MessageBox(const std::string& text) {
    Sys().MessageBox(mainForm_ ? mainForm_->Handle() : nullptr, Title(), text);
}

}  // namespace vcl
