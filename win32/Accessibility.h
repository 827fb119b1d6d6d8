// Microsoft Active Accessibility for our windows: the client area answers
// WM_GETOBJECT with an IAccessible whose children are the window's
// accessible elements, and every focus move is announced with NotifyWinEvent.
#pragma once

#include <optional>
#include <string>

#include "SystemLibrary.h"
#include "WindowsApi.h"

#include <oleacc.h>

namespace win32 {

class AccessibleClient;

// oleacc, ole32 and oleaut32, loaded from the system folder when a screen
// reader first asks for a window's object. A program nobody reads pays
// nothing for them at start-up, and a DLL of the same name lying next to the
// program on the medium (or in a download folder) is never loaded, as it
// would be for an import.
class AccessibilityRuntime {
public:
    AccessibilityRuntime() = default;
    ~AccessibilityRuntime();
    AccessibilityRuntime(const AccessibilityRuntime&) = delete;
    AccessibilityRuntime& operator=(const AccessibilityRuntime&) = delete;

    // Loads the libraries and joins the thread to a single-threaded COM
    // apartment on the first call; false if that failed, then and later.
    bool Ready();

    LRESULT ResultFromObject(REFIID riid, WPARAM wParam, IUnknown* object) const;
    HRESULT StandardObject(HWND hwnd, LONG objectId, REFIID riid, void** object) const;
    void Disconnect(IUnknown* object) const;
    // A BSTR of UTF-8 text, for the caller to give away.
    BSTR String(const std::string& utf8) const;

private:
    bool Load();

    enum class State { Untried, Ready, Failed } state_ = State::Untried;
    // Freed in the opposite order, after COM is left.
    SystemLibrary oleacc_, ole32_, oleaut32_;
    bool comJoined_ = false;
    LRESULT(WINAPI* lresultFromObject_)(REFIID, WPARAM, LPUNKNOWN) = nullptr;
    HRESULT(WINAPI* createStdAccessibleObject_)(HWND, LONG, REFIID, void**) = nullptr;
    HRESULT(WINAPI* coInitializeEx_)(LPVOID, DWORD) = nullptr;
    void(WINAPI* coUninitialize_)() = nullptr;
    HRESULT(WINAPI* coDisconnectObject_)(LPUNKNOWN, DWORD) = nullptr;
    BSTR(WINAPI* sysAllocStringLen_)(const OLECHAR*, UINT) = nullptr;
};

// What one window shows to MSAA clients, for as long as the window lives.
class WindowAccessibility final : private plat::AccessibleEvents {
public:
    WindowAccessibility(AccessibilityRuntime& runtime, HWND hwnd, plat::AccessibleContent& content);
    ~WindowAccessibility() override;
    WindowAccessibility(const WindowAccessibility&) = delete;
    WindowAccessibility& operator=(const WindowAccessibility&) = delete;

    // The window procedure's answer to `message` if it is one of ours, or
    // nothing to handle it as before.
    std::optional<LRESULT> OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

    // For the client object's calls.
    plat::AccessibleContent& Content() { return content_; }
    HWND Handle() const { return hwnd_; }
    const AccessibilityRuntime& Runtime() const { return runtime_; }
    // Runs the element's action from the event loop, soon: the client that
    // asked gets its answer first, as a message box may come up meanwhile.
    bool PostAction(int element);

private:
    void FocusChanged(int from, int to) override;
    void ActiveChanged(bool) override {}
    void StatesChanged(int element) override;
    void BoundsChanged(int element) override;
    void NameChanged(int element) override;
    void Raise(DWORD event, int element) const;

    AccessibilityRuntime& runtime_;
    HWND hwnd_;
    plat::AccessibleContent& content_;
    AccessibleClient* client_ = nullptr;  // one reference ours, made on the first request
};

}  // namespace win32
