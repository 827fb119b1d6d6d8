// What the tests that drive programs under Wine from outside cannot see
// from the X server:
//   desktop_tool.exe list FILE      the visible top-level windows
//   desktop_tool.exe restore CLASS  restores the windows of a class, as a
//                                   click on their task-bar entries would
//   desktop_tool.exe close CLASS    asks them to close, as Alt+F4 would
// The list holds, for each window: its class, its caption, "minimized",
// "maximized" or "normal", its X window and then the texts of its visible
// children that have one; each field in UTF-8 and NUL-terminated, and an
// empty field after each window.
#include <string>

#include <windows.h>
#include <shellapi.h>

namespace {

std::string Utf8(const std::wstring& text) {
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(std::size_t(bytes > 0 ? bytes : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), utf8.data(), bytes, nullptr, nullptr);
    return utf8;
}

// WM_GETTEXT reaches windows of other processes; GetWindowText would not.
std::string TextOf(HWND window) {
    std::wstring text(std::size_t(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0)) + 1, L'\0');
    text.resize(std::size_t(SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
    return Utf8(text);
}

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

BOOL CALLBACK AddChild(HWND child, LPARAM list) {
    // An icon's place holds no text, and an empty field ends a window.
    const std::string text = IsWindowVisible(child) ? TextOf(child) : "";
    if (!text.empty()) *reinterpret_cast<std::string*>(list) += text + '\0';
    return TRUE;
}

BOOL CALLBACK AddWindow(HWND window, LPARAM list) {
    if (!IsWindowVisible(window)) return TRUE;
    auto& text = *reinterpret_cast<std::string*>(list);
    text += Utf8(ClassOf(window)) + '\0' + TextOf(window) + '\0';
    text += IsIconic(window) ? "minimized" : IsZoomed(window) ? "maximized" : "normal";
    text += '\0';
    // Wine's X driver names the X window of each top-level window here.
    text += std::to_string(reinterpret_cast<UINT_PTR>(GetPropW(window, L"__wine_x11_whole_window"))) + '\0';
    EnumChildWindows(window, AddChild, list);
    text += '\0';
    return TRUE;
}

struct Action {
    std::wstring className;
    bool close;
    int done = 0;
};

BOOL CALLBACK Act(HWND window, LPARAM lParam) {
    auto& action = *reinterpret_cast<Action*>(lParam);
    if (ClassOf(window) != action.className || !IsWindowVisible(window)) return TRUE;
    if (action.close) PostMessageW(window, WM_CLOSE, 0, 0);
    else ShowWindowAsync(window, SW_RESTORE);
    ++action.done;
    return TRUE;
}

int List(const wchar_t* path) {
    std::string list;
    EnumWindows(AddWindow, reinterpret_cast<LPARAM>(&list));
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 3;
    DWORD written = 0;
    const bool whole = WriteFile(file, list.data(), DWORD(list.size()), &written, nullptr) && written == list.size();
    return CloseHandle(file) && whole ? 0 : 4;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    int status = 2;
    if (arguments && count == 3 && lstrcmpW(arguments[1], L"list") == 0) {
        status = List(arguments[2]);
    } else if (arguments && count == 3 && (lstrcmpW(arguments[1], L"restore") == 0 || lstrcmpW(arguments[1], L"close") == 0)) {
        Action action{arguments[2], lstrcmpW(arguments[1], L"close") == 0};
        EnumWindows(Act, reinterpret_cast<LPARAM>(&action));
        status = action.done ? 0 : 5;
    }
    LocalFree(arguments);
    return status;
}
