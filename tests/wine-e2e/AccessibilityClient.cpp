// A screen reader's view of the launcher, from a process of its own through
// Microsoft Active Accessibility, for the tests under Wine:
//   AccessibilityClient REPORT tree          the launcher's client object and its children
//   AccessibilityClient REPORT press NAME    the default action of the child called NAME
//   AccessibilityClient REPORT focus         every focus event, until ended
//   AccessibilityClient REPORT keyboard VK   every key, from a low-level keyboard
//                                            hook, as screen readers take theirs;
//                                            it keeps the key VK (hex), until ended
//   AccessibilityClient REPORT messagebox    what the message box shows
// Each writes lines of tab-separated fields to the file REPORT (UTF-8) as it
// goes; the last line of a command that ends is "end" and its exit code 0.
#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>

#include <oleacc.h>

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

namespace {

std::string Utf8(const std::wstring& text) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(std::size_t(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), utf8.data(), length, nullptr, nullptr);
    return utf8;
}

// A BSTR we were given, freed at the end.
class Bstr {
public:
    Bstr() = default;
    ~Bstr() { SysFreeString(text_); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    BSTR* Out() { return &text_; }
    std::string Utf8Text() const { return text_ ? Utf8(std::wstring(text_, SysStringLen(text_))) : ""; }

private:
    BSTR text_ = nullptr;
};

// An interface pointer we hold one reference of.
template <class Interface>
class Com {
public:
    Com() = default;
    ~Com() {
        if (pointer_) pointer_->Release();
    }
    Com(const Com&) = delete;
    Com& operator=(const Com&) = delete;
    Interface** Out() { return &pointer_; }
    Interface* get() const { return pointer_; }
    Interface* operator->() const { return pointer_; }
    explicit operator bool() const { return pointer_ != nullptr; }

private:
    Interface* pointer_ = nullptr;
};

class Report {
public:
    explicit Report(const wchar_t* path)
        : file_(CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~Report() {
        if (ok()) CloseHandle(file_);
    }
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;
    bool ok() const { return file_ != INVALID_HANDLE_VALUE; }

    // One line at once, so that a reader never sees half of one.
    void Line(const std::vector<std::string>& fields) {
        std::string line;
        for (const std::string& field : fields) line += (line.empty() ? "" : "\t") + field;
        line += '\n';
        DWORD written = 0;
        WriteFile(file_, line.data(), DWORD(line.size()), &written, nullptr);
    }

private:
    HANDLE file_;
};

std::string Hex(long value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%lx", static_cast<unsigned long>(value));
    return text;
}

VARIANT Child(long id) {
    VARIANT child;
    VariantInit(&child);
    child.vt = VT_I4;
    child.lVal = id;
    return child;
}

// A child id from a VARIANT an object answered, "-" for none, "?" for a
// kind we do not read.
std::string IdOf(HRESULT hr, const VARIANT& answer) {
    if (FAILED(hr) || answer.vt == VT_EMPTY) return "-";
    return answer.vt == VT_I4 ? std::to_string(answer.lVal) : "?";
}

std::string Name(IAccessible* object, long id) {
    Bstr name;
    return SUCCEEDED(object->get_accName(Child(id), name.Out())) ? name.Utf8Text() : "";
}

std::string Role(IAccessible* object, long id) {
    VARIANT role;
    VariantInit(&role);
    const HRESULT hr = object->get_accRole(Child(id), &role);
    return IdOf(hr, role);
}

std::string State(IAccessible* object, long id) {
    VARIANT state;
    VariantInit(&state);
    return SUCCEEDED(object->get_accState(Child(id), &state)) && state.vt == VT_I4 ? Hex(state.lVal) : "-";
}

std::string Location(IAccessible* object, long id) {
    long left = 0, top = 0, width = 0, height = 0;
    if (FAILED(object->accLocation(&left, &top, &width, &height, Child(id)))) return "-";
    return std::to_string(left) + " " + std::to_string(top) + " " + std::to_string(width) + " " +
           std::to_string(height);
}

std::wstring ClassOf(HWND hwnd) {
    wchar_t name[256] = {};
    GetClassNameW(hwnd, name, 256);
    return name;
}

std::wstring TitleOf(HWND hwnd) {
    wchar_t title[256] = {};
    GetWindowTextW(hwnd, title, 256);
    return title;
}

struct WindowSearch {
    bool messageBox;
    HWND found;
};

BOOL CALLBACK Consider(HWND hwnd, LPARAM data) {
    auto& search = *reinterpret_cast<WindowSearch*>(data);
    if (!IsWindowVisible(hwnd) || TitleOf(hwnd) != L"Autorun") return TRUE;
    if ((ClassOf(hwnd) == L"#32770") != search.messageBox) return TRUE;
    search.found = hwnd;
    return FALSE;
}

// The launcher's visible top-level window, or its message box: both carry
// the application's title; the box is of the system's dialog class.
HWND FindLauncherWindow(bool messageBox) {
    WindowSearch search{messageBox, nullptr};
    EnumWindows(&Consider, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool ClientObject(HWND hwnd, Com<IAccessible>& object) {
    return hwnd && SUCCEEDED(AccessibleObjectFromWindow(hwnd, OBJID_CLIENT, IID_IAccessible,
                                                        reinterpret_cast<void**>(object.Out())));
}

// The child ids AccessibleChildren gives, as a screen reader walks them.
std::vector<long> ChildIds(IAccessible* object) {
    long count = 0;
    if (FAILED(object->get_accChildCount(&count)) || count <= 0) return {};
    std::vector<VARIANT> children(static_cast<std::size_t>(count));
    long obtained = 0;
    if (FAILED(AccessibleChildren(object, 0, count, children.data(), &obtained))) return {};
    std::vector<long> ids;
    for (long i = 0; i < obtained; ++i) {
        ids.push_back(children[std::size_t(i)].vt == VT_I4 ? children[std::size_t(i)].lVal : -1);
        VariantClear(&children[std::size_t(i)]);
    }
    return ids;
}

std::string Navigate(IAccessible* object, long from, long direction) {
    VARIANT end;
    VariantInit(&end);
    const HRESULT hr = object->accNavigate(direction, Child(from), &end);
    const std::string id = IdOf(hr, end);
    VariantClear(&end);
    return id;
}

std::string HitAtCentre(IAccessible* object, long id) {
    long left = 0, top = 0, width = 0, height = 0;
    if (FAILED(object->accLocation(&left, &top, &width, &height, Child(id)))) return "-";
    VARIANT found;
    VariantInit(&found);
    const HRESULT hr = object->accHitTest(left + width / 2, top + height / 2, &found);
    const std::string hit = IdOf(hr, found);
    VariantClear(&found);
    return hit;
}

// window ROLE NAME STATE COUNT LOCATION FOCUS FIRST LAST
// child ID ROLE NAME STATE SHORTCUT ACTION LOCATION DESCRIPTION NEXT PREVIOUS LEFT RIGHT HIT
int Tree(Report& report) {
    Com<IAccessible> window;
    if (!ClientObject(FindLauncherWindow(false), window)) return 3;
    long count = -1;
    window->get_accChildCount(&count);
    VARIANT focus;
    VariantInit(&focus);
    const HRESULT focusResult = window->get_accFocus(&focus);
    report.Line({"window", Role(window.get(), CHILDID_SELF), Name(window.get(), CHILDID_SELF),
                 State(window.get(), CHILDID_SELF), std::to_string(count),
                 Location(window.get(), CHILDID_SELF), IdOf(focusResult, focus),
                 Navigate(window.get(), CHILDID_SELF, NAVDIR_FIRSTCHILD),
                 Navigate(window.get(), CHILDID_SELF, NAVDIR_LASTCHILD)});
    VariantClear(&focus);
    for (long id : ChildIds(window.get())) {
        IAccessible* object = window.get();
        Bstr shortcut, action, description;
        object->get_accKeyboardShortcut(Child(id), shortcut.Out());
        object->get_accDefaultAction(Child(id), action.Out());
        object->get_accDescription(Child(id), description.Out());
        report.Line({"child", std::to_string(id), Role(object, id), Name(object, id), State(object, id),
                     shortcut.Utf8Text(), action.Utf8Text(), Location(object, id), description.Utf8Text(),
                     Navigate(object, id, NAVDIR_NEXT), Navigate(object, id, NAVDIR_PREVIOUS),
                     Navigate(object, id, NAVDIR_LEFT), Navigate(object, id, NAVDIR_RIGHT),
                     HitAtCentre(object, id)});
    }
    return 0;
}

int Press(Report& report, const std::string& name) {
    Com<IAccessible> window;
    if (!ClientObject(FindLauncherWindow(false), window)) return 3;
    for (long id : ChildIds(window.get())) {
        if (Name(window.get(), id) != name) continue;
        report.Line({"pressed", std::to_string(id), Hex(window->accDoDefaultAction(Child(id)))});
        return 0;
    }
    return 4;
}

// The message box: its client object and the children AccessibleChildren
// gives, which are objects of their own (the system's, one per control's
// window).
// box ROLE NAME / box-child ROLE NAME
int MessageBoxReport(Report& report) {
    Com<IAccessible> box;
    if (!ClientObject(FindLauncherWindow(true), box)) return 3;
    report.Line({"box", Role(box.get(), CHILDID_SELF), Name(box.get(), CHILDID_SELF)});
    long count = 0;
    if (FAILED(box->get_accChildCount(&count)) || count <= 0) return 0;
    std::vector<VARIANT> children(static_cast<std::size_t>(count));
    long obtained = 0;
    if (FAILED(AccessibleChildren(box.get(), 0, count, children.data(), &obtained))) return 4;
    for (long i = 0; i < obtained; ++i) {
        VARIANT& child = children[std::size_t(i)];
        if (child.vt == VT_I4) {
            report.Line({"box-child", Role(box.get(), child.lVal), Name(box.get(), child.lVal)});
        } else if (child.vt == VT_DISPATCH && child.pdispVal) {
            // The object of a control's window: what it says is its client
            // area's, which Wine's window objects do not pass on.
            Com<IAccessible> window, control;
            HWND hwnd = nullptr;
            if (SUCCEEDED(child.pdispVal->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(window.Out()))) &&
                SUCCEEDED(WindowFromAccessibleObject(window.get(), &hwnd)) && ClientObject(hwnd, control))
                report.Line({"box-child", Role(control.get(), CHILDID_SELF),
                             Name(control.get(), CHILDID_SELF)});
        }
        VariantClear(&child);
    }
    return 0;
}

struct FocusEvent {
    HWND hwnd;
    LONG objectId, childId;
};
std::deque<FocusEvent> pendingFocus;

// Only noted here: reading the object calls into the other process, and
// while we wait for its answer, the next events are already delivered.
void CALLBACK OnFocus(HWINEVENTHOOK, DWORD, HWND hwnd, LONG objectId, LONG childId, DWORD, DWORD) {
    pendingFocus.push_back({hwnd, objectId, childId});
}

// focus WINDOW-TITLE WINDOW-CLASS OBJECT-ID CHILD-ID ROLE NAME, in the order
// the events came
void ReadFocus(Report& report, const FocusEvent& event) {
    Com<IAccessible> object;
    VARIANT child;
    VariantInit(&child);
    std::string role = "-", name;
    if (SUCCEEDED(AccessibleObjectFromEvent(event.hwnd, DWORD(event.objectId), DWORD(event.childId), object.Out(),
                                            &child)) &&
        child.vt == VT_I4) {
        role = Role(object.get(), child.lVal);
        name = Name(object.get(), child.lVal);
    }
    report.Line({"focus", Utf8(TitleOf(GetAncestor(event.hwnd, GA_ROOT))), Utf8(ClassOf(event.hwnd)),
                 std::to_string(event.objectId), std::to_string(event.childId), role, name});
}

// Serves the hooks until ended, or for two minutes at most, as no test
// takes longer; the focus events noted meanwhile go to `focusReport`.
void ServeHooks(Report* focusReport) {
    const DWORD start = GetTickCount();
    MSG msg;
    while (GetTickCount() - start < 120000) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 1000, QS_ALLINPUT);
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        while (focusReport && !pendingFocus.empty()) {
            const FocusEvent event = pendingFocus.front();
            pendingFocus.pop_front();
            ReadFocus(*focusReport, event);
        }
    }
}

int Focus(Report& report) {
    const HWINEVENTHOOK hook =
        SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_FOCUS, nullptr, &OnFocus, 0, 0, WINEVENT_OUTOFCONTEXT);
    if (!hook) return 3;
    report.Line({"ready"});
    ServeHooks(&report);
    UnhookWinEvent(hook);
    return 0;
}

