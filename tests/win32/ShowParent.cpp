// Stands in for a program that starts the launcher with a show mode of its
// choosing, as Explorer or a shortcut does:
//   show_parent.exe MODE program.exe
// Starts the program with the show command MODE (SW_SHOWMINNOACTIVE is 7)
// and ends with its exit code.
#include <cstdlib>
#include <string>

#include <windows.h>
#include <shellapi.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments || count != 3) return 100;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = WORD(_wtoi(arguments[1]));
    std::wstring commandLine = L"\"" + std::wstring(arguments[2]) + L"\"";
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessW(arguments[2], commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                        nullptr, &startup, &process);
    LocalFree(arguments);
    if (!started) return 101;
    CloseHandle(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exitCode = 102;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hProcess);
    return int(exitCode);
}
