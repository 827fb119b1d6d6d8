#include "X11Window.h"

#include "Keysyms.h"
#include "PropertyRequests.h"

#include "Text.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

namespace plat::x11 {

namespace {

constexpr long kEventMask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask |
                            ButtonReleaseMask | PointerMotionMask | EnterWindowMask | LeaveWindowMask |
                            FocusChangeMask | StructureNotifyMask;

// The double-click limits of the classic Windows defaults.
constexpr Time kDoubleClickMs = 500;
constexpr int kDoubleClickSlop = 4;

Bool IsMapNotifyOf(Display*, XEvent* event, XPointer window) {
    return event->type == MapNotify && event->xmap.window == *reinterpret_cast<::Window*>(window);
}

// Real activation changes; grabs and pointer-following focus only look like them.
bool CountsForActivation(const XFocusChangeEvent& event) {
    if (event.mode != NotifyNormal && event.mode != NotifyWhileGrabbed) return false;
    return event.detail == NotifyAncestor || event.detail == NotifyVirtual ||
           event.detail == NotifyNonlinear || event.detail == NotifyNonlinearVirtual;
}

// A change of one window's property.
struct PropertyOf {
    ::Window window;
    Atom property;
};

Bool IsChangeOf(Display*, XEvent* event, XPointer wanted) {
    const auto* change = reinterpret_cast<const PropertyOf*>(wanted);
    return event->type == PropertyNotify && event->xproperty.window == change->window &&
           event->xproperty.atom == change->property;
}

// How long a dialog waits before its map for the window manager to say how
// large its frame will be: KWin answers within 10 ms.
constexpr int kFrameExtentsWaitMs = 100;

Bool IsFocusInOf(Display*, XEvent* event, XPointer window) {
    return event->type == FocusIn && event->xfocus.window == *reinterpret_cast<::Window*>(window) &&
           CountsForActivation(event->xfocus);
}

// A key as screen readers take it: `keysym`, `text` and `length` are what
// XLookupString made of it.
linux_desktop::KeyReport ReaderKey(const XKeyEvent& event, bool press, KeySym keysym, const char* text, int length) {
    linux_desktop::KeyReport key;
    key.press = press;
    key.state = event.state;
    key.keysym = linux_desktop::Keysym(keysym);
    key.character = linux_desktop::TypedCharacter(key.keysym, text, length);
    const char* name = keysym != NoSymbol ? XKeysymToString(keysym) : nullptr;
    key.name = name ? name : "";
    key.keycode = event.keycode;
    key.time = std::uint32_t(event.time);
    return key;
}

// The modifiers of a key event's state, as Windows names them.
unsigned ModifiersOf(unsigned state) {
    unsigned modifiers = 0;
    if (state & ShiftMask) modifiers |= ShiftKey;
    if (state & ControlMask) modifiers |= CtrlKey;
    if (state & Mod1Mask) modifiers |= AltKey;
    return modifiers;
}

// Whether a key event's state has NumLock on. Which modifier NumLock locks
// is the keyboard map's choice (Mod2 in the usual ones); Xlib keeps the map
// once a key has been read.
bool NumLockOn(Display* display, unsigned state) { return state & XkbKeysymToModifiers(display, XK_Num_Lock); }

// A window's fixed size (`bounds`), its place where it is centred, its
// input and its class.
void SetHints(Display* display, ::Window w, const Rect& bounds, bool centred, int x, int y) {
    XSizeHints size{};
    size.flags = PSize | PMinSize | PMaxSize;
    size.x = x;
    size.y = y;
    size.width = size.min_width = size.max_width = bounds.right;
    size.height = size.min_height = size.max_height = bounds.bottom;
    if (centred) {
        // Our position is the client's own, not the frame's: the frame is
        // only known once the window manager has put it round us.
        size.flags |= PPosition | USPosition | PWinGravity;
        size.win_gravity = StaticGravity;
    }
    XWMHints hints{};
    hints.flags = InputHint | StateHint;
    hints.input = True;
    hints.initial_state = NormalState;
    char className[] = "Autorun";
    XClassHint classHint{className, className};
    XSetWMProperties(display, w, nullptr, nullptr, nullptr, 0, &size, &hints, &classHint);
}

void SetTitle(Display* display, ::Window w, const Atoms& atoms, const std::string& title) {
    // The legacy names in Latin-1 where the title fits it; otherwise in UTF-8,
    // which every current desktop reads there too. Xlib's own conversion
    // depends on the C locale the program runs in, and drops what it cannot map.
    std::string latin1;
    const bool fits = ToLatin1(title, latin1);
    const Atom legacyType = fits ? XA_STRING : atoms.utf8String;
    const std::string& legacy = fits ? latin1 : title;
    for (Atom property : {XA_WM_NAME, XA_WM_ICON_NAME})
        XChangeProperty(display, w, property, legacyType, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(legacy.data()), int(legacy.size()));
    XChangeProperty(display, w, atoms.netWmName, atoms.utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), int(title.size()));
}

// A modal dialog's type, state and owner.
void SetDialogRole(Display* display, ::Window w, const Atoms& atoms, const DialogRole& dialog) {
    const Atom type = atoms.netWmWindowTypeDialog, state = atoms.netWmStateModal;
    XChangeProperty(display, w, atoms.netWmWindowType, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&type), 1);
    XChangeProperty(display, w, atoms.netWmState, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&state), 1);
    if (dialog.transientFor != None) XSetTransientForHint(display, w, dialog.transientFor);
}

}  // namespace

