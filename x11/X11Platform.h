// The Linux/X11 implementation of the platform interface.
#pragma once

#include "Platform.h"
#include "X11Connection.h"
#include "X11Fonts.h"

#include <memory>
#include <vector>

namespace plat::x11 {

class X11Platform final : public Platform {
public:
    bool Open(std::string& error) override;
    int PixelsPerInch() override { return connection_.pixelsPerInch(); }
    WorkArea NewWindowArea() override { return connection_.NewWindowArea(); }

    // X has no system colours: the layer draws in Windows' classic ones.
    ColorRef SysColor(SysColorIndex index) const override;

    std::unique_ptr<Window> CreateWindow(const WindowParams& params, WindowEvents& events) override;
    std::unique_ptr<Bitmap> CreateBitmap(int width, int height, const std::uint8_t* rgb) override;
    bool HasScreenBitmaps() const override { return connection_.bgrxPixels(); }
    std::unique_ptr<Bitmap> CreateScreenBitmap(int width, int height, const std::uint8_t* bgrx,
                                               std::size_t stride) override;
    std::unique_ptr<Bitmap> CreateSourcedBitmap(int width, int height, PictureSource& source) override;
    const X11Font* GetFont(const FontRequest& request) override;
    void SetIcon(const unsigned char* ico, std::size_t size) override;

    int Run() override;
    void Quit(int exitCode) override;

    void MessageBox(const Window* owner, const std::string& caption, const std::string& text) override;

    std::string ProgramPath() override;
    bool FileExists(const std::string& path) override;
    const char* PathDelimiters() const override { return "/"; }
    std::string LowerCase(const std::string& utf8) const override;
    int ShellOpen(const ShellOpenRequest& request) override;

    Connection& connection() { return connection_; }

private:
    // Gives the windows there are every picture of the icon.
    void GiveEveryIcon();

    // Declared first so that it closes last, after the fonts made on it.
    Connection connection_;
    std::unique_ptr<FontCache> fonts_;
    std::vector<unsigned char> ico_;   // the icon file, until its every picture is given
    std::vector<unsigned long> icon_;  // _NET_WM_ICON's cardinals for new windows
    bool everyIconAsked_ = false;
};

}  // namespace plat::x11
