// Small helpers the Win32 tests share.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "Unicode.h"
#include "WindowsApi.h"

namespace testsupport {

struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using Handle = std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleCloser>;

// A window's device context, or the screen's for no window; released at the end.
class WindowDc {
public:
    explicit WindowDc(HWND window = nullptr) : window_(window), dc_(GetDC(window)) {}
    ~WindowDc() { ReleaseDC(window_, dc_); }
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    HDC get() const { return dc_; }

private:
    HWND window_;
    HDC dc_;
};

// For windows whose events do not matter.
class NoEvents final : public plat::WindowEvents {
    void Paint(plat::DeviceContext&, const plat::Rect&) override {}
    void MouseMove(int, int) override {}
    void MouseDown(int, int, bool) override {}
    void MouseUp(int, int) override {}
    void MouseLeftWindow() override {}
    void KeyDown(int, unsigned) override {}
    void KeyUp(int, unsigned) override {}
    void Char(char32_t, unsigned) override {}
    void Activated(bool) override {}
    void CloseRequested() override {}
};

// Dispatches what is queued now, paint included.
inline void PumpMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Dispatches messages until `done` holds; false if it never did (after a
// generous wait that only a broken program reaches).
template <class Condition>
bool PumpUntil(Condition done, DWORD patienceMs = 20000) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > patienceMs) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        PumpMessages();
    }
    return true;
}

// The whole of the file at `path` once it can be read, polling within the
// same generous wait; nothing if it never could. The writer may still hold
// its handle for a moment after renaming the file into place, so the file is
// opened sharing everything.
inline std::optional<std::string> WaitAndRead(const std::string& path, DWORD patienceMs = 20000) {
    const DWORD start = GetTickCount();
    for (;;) {
        Handle file(CreateFileW(win32::Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr));
        LARGE_INTEGER size{};
        if (file.get() != INVALID_HANDLE_VALUE && GetFileSizeEx(file.get(), &size)) {
            std::string bytes(std::size_t(size.QuadPart), '\0');
            DWORD read = 0;
            if (ReadFile(file.get(), bytes.data(), DWORD(bytes.size()), &read, nullptr) && read == bytes.size())
                return bytes;
        }
        if (GetTickCount() - start > patienceMs) return std::nullopt;
        Sleep(50);
    }
}

// The keys GetKeyState reports as held, for the guard's lifetime.
class HeldKeys {
public:
    explicit HeldKeys(const std::vector<int>& keys) {
        GetKeyboardState(saved_);
        BYTE state[256] = {};
        for (int key : keys) state[key] = 0x80;
        SetKeyboardState(state);
    }
    ~HeldKeys() { SetKeyboardState(saved_); }
    HeldKeys(const HeldKeys&) = delete;
    HeldKeys& operator=(const HeldKeys&) = delete;

private:
    BYTE saved_[256] = {};
};

// The folder of the running test program (UTF-8), with its final backslash;
// the helper programs are built beside it.
inline std::string ProgramFolder() {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    const std::string folder = win32::Narrow({path, length});
    return folder.substr(0, folder.find_last_of('\\') + 1);
}

// Paths are UTF-8, as the layer takes them.
inline void RemoveTree(const std::string& path) {
    const std::wstring wide = win32::Widen(path);
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((wide + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::string child = path + "\\" + win32::Narrow(name);
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(child);
            } else {
                DeleteFileW(win32::Widen(child).c_str());
            }
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    RemoveDirectoryW(wide.c_str());
}

inline bool CopyProgram(const std::string& from, const std::string& to) {
    return CopyFileW(win32::Widen(from).c_str(), win32::Widen(to).c_str(), FALSE) != FALSE;
}

// A fresh folder under the temporary folder, removed with all it holds;
// paths in UTF-8.
class TempFolder {
public:
    TempFolder() {
        wchar_t base[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, base);
        static int made = 0;
        path_ = win32::Narrow(base) + "autorun-win32-" + std::to_string(GetCurrentProcessId()) + "-" +
                std::to_string(++made);
        CreateDirectoryW(win32::Widen(path_).c_str(), nullptr);
    }
    ~TempFolder() { RemoveTree(path_); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // No final backslash.
    const std::string& Path() const { return path_; }
    std::string Folder(const std::string& name) const {
        const std::string path = path_ + "\\" + name;
        CreateDirectoryW(win32::Widen(path).c_str(), nullptr);
        return path;
    }
    std::string File(const std::string& name) const {
        const std::string path = path_ + "\\" + name;
        Handle file(CreateFileW(win32::Widen(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        return path;
    }

private:
    std::string path_;
};

}  // namespace testsupport