X11Window::X11Window(Connection& connection, const SystemColors& colors, const WindowParams& params,
                     WindowEvents& events, const std::vector<unsigned long>& icon, const DialogRole* dialog)
    : connection_(connection),
      display_(connection.display()),
      events_(events),
      bounds_{0, 0, std::max(1, params.clientWidth), std::max(1, params.clientHeight)},
      framedAndCentred_(!params.frameless && params.centred),
      area_(params.centred ? connection.NewWindowArea().usable : Rect{}) {
    const int x = params.centred ? area_.left + (area_.Width() - bounds_.right) / 2 : 0;
    const int y = params.centred ? area_.top + (area_.Height() - bounds_.bottom) / 2 : 0;

    XSetWindowAttributes attributes{};
    // No background: the server would clear exposed parts to it before we
    // copy the picture back, a flash of the wrong colour.
    attributes.background_pixmap = None;
    attributes.border_pixel = 0;
    attributes.colormap = connection.colormap();
    attributes.event_mask = kEventMask;
    window_ = OwnedWindow(
        display_, XCreateWindow(display_, connection.root(), x, y, unsigned(bounds_.right),
                                unsigned(bounds_.bottom), 0, connection.depth(), InputOutput,
                                connection.visual(),
                                CWBackPixmap | CWBorderPixel | CWColormap | CWEventMask,
                                &attributes));
    backBuffer_ = OwnedPixmap(display_, XCreatePixmap(display_, window_.get(), unsigned(bounds_.right),
                                                      unsigned(bounds_.bottom),
                                                      unsigned(connection.depth())));
    XGCValues values{};
    values.graphics_exposures = False;
    copyGc_ = OwnedGC(display_, XCreateGC(display_, window_.get(), GCGraphicsExposures, &values));
    dc_ = std::make_unique<X11DeviceContext>(colors, connection, backBuffer_.get());

    SetProperties(params, x, y, icon, dialog);
    // A centred window hears of its frame's extents as the window manager
    // sets them; its own properties above are set before it listens.
    if (!area_.Empty()) XSelectInput(display_, window_.get(), kEventMask | PropertyChangeMask);
    connection.Register(window_.get(), *this);
    if (params.accessible) connection.accessibility().AddWindow(window_.get(), *params.accessible);
    dirty_ = bounds_;
}

X11Window::~X11Window() { Hide(); }