Report* keyReport = nullptr;
DWORD keptKey = 0;

// key down|up VK kept|passed, as the hook saw it, before any window
LRESULT CALLBACK OnKey(int code, WPARAM message, LPARAM data) {
    if (code == HC_ACTION) {
        const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(data);
        const bool up = message == WM_KEYUP || message == WM_SYSKEYUP;
        const bool kept = key->vkCode == keptKey;
        keyReport->Line({"key", up ? "up" : "down", Hex(long(key->vkCode)), kept ? "kept" : "passed"});
        if (kept) return 1;
    }
    return CallNextHookEx(nullptr, code, message, data);
}

int Keyboard(Report& report, const std::wstring& vk) {
    keyReport = &report;
    keptKey = DWORD(wcstoul(vk.c_str(), nullptr, 16));
    const HHOOK hook = SetWindowsHookExW(WH_KEYBOARD_LL, &OnKey, GetModuleHandleW(nullptr), 0);
    if (!hook) return 3;
    report.Line({"ready"});
    ServeHooks(nullptr);
    UnhookWindowsHookEx(hook);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) return 2;
    Report report(argv[1]);
    if (!report.ok()) return 2;
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 2;
    const std::wstring command = argv[2];
    int result = 2;
    if (command == L"tree") result = Tree(report);
    else if (command == L"press" && argc == 4) result = Press(report, Utf8(argv[3]));
    else if (command == L"focus") result = Focus(report);
    else if (command == L"keyboard" && argc == 4) result = Keyboard(report, argv[3]);
    else if (command == L"messagebox") result = MessageBoxReport(report);
    CoUninitialize();
    if (result == 0) report.Line({"end"});
    return result;
}
