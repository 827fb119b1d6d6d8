#include "X11Platform.h"

#include "X11Bitmap.h"
#include "SessionBus.h"
#include "Shell.h"
#include "X11Window.h"

#include "IconDecoder.h"
#include "MessageBoxContent.h"
#include "Raster.h"
#include "Text.h"

#include <X11/Xlib.h>

namespace plat {

std::unique_ptr<Platform> CreateX11Platform() { return std::make_unique<x11::X11Platform>(); }

}  // namespace plat

namespace plat::x11 {

ColorRef X11Platform::SysColor(SysColorIndex index) const { return ClassicSysColor(int(index)); }

bool X11Platform::Open(std::string& error) {
    linux_desktop::KeepSessionBusFromStarting();
    if (!connection_.Open(error)) return false;
    fonts_ = std::make_unique<FontCache>(connection_.display(), connection_.screen());
    if (!fonts_->HasUsableFont()) {
        // Captions and messages would be blank: better no window at all.
        error = "no usable font: fontconfig finds none that shows Latin text";
        fonts_.reset();
        return false;
    }
    return true;
}

std::unique_ptr<Window> X11Platform::CreateWindow(const WindowParams& params, WindowEvents& events) {
    return std::make_unique<X11Window>(connection_, *this, params, events, icon_);
}

std::unique_ptr<Bitmap> X11Platform::CreateBitmap(int width, int height, const std::uint8_t* rgb) {
    return std::make_unique<X11Bitmap>(connection_, width, height, rgb);
}

std::unique_ptr<Bitmap> X11Platform::CreateScreenBitmap(int width, int height, const std::uint8_t* bgrx,
                                                        std::size_t stride) {
    if (!connection_.bgrxPixels()) return nullptr;
    return std::make_unique<X11Bitmap>(connection_, width, height, bgrx, stride);
}

const X11Font* X11Platform::GetFont(const FontRequest& request) { return fonts_ ? fonts_->Get(request) : nullptr; }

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
    const int ppi = connection_.pixelsPerInch();
    const X11Font* font = fonts_->Get(MessageBoxContent::FontFor(ppi));
    // Without a window manager nobody else would show the box's title.
    const auto frame = connection_.WindowManagerRunning() ? MessageBoxFrame::System : MessageBoxFrame::Own;
    const MessageBoxFont lettering{font, font ? font->CellHeight() : 0,
                                   [font](const std::string& s) { return font ? font->TextWidth(s) : 0; },
                                   frame == MessageBoxFrame::Own ? fonts_->Get(MessageBoxContent::CaptionFontFor(ppi))
                                                                 : nullptr};
    MessageBoxContent content(*this, ppi, connection_.PlacementMonitor().Width(), lettering, caption, text, frame);
    DialogRole role;
    if (window) role.transientFor = window->xid();
    X11Window box(connection_, *this, content.Params(), content, icon_, &role);
    content.Attach(box);
    box.Show();
    // Until it is dismissed, `owner` repaints but gets no input.
    connection_.RunModal(box, content.doneFlag());
    box.Hide();
    if (window) {
        connection_.Activate(window->xid());
        window->ReportPointer();
    }
}

std::string X11Platform::ProgramPath() { return linux_desktop::ProgramPath(); }

bool X11Platform::FileExists(const std::string& path) { return linux_desktop::FileExists(path); }

// The same table as Windows' CharLowerW: the title comes out the same on both.
std::string X11Platform::LowerCase(const std::string& utf8) const { return plat::LowerCase(utf8); }

int X11Platform::ShellOpen(const ShellOpenRequest& request) { return linux_desktop::ShellOpen(request); }

}  // namespace plat::x11
