// Reads the message boxes on the desktop for the tests that drive programs
// from outside: for each visible dialog box, its caption and then the texts
// of its visible children that have one, each in UTF-8 and NUL-terminated, one box after
// the other with an empty field between, into the file named as argument.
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

BOOL CALLBACK AddChild(HWND child, LPARAM record) {
    // The icon's place holds no text, and an empty field ends a box.
    const std::string text = IsWindowVisible(child) ? TextOf(child) : "";
    if (!text.empty()) *reinterpret_cast<std::string*>(record) += text + '\0';
    return TRUE;
}

BOOL CALLBACK AddBox(HWND window, LPARAM record) {
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (!IsWindowVisible(window) || lstrcmpW(name, L"#32770") != 0) return TRUE;
    auto& text = *reinterpret_cast<std::string*>(record);
    text += TextOf(window) + '\0';
    EnumChildWindows(window, AddChild, record);
    text += '\0';
    return TRUE;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments || count != 2) return 2;
    std::string record;
    EnumWindows(AddBox, reinterpret_cast<LPARAM>(&record));
    HANDLE file = CreateFileW(arguments[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    LocalFree(arguments);
    if (file == INVALID_HANDLE_VALUE) return 3;
    DWORD written = 0;
    const bool whole = WriteFile(file, record.data(), DWORD(record.size()), &written, nullptr) &&
                       written == record.size();
    return CloseHandle(file) && whole ? 0 : 4;
}
