// System DLLs whose functions are looked up by name at run time: where a
// Windows the program runs on may lack one, or where importing the DLL
// would load it at every start and let the loader look for it beside the
// program first.
#pragma once

#include "WindowsApi.h"

#include <utility>

namespace win32 {

class SystemLibrary {
public:
    // A DLL the process has loaded before its first instruction (kernel32,
    // and user32, which the program imports): found, never loaded, so no
    // search runs. Not freed.
    static SystemLibrary Loaded(const wchar_t* name) { return {GetModuleHandleW(name), false}; }
    // Loaded from the system folder by its full path, its own imports looked
    // for there too; freed with the object. Nothing of the same name beside
    // the program or in the working folder takes its place.
    static SystemLibrary FromSystemFolder(const wchar_t* name);

    SystemLibrary() = default;
    SystemLibrary(SystemLibrary&& other) noexcept
        : module_(std::exchange(other.module_, nullptr)), owned_(other.owned_) {}
    SystemLibrary& operator=(SystemLibrary&& other) noexcept {
        std::swap(module_, other.module_);
        std::swap(owned_, other.owned_);
        return *this;
    }
    ~SystemLibrary() {
        if (module_ && owned_) FreeLibrary(module_);
    }

    explicit operator bool() const { return module_ != nullptr; }

    // The function `name` as `Function`, a pointer to its type; null where
    // the DLL or the function is missing.
    template <class Function>
    Function Find(const char* name) const {
        return module_ ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module_, name))) : nullptr;
    }
    template <class Function>
    bool Find(const char* name, Function& function) const {
        return (function = Find<Function>(name)) != nullptr;
    }

private:
    SystemLibrary(HMODULE module, bool owned) : module_(module), owned_(owned) {}

    HMODULE module_ = nullptr;
    bool owned_ = false;
};

}  // namespace win32
