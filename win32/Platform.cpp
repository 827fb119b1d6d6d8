#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "DeviceContext.h"
#include "Dpi.h"
#include "Unicode.h"
#include "Window.h"

namespace win32 {
namespace {

constexpr wchar_t kWindowClassName[] = L"AutorunWindow";

// The window class every window of the program uses, for as long as the
// platform lives.
class WindowClass {
public:
    WindowClass() {
        const HINSTANCE instance = GetModuleHandleW(nullptr);
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = &Win32Window::WindowProc;
        wc.hInstance = instance;
        wc.hIcon = LoadIconW(instance, L"MAINICON");
        // LR_SHARED: the system owns the icon, as it does LoadIcon's.
        wc.hIconSm = static_cast<HICON>(LoadImageW(instance, L"MAINICON", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                   GetSystemMetrics(SM_CYSMICON), LR_SHARED));
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = kWindowClassName;
        atom_ = RegisterClassExW(&wc);
    }
    ~WindowClass() {
        if (atom_) UnregisterClassW(MAKEINTATOM(atom_), GetModuleHandleW(nullptr));
    }
    WindowClass(const WindowClass&) = delete;
    WindowClass& operator=(const WindowClass&) = delete;

    ATOM Atom() const { return atom_; }

private:
    ATOM atom_ = 0;
};

HWND HandleOf(const plat::Window* window) {
    return window ? static_cast<const Win32Window*>(window)->Handle() : nullptr;
}

const wchar_t* OrNull(const std::wstring& text) { return text.empty() ? nullptr : text.c_str(); }

// The shell expands %NAME% in the file and the folder it is given, so a "%"
// in either would start the wrong program or none. The folder therefore goes
// over as our current folder, which the started program inherits, and
// CurrentFolder puts ours back afterwards.
class CurrentFolder {
public:
    CurrentFolder() {
        saved_.resize(GetCurrentDirectoryW(0, nullptr));
        saved_.resize(GetCurrentDirectoryW(DWORD(saved_.size()), saved_.data()));
    }
    ~CurrentFolder() {
        if (entered_) SetCurrentDirectoryW(saved_.c_str());
    }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

    bool Enter(const std::wstring& folder) {
        entered_ = SetCurrentDirectoryW(folder.c_str()) != FALSE;
        return entered_;
    }

private:
    std::wstring saved_;
    bool entered_ = false;
};

// The file as the shell should be given it: relative to the current folder,
// or by its short name, when its full path holds a "%".
std::wstring FileForShell(const std::wstring& file, const std::wstring& folder) {
    if (file.find(L'%') == std::wstring::npos) return file;
    std::wstring prefix = folder;
    if (prefix.empty() || prefix.back() != L'\\') prefix += L'\\';
    if (!folder.empty() && file.compare(0, prefix.size(), prefix) == 0 &&
        file.find(L'%', prefix.size()) == std::wstring::npos) {
        return L".\\" + file.substr(prefix.size());
    }
    std::wstring shortName(GetShortPathNameW(file.c_str(), nullptr, 0), L'\0');
    shortName.resize(GetShortPathNameW(file.c_str(), shortName.data(), DWORD(shortName.size())));
    return shortName.empty() || shortName.find(L'%') != std::wstring::npos ? file : shortName;
}

class Win32Platform final : public plat::Platform {
public:
    plat::ColorRef SysColor(plat::SysColorIndex index) const override { return GetSysColor(int(index)); }

    bool Open(std::string&) override { return true; }  // Windows has no display to connect to
    int PixelsPerInch() override { return SystemDpi(); }
    plat::WorkArea NewWindowArea() override { return PrimaryWorkArea(); }

    std::unique_ptr<plat::Window> CreateWindow(const plat::WindowParams& params,
                                               plat::WindowEvents& events) override {
        return std::make_unique<Win32Window>(windowClass_.Atom(), params, events, accessibility_);
    }

    std::unique_ptr<plat::Bitmap> CreateBitmap(int width, int height, const std::uint8_t* rgb) override {
        return std::make_unique<DibBitmap>(width, height, rgb);
    }

    const GdiFont* GetFont(const plat::FontRequest& wanted) override {
        for (const auto& [known, font] : fonts_) {
            if (known == wanted) return font.get();
        }
        auto font = std::make_unique<GdiFont>();
        font->handle.reset(CreateFontW(wanted.height, 0, 0, 0, wanted.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                                       DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                       DEFAULT_PITCH | FF_DONTCARE, Widen(wanted.name).c_str()));
        fonts_.emplace_back(wanted, std::move(font));
        return fonts_.back().second.get();
    }

    // The window class already carries the icon from the program's resources.
    void SetIcon(const unsigned char*, std::size_t) override {}

    int Run() override {
        MSG msg{};
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        return msg.message == WM_QUIT ? int(msg.wParam) : 1;
    }

    void Quit(int exitCode) override { PostQuitMessage(exitCode); }

    // Windows centres a message box on the screen by itself (not over its
    // owner), which is where ours belong.
    void MessageBox(const plat::Window* owner, const std::string& caption, const std::string& text) override {
        HWND hwnd = HandleOf(owner);
        MessageBoxW(hwnd, Widen(text).c_str(), Widen(caption).c_str(), MB_OK | (hwnd ? 0 : MB_TASKMODAL));
    }

    std::string ProgramPath() override {
        std::wstring path(MAX_PATH, L'\0');
        for (;;) {
            const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
            if (length < path.size()) {
                path.resize(length);
                return Narrow(path);
            }
            path.resize(path.size() * 2);
        }
    }

    bool FileExists(const std::string& path) override {
        const DWORD attributes = GetFileAttributesW(Widen(path).c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    }

    const char* PathDelimiters() const override { return "\\:"; }

    std::string LowerCase(const std::string& utf8) const override {
        std::wstring text = Widen(utf8);
        CharLowerW(text.data());
        return Narrow(text);
    }

    int ShellOpen(const plat::ShellOpenRequest& request) override {
        const std::wstring file = Widen(request.file), directory = Widen(request.directory);
        CurrentFolder folder;
        if (!directory.empty() && !folder.Enter(directory)) return ERROR_PATH_NOT_FOUND;
        return int(INT_PTR(ShellExecuteW(HandleOf(request.owner), OrNull(Widen(request.verb)),
                                         FileForShell(file, directory).c_str(), OrNull(Widen(request.parameters)),
                                         nullptr, request.showMode)));
    }

private:
    AccessibilityRuntime accessibility_;  // outlives every window
    WindowClass windowClass_;
    std::vector<std::pair<plat::FontRequest, std::unique_ptr<GdiFont>>> fonts_;
};

}  // namespace
}  // namespace win32

namespace plat {

std::unique_ptr<Platform> CreateWin32Platform() { return std::make_unique<win32::Win32Platform>(); }

}  // namespace plat
