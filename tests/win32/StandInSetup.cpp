// Stands in for the installer: writes the folder it was started in, its own
// path and its arguments after the program name (each in UTF-8 and
// NUL-terminated) to the file named by AUTORUN_STANDIN_RECORD.
#include <string>

#include <windows.h>
#include <shellapi.h>

namespace {

std::string Utf8(const wchar_t* text, int length = -1) {
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string utf8(std::size_t(bytes > 0 ? bytes : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, utf8.data(), bytes, nullptr, nullptr);
    if (length < 0 && !utf8.empty()) utf8.pop_back();  // the terminator it counted
    return utf8;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    wchar_t recordPath[32768];
    if (!GetEnvironmentVariableW(L"AUTORUN_STANDIN_RECORD", recordPath, 32768)) return 2;
    std::wstring folder(GetCurrentDirectoryW(0, nullptr), L'\0');
    folder.resize(GetCurrentDirectoryW(DWORD(folder.size()), folder.data()));
    std::string record = Utf8(folder.c_str(), int(folder.size()));
    record += '\0';
    std::wstring self(32768, L'\0');
    self.resize(GetModuleFileNameW(nullptr, self.data(), DWORD(self.size())));
    record += Utf8(self.c_str(), int(self.size()));
    record += '\0';
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 1; arguments && i < count; ++i) {
        record += Utf8(arguments[i]);
        record += '\0';
    }
    LocalFree(arguments);
    // Written aside and renamed, so the waiting test never reads half a record.
    const std::wstring partial = std::wstring(recordPath) + L".partial";
    HANDLE file = CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 3;
    DWORD written = 0;
    const bool whole = WriteFile(file, record.data(), DWORD(record.size()), &written, nullptr) &&
                       written == record.size();
    if (!CloseHandle(file) || !whole) return 4;
    return MoveFileExW(partial.c_str(), recordPath, MOVEFILE_REPLACE_EXISTING) ? 0 : 5;
}
