#include "X11Platform.h"

#include "X11Bitmap.h"
#include "X11MessageBox.h"
#include "X11Shell.h"
#include "X11Window.h"

#include "IconDecoder.h"
#include "Raster.h"

namespace plat {

std::unique_ptr<Platform> CreatePlatform() { return std::make_unique<x11::X11Platform>(); }

// X has no system colours: the layer draws in Windows' classic ones.
ColorRef SysColor(int index) { return ClassicSysColor(index); }

}  // namespace plat

namespace plat::x11 {

bool X11Platform::Open(std::string& error) {
    if (!connection_.Open(error)) return false;
    fonts_ = std::make_unique<FontCache>(connection_.display(), connection_.screen());
    if (!fonts_->HasUsableFont()) {
        // Captions and messages would be blank: better no window at all.
        error = "no usable font: fontconfig finds none that shows Latin text";
        fonts_.reset();
        return false;
    }
    IgnoreChildExits();
    return true;
}

std::unique_ptr<Window> X11Platform::CreateWindow(const WindowParams& params, WindowEvents& events) {
    return std::make_unique<X11Window>(connection_, params, events, icon_);
}

std::unique_ptr<Bitmap> X11Platform::CreateBitmap(int width, int height, const std::uint8_t* rgb) {
    return std::make_unique<X11Bitmap>(connection_, width, height, rgb);
}

std::unique_ptr<Bitmap> X11Platform::CreateScreenBitmap(int width, int height, const std::uint8_t* bgrx,
                                                        std::size_t stride) {
    if (!connection_.bgrxPixels()) return nullptr;
    return std::make_unique<X11Bitmap>(connection_, width, height, bgrx, stride);
}

std::unique_ptr<Bitmap> X11Platform::CreateSourcedBitmap(int width, int height, PictureSource& source) {
    if (!connection_.bgrxPixels()) return nullptr;
    return std::make_unique<X11Bitmap>(connection_, width, height, source);
}

const Font* X11Platform::GetFont(const FontRequest& request) { return fonts_ ? fonts_->Get(request) : nullptr; }

void X11Platform::SetIcon(const unsigned char* ico, std::size_t size) {
    // The size desktops show a window's icon at; they scale it for the rest.
    DecodedIcon icon;
    if (!DecodeIcon(ico, size, 32, icon)) return;
    // _NET_WM_ICON: width, height, then the ARGB pixels, each in a long.
    icon_.assign({static_cast<unsigned long>(icon.width), static_cast<unsigned long>(icon.height)});
    icon_.insert(icon_.end(), icon.argb.begin(), icon.argb.end());
}

int X11Platform::Run() { return connection_.Run(); }

void X11Platform::Quit(int exitCode) { connection_.Quit(exitCode); }

void X11Platform::MessageBox(const Window* owner, const std::string& caption, const std::string& text) {
    if (!fonts_) return;
    const auto* window = dynamic_cast<const X11Window*>(owner);
    RunMessageBox(connection_, *fonts_, icon_, window, caption, text);
    if (window) window->ReportPointer();
}

std::string X11Platform::ProgramPath() { return x11::ProgramPath(); }

bool X11Platform::FileExists(const std::string& path) { return x11::FileExists(path); }

int X11Platform::ShellOpen(const ShellOpenRequest& request) { return x11::ShellOpen(request); }

}  // namespace plat::x11
