// The launcher's own work, timed inside the process: decoding the picture,
// turning it into the X server's pixels, building the window from its
// description, painting it and drawing each kind of button. Painting goes to
// a device context that draws nothing, so only our code is timed.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "Forms.h"
#include "JpegDecoder.h"
#include "Platform.h"
#include "Resources.h"
#include "Resample.h"
#include "Unit1.h"

namespace {

class NullDC final : public plat::DeviceContext {
public:
    void SetOrigin(int, int) override {}
    void SetClip(const plat::Rect&) override {}
    void SetPen(plat::ColorRef, int) override {}
    void SetBrush(plat::ColorRef, plat::BrushStyle) override {}
    void SetFont(const plat::Font*) override {}
    void SetTextColor(plat::ColorRef) override {}
    void SetBkColor(plat::ColorRef) override {}
    void SetBkMode(plat::BkMode) override {}
    void Rectangle(int, int, int, int) override {}
    void FillRect(const plat::Rect&, plat::ColorRef) override {}
    void DrawEdge(const plat::Rect&, unsigned, unsigned) override {}
    void DrawText(const std::string&, const plat::Rect&, unsigned) override {}
    void DrawFocusRect(const plat::Rect&) override {}
    void DrawPushButtonFrame(const plat::Rect&, bool) override {}
    void DrawBitmap(const plat::Bitmap&, int, int) override {}
};

class NullBitmap final : public plat::Bitmap {
public:
    NullBitmap(int width, int height) : width_(width), height_(height) {}
    int Width() const override { return width_; }
    int Height() const override { return height_; }

private:
    int width_, height_;
};

class NullWindow final : public plat::Window {
public:
    void Show() override {}
    void Hide() override {}
    void Invalidate(const plat::Rect&) override {}
    void Update(const plat::Rect&) override {}
    void CaptureMouse(bool) override {}
};

class NullPlatform final : public plat::Platform {
public:
    plat::ColorRef SysColor(plat::SysColorIndex) const override { return 0; }
    bool Open(std::string&) override { return true; }
    int PixelsPerInch() override { return 96; }
    std::unique_ptr<plat::Window> CreateWindow(const plat::WindowParams&, plat::WindowEvents&) override {
        return std::make_unique<NullWindow>();
    }
    std::unique_ptr<plat::Bitmap> CreateBitmap(int width, int height, const std::uint8_t*) override {
        return std::make_unique<NullBitmap>(width, height);
    }
    const plat::Font* GetFont(const plat::FontRequest&) override { return nullptr; }
    void SetIcon(const unsigned char*, std::size_t) override {}
    int Run() override { return 0; }
    void Quit(int) override {}
    void MessageBox(const plat::Window*, const std::string&, const std::string&) override {}
    std::string ProgramPath() override { return "/media/disc/Autorun"; }
    bool FileExists(const std::string&) override { return false; }
    const char* PathDelimiters() const override { return "/"; }
    std::string LowerCase(const std::string& utf8) const override { return utf8; }
    int ShellOpen(const plat::ShellOpenRequest&) override { return 42; }
};

const plat::Rect kWholeWindow{0, 0, 492, 473};

// The launcher's window as right after start-up: shown, active, B1 focused.
TForm1& ShownForm() {
    static TForm1* form = [] {
        RegisterLauncherClasses();
        vcl::Application->Initialize(std::make_unique<NullPlatform>());
        vcl::Application->CreateForm(Form1);
        Form1->Show();
        Form1->Events().Activated(true);
        return Form1;
    }();
    return *form;
}

vcl::DecodedImage Splash() {
    res::Blob jpeg = res::SplashPicture();
    vcl::DecodedImage image;
    std::string error;
    vcl::DecodeJpeg(jpeg.data, jpeg.size, image, error);
    return image;
}

void DecodeJpeg(benchmark::State& state) {
    res::Blob jpeg = res::SplashPicture();
    for (auto _ : state) {
        vcl::DecodedImage image;
        std::string error;
        if (!vcl::DecodeJpeg(jpeg.data, jpeg.size, image, error)) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(image.rgb.data());
    }
}
BENCHMARK(DecodeJpeg)->Unit(benchmark::kMillisecond);

// The decoded picture made into the X server's pixels by the real platform
// layer: the conversion and the upload.
void X11Bitmap(benchmark::State& state) {
    static const std::unique_ptr<plat::Platform> x11 = []() -> std::unique_ptr<plat::Platform> {
        auto platform = plat::CreateX11Platform();
        std::string error;
        return platform->Open(error) ? std::move(platform) : nullptr;
    }();
    if (!x11) {
        state.SkipWithError("no X display");
        return;
    }
    const vcl::DecodedImage image = Splash();
    for (auto _ : state) {
        auto bitmap = x11->CreateBitmap(image.width, image.height, image.rgb.data());
        benchmark::DoNotOptimize(bitmap.get());
    }
}
BENCHMARK(X11Bitmap)->Unit(benchmark::kMillisecond);

// The picture made ready for a denser screen: resized from the screen's
// pixels as decoded, and cut where the window ends.
void ResamplePicture(benchmark::State& state) {
    const int ppi = int(state.range(0));
    res::Blob jpeg = res::SplashPicture();
    vcl::DecodedImage image;
    std::string error;
    vcl::DecodeJpeg(jpeg.data, jpeg.size, image, error, vcl::DecodedLayout::Bgrx);
    vcl::PixelBuffer out;
    for (auto _ : state) {
        vcl::ResamplePicture({image.width, image.height, image.bgrx.data(), std::size_t(image.width) * 4, 4},
                             plat::ScaledLength(image.width, ppi), plat::ScaledLength(image.height, ppi),
                             plat::ScaledLength(492, ppi), plat::ScaledLength(473, ppi), out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(ResamplePicture)->Arg(110)->Arg(144)->Arg(192)->Arg(240)->Arg(288)->Unit(benchmark::kMillisecond);

// Everything the window description asks for, the picture's decoding included.
void ReadForm(benchmark::State& state) {
    // The description names classes and a picture that only registration
    // provides, and the picture needs a platform for its bitmap.
    ShownForm();
    for (auto _ : state) {
        TForm1 form(nullptr);
        if (!form.LoadError().empty()) state.SkipWithError(form.LoadError().c_str());
        benchmark::DoNotOptimize(&form);
    }
}
BENCHMARK(ReadForm)->Unit(benchmark::kMillisecond);

void PaintForm(benchmark::State& state) {
    plat::WindowEvents& events = ShownForm().Events();
    NullDC dc;
    for (auto _ : state) events.Paint(dc, kWholeWindow);
}
BENCHMARK(PaintForm);

enum class Look { Normal, Active, Pressed, Disabled };

void DrawButton(benchmark::State& state, Look look) {
    TForm1& form = ShownForm();
    // B1 holds the focus, so it is the active button; B2 is a plain one.
    TB& button = look == Look::Normal || look == Look::Disabled ? *form.B2 : *form.B1;
    NullDC dc;
    vcl::TDrawItemStruct item;
    item.hDC = &dc;
    if (look == Look::Active) item.itemState = vcl::ODS_FOCUS;
    if (look == Look::Pressed) item.itemState = vcl::ODS_FOCUS | vcl::ODS_SELECTED;
    if (look == Look::Disabled) button.SetEnabled(false);
    const auto lParam = reinterpret_cast<std::intptr_t>(&item);
    for (auto _ : state) button.Perform(vcl::CN_DRAWITEM, 0, lParam);
    button.SetEnabled(true);
}
BENCHMARK_CAPTURE(DrawButton, normal, Look::Normal);
BENCHMARK_CAPTURE(DrawButton, active, Look::Active);
BENCHMARK_CAPTURE(DrawButton, pressed, Look::Pressed);
BENCHMARK_CAPTURE(DrawButton, disabled, Look::Disabled);

}  // namespace

BENCHMARK_MAIN();