void X11Window::SetProperties(const WindowParams& params, int x, int y,
                              const std::vector<unsigned long>& icon, const DialogRole* dialog) {
    const Atoms& atoms = connection_.atoms();
    const ::Window w = window_.get();
    SetHints(display_, w, bounds_, params.centred, x, y);
    SetTitle(display_, w, atoms, params.title);
    Atom deleteWindow = atoms.wmDeleteWindow;
    XSetWMProtocols(display_, w, &deleteWindow, 1);
    const long pid = long(getpid());
    XChangeProperty(display_, w, atoms.netWmPid, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    if (params.frameless) {
        // flags, functions, decorations, input mode, status: decorations only, none.
        const long motif[5] = {2, 0, 0, 0, 0};
        XChangeProperty(display_, w, atoms.motifWmHints, atoms.motifWmHints, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(motif), 5);
    }
    if (!icon.empty())
        XChangeProperty(display_, w, atoms.netWmIcon, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(icon.data()), int(icon.size()));
    if (dialog) SetDialogRole(display_, w, atoms, *dialog);
}

void X11Window::Show() {
    if (!window_) return;
    ::Window w = window_.get();
    if (!area_.Empty()) {
        // How large the frame will be, asked before the map: some window
        // managers say so only when asked (KWin), some only after the map
        // (fluxbox), some by themselves before it (openbox). Nobody hears it
        // where none runs.
        XEvent request{};
        request.xclient.type = ClientMessage;
        request.xclient.window = w;
        request.xclient.message_type = connection_.atoms().netRequestFrameExtents;
        request.xclient.format = 32;
        XSendEvent(display_, connection_.root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
        // A dialog is worth a moment's wait for the answer, to show up
        // centred at once; the launcher's frameless window is not.
        if (framedAndCentred_ && connection_.WindowManagerRunning() && AwaitFrameExtents()) CentreFrame();
    }
    XMapRaised(display_, w);
    shown_ = true;
    // Without a window manager nobody hands a new window the focus, and the
    // request succeeds at once: nobody redirects the map, so the window is
    // already viewable. Under one it is not yet, the request fails unheard,
    // and the manager gives the focus itself. Where the focus went tells
    // which, in the round trip that also queues the exposure, so the first
    // paint already shows the window active.
    XSetInputFocus(display_, w, RevertToParent, CurrentTime);
    ::Window focus = None;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    if (focus == w) {
        SetActive(true);
        return;
    }
    // Extents the window manager sets from now on come as a PropertyNotify,
    // and the frame is centred for them then.
    XEvent mapped;
    XIfEvent(display_, &mapped, IsMapNotifyOf, reinterpret_cast<XPointer>(&w));
    XFlush(display_);
}

bool X11Window::AwaitFrameExtents() {
    PropertyOf extents{window_.get(), connection_.atoms().netFrameExtents};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kFrameExtentsWaitMs);
    XFlush(display_);
    for (;;) {
        XEvent event;
        if (XCheckIfEvent(display_, &event, IsChangeOf, reinterpret_cast<XPointer>(&extents))) return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd connection{ConnectionNumber(display_), POLLIN, 0};
        if (poll(&connection, 1, int(left.count())) > 0) XEventsQueued(display_, QueuedAfterReading);
    }
}

void X11Window::CentreFrame() {
    unsigned long extents[4];
    if (!ReadProperty(display_, window_.get(), connection_.atoms().netFrameExtents, XA_CARDINAL, extents, 4))
        return;
    // Moved only for a frame of another size than it was centred for: not
    // back from wherever the user has put it since.
    if (std::equal(extents, extents + 4, centredFor_.begin())) return;
    std::copy(extents, extents + 4, centredFor_.begin());
    const int left = int(extents[0]), right = int(extents[1]), top = int(extents[2]), bottom = int(extents[3]);
    // Centred where it was placed, even if the pointer has moved since.
    const int frameWidth = bounds_.right + left + right, frameHeight = bounds_.bottom + top + bottom;
    XMoveWindow(display_, window_.get(), area_.left + (area_.Width() - frameWidth) / 2 + left,
                area_.top + (area_.Height() - frameHeight) / 2 + top);
}

void X11Window::Hide() {
    if (!window_) return;
    *alive_ = false;
    connection_.accessibility().RemoveWindow(window_.get());
    connection_.Unregister(window_.get());
    dc_.reset();
    copyGc_.reset();
    backBuffer_.reset();
    window_.reset();
    XFlush(display_);
}

void X11Window::Invalidate(const Rect& r) {
    if (window_) dirty_ = Union(dirty_, Intersect(r, bounds_));
}

void X11Window::Update(const Rect& r) {
    if (!window_) return;
    // Between the map and the first exposure nothing is on screen to bring
    // up to date: that exposure paints it all.
    if (shown_ && !painted_) {
        Invalidate(r);
        return;
    }
    PaintNow(r);
    XFlush(display_);
}

void X11Window::Activate() {
    if (window_) connection_.Activate(window_.get());
}

void X11Window::CaptureMouse(bool) {
    // Nothing to do: from a press to its release X's implicit grab already
    // sends every pointer event to this window, and the controls capture
    // the mouse only for that long.
}

void X11Window::PaintPending() {
    if (std::exchange(frameExtentsChanged_, false)) CentreFrame();
    if (dirty_.Empty()) return;
    const Rect r = std::exchange(dirty_, Rect{});
    PaintNow(r);
}

void X11Window::PaintNow(const Rect& area) {
    const Rect r = Intersect(area, bounds_);
    if (r.Empty() || !window_) return;
    // The first frame of a mapped window goes straight onto it, as nothing
    // is on screen yet to keep from flickering: a full-window copy fewer
    // before it shows. Every later paint goes through the back buffer,
    // which then holds what each paint painted, and is copied from there.
    const bool firstFrame = shown_ && !painted_ && r == bounds_;
    if (firstFrame) dc_->Retarget(window_.get());
    dc_->Reset(r);
    auto alive = alive_;
    events_.Paint(*dc_, r);
    if (!*alive) return;
    if (firstFrame) {
        dc_->Retarget(backBuffer_.get());
    } else {
        CopyToScreen(r);
    }
    if (r == bounds_ && !std::exchange(painted_, true)) connection_.NoteFramePainted();
}

void X11Window::CopyToScreen(const Rect& r) {
    XCopyArea(display_, backBuffer_.get(), window_.get(), copyGc_.get(), r.left, r.top,
              unsigned(r.Width()), unsigned(r.Height()), r.left, r.top);
}

void X11Window::HandleEvent(XEvent& event) {
    switch (event.type) {
        case Expose:
            if (!painted_) {
                dirty_ = {};
                PaintNow(bounds_);
            } else {
                // The back buffer holds only what was painted since the
                // first frame: what came to light is painted again.
                Invalidate({event.xexpose.x, event.xexpose.y, event.xexpose.x + event.xexpose.width,
                            event.xexpose.y + event.xexpose.height});
            }
            break;
        case KeyPress:
        case KeyRelease:
            OnKey(event.xkey, event.type == KeyPress);
            break;
        case ButtonPress:
        case ButtonRelease:
            OnButton(event.xbutton, event.type == ButtonPress);
            break;
        case MotionNotify:
            connection_.NoteTime(event.xmotion.time);
            events_.MouseMove(event.xmotion.x, event.xmotion.y);
            break;
        case EnterNotify:
        case LeaveNotify:
            OnCrossing(event.xcrossing);
            break;
        case FocusIn:
        case FocusOut:
            OnFocus(event.xfocus);
            break;
        case PropertyNotify:
            // A frame that came, or changed, after the map (fluxbox sets its
            // extents only then): centred again once the loop is idle, so
            // that the first frame does not wait for the round trip.
            if (event.xproperty.atom == connection_.atoms().netFrameExtents && event.xproperty.state == PropertyNewValue)
                frameExtentsChanged_ = true;
            break;
        case ClientMessage:
            if (event.xclient.message_type == connection_.atoms().wmProtocols &&
                Atom(event.xclient.data.l[0]) == connection_.atoms().wmDeleteWindow)
                events_.CloseRequested();
            break;
        default:
            break;
    }
}

void X11Window::OnKey(XKeyEvent& event, bool press) {
    connection_.NoteTime(event.time);
    using linux_desktop::Keysym;
    const linux_desktop::VirtualKey key =
        linux_desktop::TranslateKey(Keysym(XLookupKeysym(&event, 0)), ModifiersOf(event.state),
                                    NumLockOn(display_, event.state));
    char text[8] = {};
    KeySym typed = NoSymbol;
    linux_desktop::Accessibility& readers = connection_.accessibility();
    const bool offered = readers.TakesKeys();
    const int length = press || offered ? XLookupString(&event, text, sizeof text, &typed, nullptr) : 0;

    auto alive = alive_;
    // A screen reader hears a key first, and may keep it for its own commands.
    if (offered && (readers.OfferKey(ReaderKey(event, press, typed, text, length)) || !*alive)) return;
    if (key.code) {
        if (press)
            events_.KeyDown(key.code, key.modifiers);
        else
            events_.KeyUp(key.code, key.modifiers);
        if (!*alive) return;
    }
    if (!press) return;
    if (const char32_t ch = linux_desktop::TypedCharacter(Keysym(typed), text, length)) events_.Char(ch, key.modifiers);
    if (!*alive) return;
    // Alt+F4 asks a window to close, as the system's menu does on Windows.
    // A window manager binds it itself; without one, nobody would.
    if (key.code == VK_F4 && (key.modifiers & (AltKey | CtrlKey)) == AltKey && !connection_.WindowManagerRunning())
        events_.CloseRequested();
}

void X11Window::OnButton(const XButtonEvent& event, bool press) {
    connection_.NoteTime(event.time);
    if (press && event.button <= Button3) TakeFocusOnClick();
    if (event.button != Button1) {
        // Not reported, but a press of another button between two clicks
        // keeps them from pairing, as on Windows; wheel steps do not.
        if (press && event.button <= Button3) clickCanPair_ = false;
        return;
    }
    if (!press) {
        events_.MouseUp(event.x, event.y);
        return;
    }
    const bool doubleClick = clickCanPair_ && event.time - lastClickTime_ <= kDoubleClickMs &&
                             std::abs(event.x - lastClickX_) <= kDoubleClickSlop &&
                             std::abs(event.y - lastClickY_) <= kDoubleClickSlop;
    // A third click starts a new pair, as on Windows.
    clickCanPair_ = !doubleClick;
    lastClickTime_ = event.time;
    lastClickX_ = event.x;
    lastClickY_ = event.y;
    events_.MouseDown(event.x, event.y, doubleClick);
}

void X11Window::OnCrossing(const XCrossingEvent& event) {
    connection_.NoteTime(event.time);
    // The server reports the pointer entering whenever it comes to be over
    // the window, moved or not: the window mapped under it, a window that
    // covered it gone, a grab elsewhere ended. And leaving whenever it stops
    // being ours to follow: moved or warped away, or grabbed by another
    // client (a window manager's move, a menu). Crossings to and from a
    // window inside ours are neither; we make none, but a toolkit may.
    if (event.detail == NotifyInferior) return;
    if (event.type == EnterNotify)
        events_.MouseMove(event.x, event.y);
    else
        events_.MouseLeftWindow();
}

void X11Window::OnFocus(const XFocusChangeEvent& event) {
    if (!CountsForActivation(event)) return;
    if (event.type == FocusIn) {
        SetActive(true);
        return;
    }
    if (!active_) return;
    // Focus that leaves only to come straight back (a window manager
    // re-focusing us, say) is no change; reporting it would flicker.
    ::Window w = window_.get();
    XEvent back;
    if (XCheckIfEvent(display_, &back, IsFocusInOf, reinterpret_cast<XPointer>(&w))) return;
    SetActive(false);
}

void X11Window::TakeFocusOnClick() {
    if (active_ || connection_.WindowManagerRunning()) return;
    ::Window w = window_.get();
    connection_.Activate(w);
    // As in Show: where the focus is now tells whether it came, and the
    // activation is reported before the click that brought it.
    ::Window focus = None;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    if (focus == w) SetActive(true);
}

void X11Window::SetActive(bool active) {
    if (std::exchange(active_, active) != active) events_.Activated(active);
}

void X11Window::ReportPointer() const {
    if (!window_) return;
    ::Window root = None, child = None;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned mask = 0;
    bool sameScreen = XQueryPointer(display_, window_.get(), &root, &child, &rootX, &rootY, &x, &y, &mask);
    if (sameScreen && bounds_.Contains(x, y))
        events_.MouseMove(x, y);
    else
        events_.MouseLeftWindow();
}

}  // namespace plat::x11
