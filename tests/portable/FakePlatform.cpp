/*
 * Turns what the program draws, shows and starts into text and stored values that a test can
 * compare. Invalidate gathers a pending rectangle, and PaintPending hands it to the window's Paint
 * event, which draws on the recording context. Pen, brush and font setters only store state, and
 * the drawing calls write the state that matters into their text. A window enters itself in its
 * platform when built and withdraws when destroyed, so the platform must outlive it.
 */
#include "FakePlatform.h"

#include <cstdio>

#include "Text.h"

namespace fake {
namespace {

// System colour n resolves to a value no test uses as an RGB colour, so a
// recorded colour can be named back.
constexpr plat::ColorRef kSystemColorBase = 0x00EE0000;

// A font is the request it was made from.
const plat::FontRequest* AsRequest(const plat::Font* font) {
    // The cast holds because GetFont below makes nothing but FakeFont. A null font stays null, and
    // DrawText then prints "none".
    return font ? &static_cast<const FakeFont*>(font)->request : nullptr;
}

std::string ColorName(plat::ColorRef color) {
    static const std::map<int, const char*> names = {
#define AUTORUN_SYSTEM_COLOR_NAME(role, number, windowsName) {number, "cl" #windowsName},
        AUTORUN_SYSTEM_COLORS(AUTORUN_SYSTEM_COLOR_NAME)
#undef AUTORUN_SYSTEM_COLOR_NAME
    };
    // The low byte is masked off and then used as the index: 0xEE000F passes the test and looks up
    // 15. A number missing from the table falls through to the hexadecimal form, as plain colours
    // do, so 0x0000FF prints as "#0000FF".
    if ((color & 0xFFFF00) == kSystemColorBase) {
        auto it = names.find(int(color & 0xFF));
        if (it != names.end()) return it->second;
    }
    char text[16];
    std::snprintf(text, sizeof text, "#%06X", unsigned(color));
    return text;
}

std::string RectText(const plat::Rect& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}
}  // namespace

void RecordingDC::SetOrigin(int x, int y) { calls.push_back("origin " + std::to_string(x) + "," + std::to_string(y)); }
void RecordingDC::SetClip(const plat::Rect& r) { calls.push_back("clip " + RectText(r)); }
// Leaves no entry in calls; the pen shows up only in the text of a later Rectangle.
void RecordingDC::SetPen(plat::ColorRef color, int width) {
    penColor_ = color;
    penWidth_ = width;
}
void RecordingDC::SetBrush(plat::ColorRef color, plat::BrushStyle style) {
    brushColor_ = color;
    brushStyle_ = style;
}
void RecordingDC::SetFont(const plat::Font* font) { font_ = font; }

void RecordingDC::Rectangle(int left, int top, int right, int bottom) {
    // The colour of a clear brush is left out, so a test doesn't depend on a value that has no
    // effect.
    std::string brush = brushStyle_ == plat::BrushStyle::Clear ? "clear" : ColorName(brushColor_);
    calls.push_back("Rectangle " + RectText({left, top, right, bottom}) + " pen " + ColorName(penColor_) + "/" +
                    std::to_string(penWidth_) + " brush " + brush);
}

void RecordingDC::FillRect(const plat::Rect& r, plat::ColorRef color) {
    calls.push_back("FillRect " + RectText(r) + " " + ColorName(color));
}

void RecordingDC::DrawEdge(const plat::Rect& r, unsigned edge, unsigned sides) {
    calls.push_back("DrawEdge " + RectText(r) + " edge " + std::to_string(edge) + " sides " + std::to_string(sides));
}

void RecordingDC::DrawText(const std::string& text, const plat::Rect& r, unsigned flags) {
    const plat::FontRequest* font = AsRequest(font_);
    // Gives for example "Arial -12 bold", or "Arial -12" for the regular weight.
    std::string fontText = font ? font->name + " " + std::to_string(font->height) + (font->bold ? " bold" : "") : "none";
    calls.push_back("DrawText '" + text + "' " + RectText(r) + " flags " + std::to_string(flags) + " colour " +
                    ColorName(textColor_) + (bkMode_ == plat::BkMode::Transparent ? " transparent" : " opaque") +
                    " font " + fontText);
}

void RecordingDC::DrawFocusRect(const plat::Rect& r) {
    calls.push_back("DrawFocusRect " + RectText(r) + " text " + ColorName(textColor_) + " bk " + ColorName(bkColor_) +
                    (bkMode_ == plat::BkMode::Opaque ? " opaque" : " transparent"));
}

void RecordingDC::DrawPushButtonFrame(const plat::Rect& r, bool pushed) {
    calls.push_back("DrawPushButtonFrame " + RectText(r) + (pushed ? " pushed" : ""));
}

void RecordingDC::DrawBitmap(const plat::Bitmap& bitmap, int x, int y) {
    calls.push_back("DrawBitmap " + std::to_string(bitmap.Width()) + "x" + std::to_string(bitmap.Height()) + " at " +
                    std::to_string(x) + "," + std::to_string(y));
}

std::vector<std::string> RecordingDC::Drawing() const {
    std::vector<std::string> drawing;
    for (const std::string& call : calls) {
        // rfind with position 0 can match only at the start, so this is a prefix test and text
        // further along a call can't drop it.
        if (call.rfind("origin", 0) != 0 && call.rfind("clip", 0) != 0) drawing.push_back(call);
    }
    return drawing;
}

FakeWindow::FakeWindow(FakePlatform& platform, const plat::WindowParams& p, plat::WindowEvents& e)
    : params(p), events(e), platform_(platform) {
    // A later window replaces this one here, so platform.window is the newest.
    platform_.window = this;
    if (params.accessible) params.accessible->SetListener(this);
}

FakeWindow::~FakeWindow() {
    // Without this the accessible content would keep a listener that no longer exists.
    if (params.accessible) params.accessible->SetListener(nullptr);
    // The check keeps a newer window's entry when an older window is destroyed after it.
    if (platform_.window == this) platform_.window = nullptr;
}

void FakeWindow::FocusChanged(int from, int to) {
    accessibleEvents.push_back("focus " + std::to_string(from) + ">" + std::to_string(to));
}

void FakeWindow::ActiveChanged(bool active) { accessibleEvents.push_back(active ? "active 1" : "active 0"); }

void FakeWindow::StatesChanged(int element) { accessibleEvents.push_back("states " + std::to_string(element)); }

void FakeWindow::BoundsChanged(int element) { accessibleEvents.push_back("bounds " + std::to_string(element)); }

void FakeWindow::NameChanged(int element) { accessibleEvents.push_back("name " + std::to_string(element)); }

void FakeWindow::MoveToDensity(int ppi, const plat::WorkArea& area) {
    // The density in params changes only after the event, so a handler that reads it meanwhile
    // still finds the old one.
    events.DensityChanged(ppi, area, params.clientWidth, params.clientHeight);
    params.pixelsPerInch = ppi;
}

void FakeWindow::Invalidate(const plat::Rect& r) {
    invalidated.push_back(r);
    // Pending is a single rectangle that grows to take in each request, while invalidated keeps
    // the requests apart for tests that count or compare them.
    pending = plat::Union(pending, r);
}

// Paints at once and leaves pending alone, so an area that was also invalidated is painted again
// by PaintPending.
void FakeWindow::Update(const plat::Rect& r) {
    ++immediatePaints;
    events.Paint(dc, r);
}

void FakeWindow::PaintPending() {
    if (pending.Empty()) return;
    // Pending is copied and emptied before the event, so an Invalidate made while painting waits
    // for the next call instead of being wiped out afterwards.
    plat::Rect dirty = pending;
    pending = {};
    events.Paint(dc, dirty);
}

namespace {
// Keeps the size and no pixels, which is all that the DrawBitmap text shows.
class FakeBitmap : public plat::Bitmap {
public:
    FakeBitmap(int w, int h) : w_(w), h_(h) {}
    int Width() const override { return w_; }
    int Height() const override { return h_; }

private:
    int w_, h_;
};
}  // namespace

// The error text is written only on failure; on success the caller's string is left as it was.
bool FakePlatform::Open(std::string& error) {
    if (!openFails) return true;
    error = "cannot open display";
    return false;
}

std::unique_ptr<plat::Window> FakePlatform::CreateWindow(const plat::WindowParams& params, plat::WindowEvents& events) {
    return std::make_unique<FakeWindow>(*this, params, events);
}

std::unique_ptr<plat::Bitmap> FakePlatform::CreateBitmap(int width, int height, const std::uint8_t*) {
    return std::make_unique<FakeBitmap>(width, height);
}

plat::ColorRef FakePlatform::SysColor(plat::SysColorIndex index) const {
    // The base has a zero low byte, so OR adds the index: 15 gives 0xEE000F, which ColorName can
    // take apart again.
    return kSystemColorBase | plat::ColorRef(index);
}

// Equal requests get the same pointer, so fonts can be compared by address. Each font is allocated
// on its own, so growth of the list doesn't move it and the pointer lasts as long as the platform.
const plat::Font* FakePlatform::GetFont(const plat::FontRequest& request) {
    for (const auto& font : fonts_) {
        if (font->request == request) return font.get();
    }
    fonts_.push_back(std::make_unique<FakeFont>(request));
    return fonts_.back().get();
}

// Returns at once, with no event loop: the test drives the events itself. The initial -1 means
// that Quit hasn't been called and gives 0.
int FakePlatform::Run() { return exitCode < 0 ? 0 : exitCode; }

void FakePlatform::Quit(int code) {
    quit = true;
    exitCode = code;
}

void FakePlatform::MessageBox(const plat::Window* owner, const std::string& caption, const std::string& text) {
    // Recorded before the callback runs, so code acting during the box already finds its message.
    messages.push_back({owner, caption, text});
    if (duringMessageBox) duringMessageBox();
}

std::string FakePlatform::LowerCase(const std::string& utf8) const { return plat::LowerCase(utf8); }

bool FakePlatform::FileExists(const std::string& path) {
    auto it = files.find(path);
    // A path stored as false exists but is no regular file, and gets the same answer as a path
    // that isn't listed.
    return it != files.end() && it->second;
}

int FakePlatform::ShellOpen(const plat::ShellOpenRequest& request) {
    shellRequests.push_back(request);
    return shellResult;
}

}  // namespace fake
