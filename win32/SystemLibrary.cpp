/*
 * Joins the system folder and a DLL's name in a fixed buffer and loads the result by its full
 * path.
 */
#include "SystemLibrary.h"

namespace win32 {

SystemLibrary SystemLibrary::FromSystemFolder(const wchar_t* name) {
    wchar_t path[MAX_PATH];
    UINT length = GetSystemDirectoryW(path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return {};
    path[length++] = L'\\';
    for (; *name && length + 1 < MAX_PATH; ++name) path[length++] = *name;
    // Characters left over: the name did not fit.
    if (*name) return {};
    path[length] = L'\0';
    return {LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH), true};
}

}  // namespace win32
