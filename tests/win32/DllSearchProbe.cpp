// Narrows the DLL search as the launcher's entry does, or as it does on a
// Windows without SetDefaultDllDirectories, or not at all:
//   dll_search_probe narrowed|fallback|unchanged NAME...
// then loads each NAME by its bare name (the planted DLLs write down whether
// they were) and looks for regedit.exe with SearchPath. The exit code has
// bit 1 set when SearchPath found the working folder's regedit.exe before
// the system's, bit 2 when safe search mode could be switched off again,
// and is 64 when the arguments are wrong.
#include "DllSearch.h"

#include <cwchar>

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 64;
    win32::DllSearchFunctions functions = win32::KernelDllSearchFunctions();
    if (std::wcscmp(argv[1], L"fallback") == 0) {
        functions.setDefaultDllDirectories = nullptr;  // as Windows 7 without KB2533623
    } else if (std::wcscmp(argv[1], L"narrowed") != 0 && std::wcscmp(argv[1], L"unchanged") != 0) {
        return 64;
    }
    if (std::wcscmp(argv[1], L"unchanged") != 0) win32::NarrowDllSearch(functions);

    for (int i = 2; i < argc; ++i) {
        if (const HMODULE module = LoadLibraryW(argv[i])) FreeLibrary(module);
    }

    int result = 0;
    wchar_t found[MAX_PATH] = {}, working[MAX_PATH] = {};
    const DWORD length = GetCurrentDirectoryW(MAX_PATH, working);
    if (SearchPathW(nullptr, L"regedit.exe", nullptr, MAX_PATH, found, nullptr) && length > 0 &&
        _wcsnicmp(found, working, length) == 0)
        result |= 1;
    if (functions.setSearchPathMode && functions.setSearchPathMode(BASE_SEARCH_PATH_DISABLE_SAFE_SEARCHMODE))
        result |= 2;
    return result;
}
