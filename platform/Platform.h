// The narrow interface between our class library and the operating system.
// Everything above it is portable C++; each platform layer (X11, Win32)
// implements it once, seeing this folder and nothing of the class library.
// A layer's types derive from the ones here, and of namespace plat itself a
// layer defines only its factory, so that one program can link several
// layers and choose one as it starts.
// Numbers and flags follow the Windows conventions so the Win32 layer can
// pass them straight through.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace plat {

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Empty() const { return right <= left || bottom <= top; }
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool operator==(const Rect& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const Rect& o) const { return !(*this == o); }
};

inline Rect Union(const Rect& a, const Rect& b) {
    if (a.Empty()) return b;
    if (b.Empty()) return a;
    return {a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top,
            a.right > b.right ? a.right : b.right, a.bottom > b.bottom ? a.bottom : b.bottom};
}

// The common part, or an empty rectangle.
inline Rect Intersect(const Rect& a, const Rect& b) {
    Rect r{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
           a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
    return r.Empty() ? Rect{} : r;
}

inline Rect Inset(const Rect& r, int by) { return {r.left + by, r.top + by, r.right - by, r.bottom - by}; }
// Right and down by the same amount, as a pushed caption moves.
inline Rect Offset(const Rect& r, int by) { return {r.left + by, r.top + by, r.right + by, r.bottom + by}; }

// The one rounding rule of a layout on a screen of `ppi` pixels per inch: a
// length of the 96-dpi design times ppi / 96, rounded half away from zero as
// MulDiv rounds. Every scaled coordinate, size and font height goes through
// it, in the class library and in the platform layers' own windows alike.
constexpr int ScaledLength(int designLength, int ppi) {
    const long long product = static_cast<long long>(designLength) * ppi;
    return static_cast<int>(product >= 0 ? (product + 48) / 96 : -((-product + 48) / 96));
}

// Where a window opens or has moved to: its monitor and that monitor's work
// area, the monitor less the panels and docks the desktop keeps clear, in
// screen pixels; both empty where the system does not tell.
struct WorkArea {
    Rect monitor, usable;
};

// A resolved colour as GDI's COLORREF: 0x00BBGGRR. System colours are resolved
// by the platform's SysColor before they reach a device context.
using ColorRef = std::uint32_t;
constexpr ColorRef Rgb(int r, int g, int b) {
    return ColorRef(r & 0xFF) | (ColorRef(g & 0xFF) << 8) | (ColorRef(b & 0xFF) << 16);
}
constexpr int RedOf(ColorRef c) { return int(c & 0xFF); }
constexpr int GreenOf(ColorRef c) { return int((c >> 8) & 0xFF); }
constexpr int BlueOf(ColorRef c) { return int((c >> 16) & 0xFF); }

// The Windows system colours the program draws with, once for every list
// of them: each one's role here, its number as GetSysColor numbers it, and
// Windows' own name for it (COLOR_BTNFACE), from which the class library
// names its colour constants and identifiers (clBtnFace).
#define AUTORUN_SYSTEM_COLORS(X)                        \
    X(ActiveCaption, 2, ActiveCaption)                  \
    X(InactiveCaption, 3, InactiveCaption)              \
    X(WindowFrame, 6, WindowFrame)                      \
    X(WindowText, 8, WindowText)                        \
    X(CaptionText, 9, CaptionText)                      \
    X(ButtonFace, 15, BtnFace)                          \
    X(ButtonShadow, 16, BtnShadow)                      \
    X(ButtonText, 18, BtnText)                          \
    X(InactiveCaptionText, 19, InactiveCaptionText)     \
    X(ButtonHighlight, 20, BtnHighlight)                \
    X(DarkShadow3D, 21, 3DDkShadow)                     \
    X(Light3D, 22, 3DLight)

// The system colours by role; any other of GetSysColor's numbers is an
// index too, without a name.
enum class SysColorIndex : int {
#define AUTORUN_SYSTEM_COLOR_ROLE(role, number, windowsName) role = number,
    AUTORUN_SYSTEM_COLORS(AUTORUN_SYSTEM_COLOR_ROLE)
#undef AUTORUN_SYSTEM_COLOR_ROLE
};

// The colours of the system's user interface, as a platform gives them.
class SystemColors {
public:
    virtual ~SystemColors() = default;
    virtual ColorRef SysColor(SysColorIndex index) const = 0;
};

// DrawEdge kinds and sides, as the Windows user-interface library numbers them.
enum : unsigned {
    BDR_RAISEDOUTER = 0x0001,
    BDR_SUNKENOUTER = 0x0002,
    BDR_RAISEDINNER = 0x0004,
    BDR_SUNKENINNER = 0x0008,
    BF_LEFT = 0x0001,
    BF_TOP = 0x0002,
    BF_RIGHT = 0x0004,
    BF_BOTTOM = 0x0008,
    BF_TOPLEFT = BF_LEFT | BF_TOP,
    BF_BOTTOMRIGHT = BF_RIGHT | BF_BOTTOM,
    BF_RECT = BF_TOPLEFT | BF_BOTTOMRIGHT,
};

// DrawText flags we use.
enum : unsigned {
    DT_CENTER = 0x0001,
    DT_VCENTER = 0x0004,
    DT_SINGLELINE = 0x0020,
};

enum class BrushStyle { Solid, Clear };
enum class BkMode { Transparent = 1, Opaque = 2 };

struct FontRequest {
    std::string name;  // a Windows family name ("MS Sans Serif", "Arial")
    int height = -11;  // Windows convention: negative is the character height in pixels
    bool bold = false;
    bool operator==(const FontRequest& o) const {
        return name == o.name && height == o.height && bold == o.bold;
    }
};

// A font of the platform's font cache, valid until the platform is shut
// down; each layer derives its own, which only that layer reads.
class Font {
public:
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

protected:
    Font() = default;
    ~Font() = default;
};

// A picture whose pixels are made as they are drawn, for one too large to be
// worth holding whole: the platform asks for the area it draws, and is given
// it a few rows at a time, in the screen's own pixels (4 bytes: blue, green,
// red, unused).
class PictureSource {
public:
    virtual ~PictureSource() = default;
    // Hands the pixels of `area` (the picture's own) to `take`, top to
    // bottom: `rows` rows from picture row `top`, `stride` bytes apart, each
    // from column area.left.
    using Rows = std::function<void(int top, int rows, const std::uint8_t* pixels, std::size_t stride)>;
    virtual void Make(const Rect& area, const Rows& take) = 0;
};

// A picture in device form, made once from decoded pixels.
class Bitmap {
public:
    virtual ~Bitmap() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
};

// What a canvas draws on. Coordinates are relative to the current origin and
// every operation is clipped to the current clip rectangle. The state (pen,
// brush, font, text and background colour, background mode) is that of a GDI
// device context.
class DeviceContext {
public:
    virtual ~DeviceContext() = default;

    virtual void SetOrigin(int x, int y) = 0;                   // in window pixels
    virtual void SetClip(const Rect& windowRect) = 0;            // in window pixels
    virtual void SetPen(ColorRef color, int width) = 0;
    virtual void SetBrush(ColorRef color, BrushStyle style) = 0;
    virtual void SetFont(const Font* font) = 0;
    virtual void SetTextColor(ColorRef color) = 0;
    virtual void SetBkColor(ColorRef color) = 0;
    virtual void SetBkMode(BkMode mode) = 0;

    // GDI's Rectangle: the outline in the pen, the inside in the brush.
    virtual void Rectangle(int left, int top, int right, int bottom) = 0;
    virtual void FillRect(const Rect& r, ColorRef color) = 0;
    virtual void DrawEdge(const Rect& r, unsigned edge, unsigned sides) = 0;
    // "&" is hidden and underlines the next letter; "&&" shows one "&".
    virtual void DrawText(const std::string& text, const Rect& r, unsigned flags) = 0;
    virtual void DrawFocusRect(const Rect& r) = 0;
    // The classic push-button frame and face of the system (no caption).
    virtual void DrawPushButtonFrame(const Rect& r, bool pushed) = 0;
    virtual void DrawBitmap(const Bitmap& bitmap, int x, int y) = 0;
};

// Virtual-key codes, as Windows numbers them. A letter's code is its capital
// ('A'..'Z'), a digit's its own ('0'..'9'); F1..F24 follow each other.
enum : int {
    VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_CONTROL = 0x11,
    VK_MENU = 0x12,  // Alt
    VK_PAUSE = 0x13, VK_CAPITAL = 0x14, VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT = 0x22,
    VK_END = 0x23, VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28,
    VK_INSERT = 0x2D, VK_DELETE = 0x2E,
    VK_APPS = 0x5D,  // the context-menu key
    VK_NUMPAD0 = 0x60,  // the keypad's digits with NumLock on, up to VK_NUMPAD0 + 9
    VK_DECIMAL = 0x6E,  // and its decimal point
    VK_F1 = 0x70, VK_F4 = 0x73,
};

enum : unsigned { ShiftKey = 1, CtrlKey = 2, AltKey = 4 };

// What a top-level window reports. Every call comes from the event loop, on
// the one user-interface thread.
class WindowEvents {
public:
    virtual ~WindowEvents() = default;
    // Paint `dirty` (window pixels) on `dc`; the platform shows the result
    // only when the call returns.
    virtual void Paint(DeviceContext& dc, const Rect& dirty) = 0;
    virtual void MouseMove(int x, int y) = 0;
    // The left button, the only one the program answers; the others are
    // not reported.
    virtual void MouseDown(int x, int y, bool doubleClick) = 0;
    virtual void MouseUp(int x, int y) = 0;
    virtual void MouseLeftWindow() = 0;
    virtual void KeyDown(int virtualKey, unsigned modifiers) = 0;
    virtual void KeyUp(int virtualKey, unsigned modifiers) = 0;
    // A typed character (after the keyboard layout), with the modifiers held.
    virtual void Char(char32_t ch, unsigned modifiers) = 0;
    virtual void Activated(bool active) = 0;
    // A close request from outside (window manager, system menu).
    virtual void CloseRequested() = 0;
    // The system took the mouse capture away (another window captured it,
    // or the capture ended without our release): a press in progress is
    // cancelled. Platforms whose pointer grab cannot be taken away never
    // report it.
    virtual void MouseCaptureLost() {}
    // The system gave the window another client size (maximized, restored).
    // Platforms whose windows keep their size never report it.
    virtual void Resized(int /*clientWidth*/, int /*clientHeight*/) {}
    // The window is on a screen of another density (pixels per inch) than
    // its client size was laid out for, in `area`: at creation or after a
    // move. The client size is the window's; it is set to the size the
    // window should take there. Windows whose layout ignores the density
    // leave it.
    virtual void DensityChanged(int /*pixelsPerInch*/, const WorkArea& /*area*/, int& /*clientWidth*/,
                                int& /*clientHeight*/) {}
};

class AccessibleContent;  // the accessibility block below

struct WindowParams {
    std::string title;
    int clientWidth = 0, clientHeight = 0;
    int pixelsPerInch = 96;  // the screen's density the client size is laid out for
    bool frameless = true;
    bool centred = true;
    ColorRef background = 0;
    // What the window shows to screen readers; null for none.
    AccessibleContent* accessible = nullptr;
};

class Window {
public:
    virtual ~Window() = default;
    // Map the window, honouring the show mode whoever started the program
    // asked for where the platform has one.
    virtual void Show() = 0;
    // Destroy the on-screen window; no event is reported afterwards.
    virtual void Hide() = 0;
    // Mark window pixels for painting once the event loop is idle.
    virtual void Invalidate(const Rect& r) = 0;
    // Paint window pixels now and show them before returning.
    virtual void Update(const Rect& r) = 0;
    // A left press is followed by its release wherever it happens: while
    // captured, every mouse report goes to this window, even from outside
    // it, until CaptureMouse(false) or MouseCaptureLost.
    virtual void CaptureMouse(bool capture) = 0;
};

// ---- Accessibility ---------------------------------------------------------
// What a window shows to screen readers is described once above the platform;
// each layer speaks it in its system's protocol (AT-SPI, MSAA). Element 0 is
// the window itself; its children are 1..ChildCount(), in reading order.

enum class AccessibleRole { Frame, Dialog, Alert, PushButton, Label };

enum : unsigned {
    AS_ENABLED = 0x01,
    AS_FOCUSABLE = 0x02,
    AS_FOCUSED = 0x04,
    AS_VISIBLE = 0x08,
    AS_ACTIVE = 0x10,   // the window is the active window of the desktop
    AS_DEFAULT = 0x20,  // the button Enter presses
    AS_PRESSED = 0x40,  // shown pushed in
    AS_MODAL = 0x80,    // the window holds the input of its owner
};

class AccessibleEvents;

// Every call comes from the event loop, on the one user-interface thread.
class AccessibleContent {
public:
    virtual ~AccessibleContent() = default;

    virtual int ChildCount() const = 0;
    virtual AccessibleRole Role(int element) const = 0;
    // What a screen reader says: the window's title, a caption without its
    // "&", a label's text.
    virtual std::string Name(int element) const = 0;
    // The longer explanation (a tooltip's text), or "".
    virtual std::string Description(int element) const = 0;
    virtual unsigned States(int element) const = 0;
    // The character that presses the element with Alt: the caption's
    // underlined one, an ASCII letter in upper case; 0 for none.
    virtual char32_t AccessKey(int element) const = 0;
    // In window pixels; the window's own are its whole client area.
    virtual Rect Bounds(int element) const = 0;
    // The child under window pixel (x, y), or 0.
    virtual int ElementAt(int x, int y) const = 0;
    // The child holding the keyboard focus, or 0.
    virtual int FocusedElement() const = 0;
    // Whether the element has its one action (a button's click) now.
    virtual bool HasAction(int element) const = 0;
    // Runs the action exactly as the mouse does (the focus first, then the
    // handler); false if the element cannot act now. It may run a modal
    // message box before it returns, so a layer calls it from its own event
    // loop, never while a screen reader waits for the answer.
    virtual bool DoAction(int element) = 0;
    // Moves the keyboard focus to a child; false if it cannot take it.
    virtual bool GrabFocus(int element) = 0;

    // The layer that speaks this content, or null when it stops.
    virtual void SetListener(AccessibleEvents* listener) = 0;
};

// What a layer is told as the content changes, as it happens.
class AccessibleEvents {
public:
    virtual ~AccessibleEvents() = default;
    // The keyboard focus moved between children; 0 is none, as while the
    // window is inactive.
    virtual void FocusChanged(int from, int to) = 0;
    // The window became, or stopped being, the active window.
    virtual void ActiveChanged(bool active) = 0;
    // Enabled, visible, default or pressed changed.
    virtual void StatesChanged(int element) = 0;
    virtual void BoundsChanged(int element) = 0;
    virtual void NameChanged(int element) = 0;
};

// Starting a program or opening a document, as the Windows shell does:
// results above 32 mean success.
struct ShellOpenRequest {
    const Window* owner = nullptr;
    std::string verb;        // "open"
    std::string file;        // full path
    std::string parameters;  // "" for none
    std::string directory;   // working folder
    int showMode = 1;        // SW_SHOWNORMAL
};

// The services of the operating system, made by a layer's factory (below);
// the class library uses the one its application object was given.
class Platform : public SystemColors {
public:
    virtual ~Platform() = default;

    // Set up the display connection. On failure, `error` says why.
    virtual bool Open(std::string& error) = 0;
    // The density of the screen a new window opens on, in pixels per inch
    // (96 is the classic density, 192 twice as fine).
    virtual int PixelsPerInch() = 0;
    // Where a new window opens: its monitor and work area.
    virtual WorkArea NewWindowArea() { return {}; }

    virtual std::unique_ptr<Window> CreateWindow(const WindowParams& params, WindowEvents& events) = 0;
    // `rgb`: 3 bytes a pixel (red, green, blue), rows top-down.
    virtual std::unique_ptr<Bitmap> CreateBitmap(int width, int height, const std::uint8_t* rgb) = 0;
    // Whether CreateScreenBitmap takes pixels: where the screen's own pixels
    // are 4 bytes (blue, green, red, unused), a picture decoded straight into
    // them goes to the screen as it is, without a conversion pass.
    virtual bool HasScreenBitmaps() const { return false; }
    // `bgrx`: 4 bytes a pixel, rows `stride` bytes apart, top-down; only
    // where HasScreenBitmaps(). The bitmap is `width` by `height`, the top
    // left of what the rows hold.
    virtual std::unique_ptr<Bitmap> CreateScreenBitmap(int /*width*/, int /*height*/, const std::uint8_t* /*bgrx*/,
                                                       std::size_t /*stride*/) {
        return nullptr;
    }
    // A bitmap of `width` by `height` drawn from `source`, which must outlive
    // it; only where HasScreenBitmaps(). Nothing of it is held by the
    // system: drawing it asks the source for what is drawn.
    virtual std::unique_ptr<Bitmap> CreateSourcedBitmap(int /*width*/, int /*height*/, PictureSource& /*source*/) {
        return nullptr;
    }
    // Each font is made once for its name, height and weight, and kept until
    // shut-down.
    virtual const Font* GetFont(const FontRequest& request) = 0;
    // The program's icon as an .ico file, for the windows made after it. A
    // system that finds a program's icon in the program's own resources
    // (Windows) takes it from there and ignores this.
    virtual void SetIcon(const unsigned char* ico, std::size_t size) = 0;

    // Dispatch events until Quit(); returns the exit code passed to Quit.
    virtual int Run() = 0;
    virtual void Quit(int exitCode) = 0;

    // Modal message box, owned by `owner`: caption, text, one OK button.
    virtual void MessageBox(const Window* owner, const std::string& caption, const std::string& text) = 0;

    // The running program's full file path.
    virtual std::string ProgramPath() = 0;
    // True only for an existing regular file; a folder counts as missing.
    virtual bool FileExists(const std::string& path) = 0;
    // The characters that end a folder in a path, the separator first
    // ("\\:" on Windows, "/" on Linux).
    virtual const char* PathDelimiters() const = 0;
    // `utf8` with every character in lower case, one for one, by the
    // system's own case mapping (CharLowerW on Windows); bytes that are not
    // UTF-8 stay as they are.
    virtual std::string LowerCase(const std::string& utf8) const = 0;
    // Never blocks on the started program.
    virtual int ShellOpen(const ShellOpenRequest& request) = 0;
};

// Each layer's platform, made by a factory of its own name: a program links
// the layers it may run on and chooses one as it starts.
std::unique_ptr<Platform> CreateX11Platform();    // x11/: the X Window System
std::unique_ptr<Platform> CreateWin32Platform();  // win32/: Windows

}  // namespace plat
