// A stand-in for the operating system: records what the program draws,
// starts and shows, and lets a test drive a window as the platform would.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Platform.h"

namespace fake {

// Records every drawing call, with the state that matters to it.
class RecordingDC : public plat::DeviceContext {
public:
    std::vector<std::string> calls;

    void SetOrigin(int x, int y) override;
    void SetClip(const plat::Rect& r) override;
    void SetPen(plat::ColorRef color, int width) override;
    void SetBrush(plat::ColorRef color, plat::BrushStyle style) override;
    void SetFont(const plat::Font* font) override;
    void SetTextColor(plat::ColorRef color) override { textColor_ = color; }
    void SetBkColor(plat::ColorRef color) override { bkColor_ = color; }
    void SetBkMode(plat::BkMode mode) override { bkMode_ = mode; }
    void Rectangle(int left, int top, int right, int bottom) override;
    void FillRect(const plat::Rect& r, plat::ColorRef color) override;
    void DrawEdge(const plat::Rect& r, unsigned edge, unsigned sides) override;
    void DrawText(const std::string& text, const plat::Rect& r, unsigned flags) override;
    void DrawFocusRect(const plat::Rect& r) override;
    void DrawPushButtonFrame(const plat::Rect& r, bool pushed) override;
    void DrawBitmap(const plat::Bitmap& bitmap, int x, int y) override;

    // Only the calls that draw, without origin and clip changes.
    std::vector<std::string> Drawing() const;

private:
    plat::ColorRef penColor_ = 0, brushColor_ = 0, textColor_ = 0, bkColor_ = 0;
    int penWidth_ = 1;
    plat::BrushStyle brushStyle_ = plat::BrushStyle::Solid;
    plat::BkMode bkMode_ = plat::BkMode::Opaque;
    const plat::Font* font_ = nullptr;
};

class FakePlatform;

// A font is the request it was made from.
struct FakeFont final : plat::Font {
    explicit FakeFont(const plat::FontRequest& request) : request(request) {}
    const plat::FontRequest request;
};

// Listens to the window's accessible content as a platform layer does from
// the window's creation on, and records what it hears: "focus 0>1",
// "active 1", "states 2", "bounds 1", "name 4".
class FakeWindow : public plat::Window, public plat::AccessibleEvents {
public:
    FakeWindow(FakePlatform& platform, const plat::WindowParams& params, plat::WindowEvents& events);
    ~FakeWindow() override;

    void Show() override {}
    void Hide() override { hidden = true; }
    void Invalidate(const plat::Rect& r) override;
    void Update(const plat::Rect& r) override;
    void CaptureMouse(bool capture) override { captured = capture; }

    void FocusChanged(int from, int to) override;
    void ActiveChanged(bool active) override;
    void StatesChanged(int element) override;
    void BoundsChanged(int element) override;
    void NameChanged(int element) override;

    // Paints what is pending, as the event loop does when idle.
    void PaintPending();
    // As a window moved to a screen of `ppi` in `area` reports it, taking
    // the client size it is given.
    void MoveToDensity(int ppi, const plat::WorkArea& area = {});

    plat::WindowParams params;
    plat::WindowEvents& events;
    bool hidden = false;
    bool captured = false;
    plat::Rect pending;
    int immediatePaints = 0;
    std::vector<plat::Rect> invalidated;
    RecordingDC dc;
    std::vector<std::string> accessibleEvents;

private:
    FakePlatform& platform_;
};

class FakePlatform : public plat::Platform {
public:
    // System colour n as 0xEE0000 + n, a value no test uses as an RGB colour,
    // so that a recorded colour can be named back.
    plat::ColorRef SysColor(plat::SysColorIndex index) const override;
    bool Open(std::string& error) override;
    int PixelsPerInch() override { return pixelsPerInch; }
    plat::WorkArea NewWindowArea() override { return workArea; }
    std::unique_ptr<plat::Window> CreateWindow(const plat::WindowParams& params, plat::WindowEvents& events) override;
    std::unique_ptr<plat::Bitmap> CreateBitmap(int width, int height, const std::uint8_t* rgb) override;
    const plat::Font* GetFont(const plat::FontRequest& request) override;
    void SetIcon(const unsigned char*, std::size_t) override {}
    int Run() override;
    void Quit(int exitCode) override;
    void MessageBox(const plat::Window* owner, const std::string& caption, const std::string& text) override;
    std::string ProgramPath() override { return programPath; }
    bool FileExists(const std::string& path) override;
    const char* PathDelimiters() const override { return delimiters.c_str(); }
    std::string LowerCase(const std::string& utf8) const override;
    int ShellOpen(const plat::ShellOpenRequest& request) override;

    // Settings.
    int pixelsPerInch = 96;
    plat::WorkArea workArea;  // none told
    std::string programPath = "/media/disc/Autorun";
    std::string delimiters = "/";
    std::map<std::string, bool> files;  // path -> is a regular file
    int shellResult = 42;
    // Runs while a message box is up, as events of its modal loop.
    std::function<void()> duringMessageBox;
    bool openFails = false;

    // What happened.
    struct Message {
        const plat::Window* owner;
        std::string caption, text;
    };
    std::vector<Message> messages;
    std::vector<plat::ShellOpenRequest> shellRequests;
    bool quit = false;
    int exitCode = -1;
    FakeWindow* window = nullptr;  // the last window made

private:
    std::vector<std::unique_ptr<FakeFont>> fonts_;
};

}  // namespace fake
