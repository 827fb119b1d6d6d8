#include "DllSearch.h"

#include "SystemLibrary.h"

namespace win32 {

DllSearchFunctions KernelDllSearchFunctions() {
    const SystemLibrary kernel32 = SystemLibrary::Loaded(L"kernel32.dll");
    DllSearchFunctions functions;
    kernel32.Find("SetDefaultDllDirectories", functions.setDefaultDllDirectories);
    kernel32.Find("SetSearchPathMode", functions.setSearchPathMode);
    return functions;
}

void NarrowDllSearch(const DllSearchFunctions& functions) {
    if (!functions.setDefaultDllDirectories || !functions.setDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32)) {
        // A DLL folder of our own takes the working folder out of the search.
        // An empty one would too on Windows, but Wine takes it for none; the
        // system folder is searched anyway, so naming it adds nothing.
        wchar_t system[MAX_PATH];
        const UINT length = GetSystemDirectoryW(system, MAX_PATH);
        if (length > 0 && length < MAX_PATH) SetDllDirectoryW(system);
    }
    if (functions.setSearchPathMode)
        functions.setSearchPathMode(BASE_SEARCH_PATH_ENABLE_SAFE_SEARCHMODE | BASE_SEARCH_PATH_PERMANENT);
}

}  // namespace win32

// The program's entry, in place of the C run-time's (the linker's -e): the
// search is narrowed before the run-time, our static constructors or any
// system code we call can load a DLL. What the loader binds before this,
// the program's imports and theirs, Windows takes from the system folder
// (they are all KnownDLLs).
extern "C" int WinMainCRTStartup();
extern "C" __attribute__((force_align_arg_pointer)) int NarrowDllSearchThenStart() {
    win32::NarrowDllSearch(win32::KernelDllSearchFunctions());
    return WinMainCRTStartup();
}
