#include "X11Platform.h"

#include "SessionBus.h"
#include "Shell.h"
#include "X11Bitmap.h"
#include "X11Window.h"

#include "IconDecoder.h"
#include "MessageBoxContent.h"
#include "PropertyRequests.h"
#include "Raster.h"
#include "Text.h"

#include <X11/Xlib.h>

#include <utility>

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

std::unique_ptr<Bitmap> X11Platform::CreateSourcedBitmap(int width, int height, PictureSource& source) {
    if (!connection_.bgrxPixels()) return nullptr;
    return std::make_unique<X11Bitmap>(connection_, width, height, source);
}

const X11Font* X11Platform::GetFont(const FontRequest& request) { return fonts_ ? fonts_->Get(request) : nullptr; }

namespace {

// The size desktops show a window's icon at first: the window carries it
// from the start. Every size follows once the first frame is out, which a
// window made later does without.
constexpr int kFirstSize = 32;
// Rows of a picture sent at a time: a large one is never held whole.
constexpr int kRowsSent = 16;

}  // namespace

void X11Platform::SetIcon(const unsigned char* ico, std::size_t size) {
    // _NET_WM_ICON: for each picture its width, height, then its ARGB
    // pixels, each in a long.
    icon_.clear();
    ico_.clear();
    DecodedIcon icon;
    if (!DecodeIcon(ico, size, kFirstSize, icon)) return;
    icon_.assign({static_cast<unsigned long>(icon.width), static_cast<unsigned long>(icon.height)});
    icon_.insert(icon_.end(), icon.argb.begin(), icon.argb.end());
    if (IconSizes(ico, size).size() < 2) return;
    ico_.assign(ico, ico + size);
    if (std::exchange(everyIconAsked_, true)) return;
    connection_.WhenFirstFrameShown([this] {
        everyIconAsked_ = false;
        GiveEveryIcon();
    });
}

void X11Platform::GiveEveryIcon() {
    const std::vector<int> sides = IconSizes(ico_.data(), ico_.size());
    Display* d = connection_.display();
    const Atom icon = connection_.atoms().netWmIcon, gathered = connection_.atoms().everyIcon;
    const std::vector<::Window> windows = connection_.Windows();
    // The whole list is put together in a property of our own, which no
    // window manager reads, a few rows at a time; then it and _NET_WM_ICON
    // swap values in one request, so that the window manager sees the whole
    // list at once, never a picture in part.
    bool whole = !sides.empty();
    std::vector<std::uint32_t> rows;
    for (int side : sides) {
        int width = 0, height = 0;
        whole = DecodeIconRows(ico_.data(), ico_.size(), side, width, height, [&](int y, const std::uint32_t* argb) {
            if (y == 0) {
                const std::uint32_t head[] = {std::uint32_t(width), std::uint32_t(height)};
                for (::Window w : windows) AppendCardinals(d, w, gathered, head, 2, nullptr, 0);
            }
            rows.insert(rows.end(), argb, argb + width);
            if (rows.size() < std::size_t(kRowsSent) * std::size_t(width) && y + 1 < height) return;
            for (::Window w : windows) AppendCardinals(d, w, gathered, nullptr, 0, rows.data(), rows.size());
            rows.clear();
        }) && width == side;
        if (!whole) break;
    }
    for (::Window w : windows) {
        if (whole) {
            Atom swapped[] = {gathered, icon};
            XRotateWindowProperties(d, w, swapped, 2, 1);
        }
        XDeleteProperty(d, w, gathered);
    }
    ico_ = {};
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
    // The monitor the box is placed on, asked once: the box's window reads
    // the same answer when it is made.
    const int monitorWidth = connection_.NewWindowArea().monitor.Width();
    MessageBoxContent content(*this, ppi, monitorWidth, lettering, caption, text, frame);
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
