// Where the DLLs that the system code we call loads by bare name are looked
// for (the theme, input method and COM libraries a window, a message box or
// the shell brings in). By default the program's own folder comes first and
// the working folder later: from a download folder or a medium, a DLL
// planted beside the launcher under one of those names would run in our
// process. The search is narrowed to the system folder before anything
// loads a DLL, at the program's entry (NarrowDllSearchThenStart).
#pragma once

#include "WindowsApi.h"

namespace win32 {

// The functions that narrow the search, where this Windows has them; null
// where it lacks one.
struct DllSearchFunctions {
    // Windows 8 and later; Windows 7 SP1 with KB2533623.
    BOOL(WINAPI* setDefaultDllDirectories)(DWORD directories) = nullptr;
    BOOL(WINAPI* setSearchPathMode)(DWORD flags) = nullptr;
};

// kernel32's, looked up by name: a Windows 7 may lack them, and importing
// them would keep the program from starting there.
DllSearchFunctions KernelDllSearchFunctions();

// Only the system folder, where SetDefaultDllDirectories exists. Elsewhere
// the working folder leaves the search, while the program's folder stays
// first: that Windows knows no way to take it out. Either way SearchPath
// (which the shell uses to find programs) looks in the working folder only
// after the system's, for the rest of the process.
void NarrowDllSearch(const DllSearchFunctions& functions);

}  // namespace win32
