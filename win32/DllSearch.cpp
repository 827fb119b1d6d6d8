#include "DllSearch.h"

namespace win32 {

namespace {

template <class Function>
Function KernelFunction(HMODULE kernel32, const char* name) {
    return kernel32 ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(kernel32, name))) : nullptr;
}

}  // namespace

DllSearchFunctions KernelDllSearchFunctions() {
    // Loaded with every process, before its first instruction.
    const HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
    DllSearchFunctions functions;
    functions.setDefaultDllDirectories =
        KernelFunction<decltype(functions.setDefaultDllDirectories)>(kernel32, "SetDefaultDllDirectories");
    functions.setSearchPathMode = KernelFunction<decltype(functions.setSearchPathMode)>(kernel32, "SetSearchPathMode");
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
