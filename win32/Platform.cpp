#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "DeviceContext.h"
#include "Window.h"

namespace plat {

ColorRef SysColor(int index) { return GetSysColor(index); }

}  // namespace plat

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
        wc.hIcon = LoadIconA(instance, "MAINICON");
        // LR_SHARED: the system owns the icon, as it does LoadIcon's.
        wc.hIconSm = static_cast<HICON>(LoadImageA(instance, "MAINICON", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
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

const char* OrNull(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }

// The shell expands %NAME% in the file and the folder it is given, so a "%"
// in either would start the wrong program or none. The folder therefore goes
// over as our current folder, which the started program inherits, and
// CurrentFolder puts ours back afterwards.
class CurrentFolder {
public:
    CurrentFolder() {
        saved_.resize(GetCurrentDirectoryA(0, nullptr));
        saved_.resize(GetCurrentDirectoryA(DWORD(saved_.size()), saved_.data()));
    }
    ~CurrentFolder() {
        if (entered_) SetCurrentDirectoryA(saved_.c_str());
    }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

    bool Enter(const std::string& folder) {
        entered_ = SetCurrentDirectoryA(folder.c_str()) != FALSE;
        return entered_;
    }

private:
    std::string saved_;
    bool entered_ = false;
};

// The file as the shell should be given it: relative to the current folder,
// or by its short name, when its full path holds a "%".
std::string FileForShell(const std::string& file, const std::string& folder) {
    if (file.find('%') == std::string::npos) return file;
    const std::string prefix = folder + "\\";
    if (!folder.empty() && file.compare(0, prefix.size(), prefix) == 0 &&
        file.find('%', prefix.size()) == std::string::npos) {
        return ".\\" + file.substr(prefix.size());
    }
    std::string shortName(MAX_PATH, '\0');
    shortName.resize(GetShortPathNameA(file.c_str(), shortName.data(), MAX_PATH));
    return shortName.empty() || shortName.size() >= MAX_PATH ? file : shortName;
}

class Win32Platform final : public plat::Platform {
public:
    bool Open(std::string&) override { return true; }  // Windows has no display to connect to

    std::unique_ptr<plat::Window> CreateWindow(const plat::WindowParams& params,
                                               plat::WindowEvents& events) override {
        return std::make_unique<Win32Window>(windowClass_.Atom(), params, events, accessibility_);
    }

    std::unique_ptr<plat::Bitmap> CreateBitmap(int width, int height, const std::uint8_t* rgb) override {
        return std::make_unique<DibBitmap>(width, height, rgb);
    }

    const plat::Font* GetFont(const plat::FontRequest& wanted) override {
        for (const auto& [known, font] : fonts_) {
            if (known == wanted) return font.get();
        }
        auto font = std::make_unique<plat::Font>();
        font->handle.reset(CreateFontA(wanted.height, 0, 0, 0, wanted.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                                       DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                       DEFAULT_PITCH | FF_DONTCARE, wanted.name.c_str()));
        fonts_.emplace_back(wanted, std::move(font));
        return fonts_.back().second.get();
    }

    // The window class already carries the icon from the program's resources.
    void SetIcon(int, int, const std::uint32_t*) override {}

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
        MessageBoxA(hwnd, text.c_str(), caption.c_str(), MB_OK | (hwnd ? 0 : MB_TASKMODAL));
    }

    std::string ProgramPath() override {
        std::string path(MAX_PATH, '\0');
        for (;;) {
            const DWORD length = GetModuleFileNameA(nullptr, path.data(), DWORD(path.size()));
            if (length < path.size()) {
                path.resize(length);
                return path;
            }
            path.resize(path.size() * 2);
        }
    }

    bool FileExists(const std::string& path) override {
        const DWORD attributes = GetFileAttributesA(path.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    }

    const char* PathDelimiters() const override { return "\\:"; }

    int ShellOpen(const plat::ShellOpenRequest& request) override {
        CurrentFolder folder;
        if (!request.directory.empty() && !folder.Enter(request.directory)) return ERROR_PATH_NOT_FOUND;
        return int(INT_PTR(ShellExecuteA(HandleOf(request.owner), OrNull(request.verb),
                                         FileForShell(request.file, request.directory).c_str(),
                                         OrNull(request.parameters), nullptr, request.showMode)));
    }

private:
    AccessibilityRuntime accessibility_;  // outlives every window
    WindowClass windowClass_;
    std::vector<std::pair<plat::FontRequest, std::unique_ptr<plat::Font>>> fonts_;
};

}  // namespace
}  // namespace win32

namespace plat {

std::unique_ptr<Platform> CreatePlatform() { return std::make_unique<win32::Win32Platform>(); }

}  // namespace plat
