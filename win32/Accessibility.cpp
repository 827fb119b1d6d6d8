/*
 * Lets screen readers and other accessibility clients read and work the elements of a window's
 * client area. WM_GETOBJECT reaches WindowAccessibility, which makes one AccessibleClient on first
 * demand and hands it out through AccessibilityRuntime; the client's queries are then answered
 * from the AccessibleContent. News travels the other way: the content tells its listener, which
 * raises system events. An action is posted to the window and run from its message loop, after the
 * client's call has returned. The runtime loads the COM libraries on first need, and its functions
 * may be used only once Ready has returned true.
 */
#include "Accessibility.h"

#include <string>

#include "Unicode.h"

namespace win32 {
namespace {

// The window's private request to run an element's action later; registered
// so that no other message of the window can share its number.
UINT ActionMessage() {
    // Registered on the first call and kept. The number is known only at run time, so OnMessage
    // compares against it and cannot use it as a case label.
    static const UINT message = RegisterWindowMessageW(L"Autorun.AccessibleAction");
    return message;
}

LONG RoleOf(plat::AccessibleRole role) {
    // There is no default, so a compiler can warn when a new role is not handled; the return after
    // the switch serves values outside the enumeration.
    switch (role) {
    case plat::AccessibleRole::Frame: return ROLE_SYSTEM_CLIENT;  // what a frame's client area is
    case plat::AccessibleRole::Dialog: return ROLE_SYSTEM_DIALOG;
    case plat::AccessibleRole::Alert: return ROLE_SYSTEM_ALERT;
    case plat::AccessibleRole::PushButton: return ROLE_SYSTEM_PUSHBUTTON;
    case plat::AccessibleRole::Label: return ROLE_SYSTEM_STATICTEXT;
    }
    return ROLE_SYSTEM_CLIENT;
}

// Active and modal belong to the window, whose object the system answers for.
LONG StatesOf(unsigned states) {
    // MSAA flags the lack of the first two states, so those tests are turned round: no states at
    // all gives unavailable and invisible, while enabled and visible alone give 0.
    LONG msaa = 0;
    if (!(states & plat::AS_ENABLED)) msaa |= STATE_SYSTEM_UNAVAILABLE;
    if (!(states & plat::AS_VISIBLE)) msaa |= STATE_SYSTEM_INVISIBLE;
    if (states & plat::AS_FOCUSABLE) msaa |= STATE_SYSTEM_FOCUSABLE;
    if (states & plat::AS_FOCUSED) msaa |= STATE_SYSTEM_FOCUSED;
    if (states & plat::AS_DEFAULT) msaa |= STATE_SYSTEM_DEFAULT;
    if (states & plat::AS_PRESSED) msaa |= STATE_SYSTEM_PRESSED;
    return msaa;
}

// Overwrites the variant without clearing it, so it must hold nothing that needs releasing; the
// callers set it to VT_EMPTY first.
void SetElement(VARIANT& variant, int element) {
    variant.vt = VT_I4;
    variant.lVal = element;
}

// The child nearest to child `from` in direction `navigation` (NAVDIR_UP
// ... NAVDIR_RIGHT) among those lying wholly beyond it that way, or 0.
int Nearest(const plat::AccessibleContent& content, int from, long navigation) {
    const plat::Rect start = content.Bounds(from);
    const bool sideways = navigation == NAVDIR_LEFT || navigation == NAVDIR_RIGHT;
    int best = 0;
    long bestDistance = 0;
    // Child numbers start at 1, which leaves 0 free to mean that none has been found.
    for (int element = 1; element <= content.ChildCount(); ++element) {
        if (element == from) continue;
        const plat::Rect r = content.Bounds(element);
        const long gap = navigation == NAVDIR_LEFT    ? start.left - r.right
                         : navigation == NAVDIR_RIGHT ? r.left - start.right
                         : navigation == NAVDIR_UP    ? start.top - r.bottom
                                                      : r.top - start.bottom;
        // Touching edges give a gap of 0 and still count; an element that overlaps the start in
        // this direction does not.
        if (gap < 0) continue;
        // Twice the distance between the centres across the direction.
        const long offset = sideways ? (r.top + r.bottom) - (start.top + start.bottom)
                                     : (r.left + r.right) - (start.left + start.right);
        // The gap plus how far the centres are out of line. Going right from {0,0,10,10},
        // {20,0,30,10} scores 10 + 0 = 10 and {12,20,22,30} scores 2 + 40 / 2 = 22, so the one
        // straight ahead wins although it is farther off.
        const long distance = gap + (offset < 0 ? -offset : offset) / 2;
        // Strictly less, so of two equally near elements the lower number stays.
        if (!best || distance < bestDistance) {
            best = element;
            bestDistance = distance;
        }
    }
    return best;
}

}  // namespace

// The client area's object. Its children are simple elements, named by
// their numbers (child ids 1..n); 0 (CHILDID_SELF) is the window itself.
// Clients may hold it after the window is gone: it then answers that it is
// disconnected.
class AccessibleClient final : public IAccessible {
public:
    explicit AccessibleClient(WindowAccessibility& owner) : owner_(&owner) {}
    // Called when the window's side goes away. From then on the methods that need the window find
    // no owner and say so, without touching the freed object.
    void Disconnect() { owner_ = nullptr; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
        if (!object) return E_POINTER;
        // IAccessible derives from the other two, so a single pointer serves all three, and asking
        // for IUnknown gives the same address each time, as COM requires.
        if (riid != __uuidof(IUnknown) && riid != __uuidof(IDispatch) && riid != __uuidof(IAccessible)) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        *object = static_cast<IAccessible*>(this);
        // The caller gets a reference of its own and must release it.
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is copied first because the member is gone after the delete.
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

    // Clients reach us through IAccessible's own methods; there is no type
    // information for late binding.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (!count) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
        if (info) *info = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }

    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        if (!parent) return E_POINTER;
        *parent = nullptr;
        if (!owner_) return CO_E_OBJNOTCONNECTED;
        // The parent is the system's own object for the window, which stands between this client
        // area and the desktop. The reference goes to the caller.
        return owner_->Runtime().StandardObject(owner_->Handle(), OBJID_WINDOW, __uuidof(IDispatch),
                                                reinterpret_cast<void**>(parent));
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
        if (!count) return E_POINTER;
        *count = 0;
        // The owner has to be checked before Content(), which goes through it. Methods that call
        // Resolve get the same check there.
        if (!owner_) return CO_E_OBJNOTCONNECTED;
        *count = Content().ChildCount();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        int element = 0;
        if (const HRESULT hr = Resolve(child, element); FAILED(hr)) return hr;
        // The client area is not a child of itself, so asking for it here is an error, while a
        // valid child is merely not an object.
        return element == CHILDID_SELF ? E_INVALIDARG : S_FALSE;  // S_FALSE: a simple element, no object
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        return Text(child, name, [this](int element) { return Content().Name(element); });
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        return Unsupported(child, value);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
        return Text(child, description, [this](int element) { return Content().Description(element); });
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        return Number(child, role, [this](int element) { return RoleOf(Content().Role(element)); });
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        return Number(child, state, [this](int element) { return StatesOf(Content().States(element)); });
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override { return Unsupported(child, help); }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
        // The topic may be null and is then left out; the file pointer is checked by Unsupported.
        if (topic) *topic = 0;
        return Unsupported(child, file);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
        return Text(child, shortcut, [this](int element) {
            // The range takes printable ASCII without the space: 'P' becomes "Alt+P". Anything
            // else, 0 included, gives an empty string, which Text reports as S_FALSE.
            const char32_t key = Content().AccessKey(element);
            // Access keys are ASCII letters: no key matches any other.
            return key > 0x20 && key < 0x7F ? std::string("Alt+") + char(key) : std::string();
        });
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
        if (!focus) return E_POINTER;
        focus->vt = VT_EMPTY;
        if (!owner_) return CO_E_OBJNOTCONNECTED;
        // GetFocus knows only the calling thread's focus, which is enough because calls arrive on
        // the window's thread.
        if (GetFocus() != owner_->Handle()) return S_FALSE;  // the focus is in another window
        // A 0 here is CHILDID_SELF: the client area has the focus, but no child does.
        SetElement(*focus, Content().FocusedElement());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
        if (!selection) return E_POINTER;
        selection->vt = VT_EMPTY;
        return owner_ ? DISP_E_MEMBERNOTFOUND : CO_E_OBJNOTCONNECTED;
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        if (!action) return E_POINTER;
        *action = nullptr;
        int element = 0;
        if (const HRESULT hr = Resolve(child, element); FAILED(hr)) return hr;
        // Asked only after Resolve, so a wrong child number is reported as such and not as a
        // missing action.
        if (!Content().HasAction(element)) return DISP_E_MEMBERNOTFOUND;
        // The name the system's own push buttons give their action.
        return Give(action, "Press");
    }

    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
        int element = 0;
        if (const HRESULT hr = Resolve(child, element); FAILED(hr)) return hr;
        // The flag must stand alone: combined with a selection flag it is refused, as there is no
        // selection to change.
        if (flags != SELFLAG_TAKEFOCUS || element == CHILDID_SELF) return DISP_E_MEMBERNOTFOUND;
        if (!InputReachesWindow()) return E_FAIL;
        // S_FALSE tells the client that the request was valid but the element did not take the
        // focus.
        return Content().GrabFocus(element) ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override {
        if (!left || !top || !width || !height) return E_POINTER;
        *left = *top = *width = *height = 0;
        int element = 0;
        if (const HRESULT hr = Resolve(child, element); FAILED(hr)) return hr;
        const plat::Rect bounds = Content().Bounds(element);
        // Bounds are relative to the client area, while clients expect screen coordinates. Only
        // the corner is converted: with the client area at 300,200 on the screen, {10,20,90,44} is
        // reported as 310,220 with size 80x24.
        POINT origin{bounds.left, bounds.top};
        ClientToScreen(owner_->Handle(), &origin);
        *left = origin.x;
        *top = origin.y;
        *width = bounds.Width();
        *height = bounds.Height();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long navigation, VARIANT start, VARIANT* end) override {
        if (!end) return E_POINTER;
        end->vt = VT_EMPTY;
        int from = 0;
        if (const HRESULT hr = Resolve(start, from); FAILED(hr)) return hr;
        const int count = Content().ChildCount();
        int to = 0;
        switch (navigation) {
        // Only the client area has children, so the first or last child of a child is nothing. An
        // empty window gives 0 here as well.
        case NAVDIR_FIRSTCHILD: to = from == CHILDID_SELF ? (count ? 1 : 0) : 0; break;
        case NAVDIR_LASTCHILD: to = from == CHILDID_SELF ? count : 0; break;
        // The window's own siblings are the system's to tell.
        case NAVDIR_NEXT: to = from != CHILDID_SELF && from < count ? from + 1 : 0; break;
        // Both the first child and the client area itself (0) end up with nothing before them.
        // With three children, 3 leads to 2 and 1 leads nowhere.
        case NAVDIR_PREVIOUS: to = from > 1 ? from - 1 : 0; break;
        case NAVDIR_UP:
        case NAVDIR_DOWN:
        case NAVDIR_LEFT:
        case NAVDIR_RIGHT: to = from == CHILDID_SELF ? 0 : Nearest(Content(), from, navigation); break;
        default: return E_INVALIDARG;
        }
        // Since 0 means nothing found, navigation never leads to the client area itself.
        if (!to) return S_FALSE;
        SetElement(*end, to);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* found) override {
        if (!found) return E_POINTER;
        found->vt = VT_EMPTY;
        if (!owner_) return CO_E_OBJNOTCONNECTED;
        POINT point{x, y};
        ScreenToClient(owner_->Handle(), &point);
        RECT client{};
        GetClientRect(owner_->Handle(), &client);
        // PtInRect leaves out the right and bottom edges: in a client area 100 wide, x = 99 is
        // inside and x = 100 is not.
        if (!PtInRect(&client, point)) return S_FALSE;
        // A 0 from ElementAt names the client area itself, which is a valid answer for a point
        // inside it.
        SetElement(*found, Content().ElementAt(point.x, point.y));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        int element = 0;
        if (const HRESULT hr = Resolve(child, element); FAILED(hr)) return hr;
        if (!Content().HasAction(element)) return DISP_E_MEMBERNOTFOUND;
        if (!InputReachesWindow()) return E_FAIL;
        // S_OK says only that the action is queued. Running it here could close the window, and
        // free the owner, in the middle of the client's call.
        return owner_->PostAction(element) ? S_OK : E_FAIL;
    }
    // Names and values are the program's to set.
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

private:
    // Private, so that only Release can end the object; a client may still hold a reference when
    // the window is gone.
    ~AccessibleClient() = default;

    // Needs an owner: callers check owner_ themselves or go through Resolve first.
    plat::AccessibleContent& Content() const { return owner_->Content(); }

    // Not while a message box holds the window's input: the mouse and the
    // keys cannot reach a button then either.
    bool InputReachesWindow() const { return IsWindowEnabled(owner_->Handle()) != FALSE; }

    // The element `child` names, or why it names none of ours.
    HRESULT Resolve(const VARIANT& child, int& element) const {
        // The owner comes first because counting the children needs it. Any failure leaves
        // `element` untouched.
        if (!owner_) return CO_E_OBJNOTCONNECTED;
        // Accepts 0 for the client area up to the number of children: with three, 3 is valid while
        // 4 and -1 are not. The count is asked anew each time, so a number that was valid earlier
        // can be refused now.
        if (child.vt != VT_I4 || child.lVal < 0 || child.lVal > Content().ChildCount()) return E_INVALIDARG;
        element = int(child.lVal);
        return S_OK;
    }

    HRESULT Give(BSTR* out, const std::string& text) const {
        *out = owner_->Runtime().String(text);
        // The string belongs to the client, which frees it; a null one means that there was no
        // memory for it.
        return *out ? S_OK : E_OUTOFMEMORY;
    }

    template <class Read>
    HRESULT Text(const VARIANT& child, BSTR* out, Read read) const {
        // The result is cleared before anything can fail, so a client never finds a stray pointer
        // in it. `read` runs only once the child is known to exist and the owner to be there.
        if (!out) return E_POINTER;
        *out = nullptr;
        int element = 0;
        if (const HRESULT hr = Resolve(child, element); FAILED(hr)) return hr;
        const std::string text = read(element);
        // An element without such a text is no error: S_FALSE goes with a null string.
        return text.empty() ? S_FALSE : Give(out, text);
    }

    template <class Read>
    HRESULT Number(const VARIANT& child, VARIANT* out, Read read) const {
        if (!out) return E_POINTER;
        // Stays empty on failure and becomes a number only when there is one to give.
        out->vt = VT_EMPTY;
        int element = 0;
        if (const HRESULT hr = Resolve(child, element); FAILED(hr)) return hr;
        out->vt = VT_I4;
        out->lVal = read(element);
        return S_OK;
    }

    HRESULT Unsupported(const VARIANT& child, BSTR* out) const {
        if (!out) return E_POINTER;
        *out = nullptr;
        int element = 0;
        // The child is checked even though no element has this property, so a wrong number or a
        // closed window still gets its own error.
        if (const HRESULT hr = Resolve(child, element); FAILED(hr)) return hr;
        return DISP_E_MEMBERNOTFOUND;
    }

    // Not owned, and null once the window's side is gone.
    WindowAccessibility* owner_;
    // The first reference belongs to WindowAccessibility, whose destructor gives it back.
    ULONG references_ = 1;  // calls come on the window's thread only
};

// ---- WindowAccessibility --------------------------------------------------

WindowAccessibility::WindowAccessibility(AccessibilityRuntime& runtime, HWND hwnd, plat::AccessibleContent& content)
    : runtime_(runtime), hwnd_(hwnd), content_(content) {
    // The content keeps calling this object until the destructor takes it off again, so the
    // content has to outlive it.
    content_.SetListener(this);
}

WindowAccessibility::~WindowAccessibility() {
    // First of all, so that no change is reported to an object that is being taken apart.
    content_.SetListener(nullptr);
    if (!client_) return;
    // The object forgets its owner before the outside references are cut, so a call arriving
    // meanwhile is answered as disconnected. Our own reference goes last, because it keeps the
    // object alive through both steps.
    client_->Disconnect();
    runtime_.Disconnect(client_);
    client_->Release();
}

std::optional<LRESULT> WindowAccessibility::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // The object id is cut to 32 bits and made signed before it is compared: OBJID_CLIENT is -4,
    // and a 64-bit lParam may carry it as 0xFFFFFFFC without the sign. Ready is asked second, so
    // the libraries load only when a client wants this object.
    if (message == WM_GETOBJECT) {
        // Only the client area is ours; the frame, the caret, UI Automation
        // and the rest stay with the system.
        if (LONG(DWORD(lParam)) != OBJID_CLIENT || !runtime_.Ready()) return std::nullopt;
        // Kept for later requests, so clients asking again get the same object.
        if (!client_) client_ = new AccessibleClient(*this);
        // The system takes its own reference for the client; ours stays until the destructor.
        return runtime_.ResultFromObject(__uuidof(IAccessible), wParam, client_);
    }
    if (message == WM_SETFOCUS) {
        // The window has just got the system's focus (the system announces
        // the window itself): the focused child follows.
        if (const int focused = content_.FocusedElement()) Raise(EVENT_OBJECT_FOCUS, focused);
        // Handled only in passing: an empty result leaves the message to the window's usual
        // treatment.
        return std::nullopt;
    }
    // Whether the window takes input is asked again here, since a message box may have opened
    // after the action was posted.
    if (message == ActionMessage()) {
        // Exit closes the window, and this object goes with it: nothing of
        // it is touched after the action.
        if (IsWindowEnabled(hwnd_)) content_.DoAction(int(wParam));
        return 0;
    }
    return std::nullopt;
}

bool WindowAccessibility::PostAction(int element) {
    // Fails when the window is gone or its queue is full, which the client then sees as E_FAIL.
    // The element travels in wParam and is turned back into an int on arrival.
    return PostMessageW(hwnd_, ActionMessage(), WPARAM(element), 0) != FALSE;
}

// A `to` of 0 means that no child has the focus any more, and nothing is raised for that.
// Announcing without the system's focus would report the same child twice when a window is
// activated.
void WindowAccessibility::FocusChanged(int, int to) {
    // Only the window with the system's focus announces it: during an
    // activation, WM_SETFOCUS does so once the focus has arrived.
    if (to && GetFocus() == hwnd_) Raise(EVENT_OBJECT_FOCUS, to);
}

// Unlike a change of focus, these three are raised whether or not the window has the system's
// focus.
void WindowAccessibility::StatesChanged(int element) { Raise(EVENT_OBJECT_STATECHANGE, element); }
void WindowAccessibility::BoundsChanged(int element) { Raise(EVENT_OBJECT_LOCATIONCHANGE, element); }
void WindowAccessibility::NameChanged(int element) { Raise(EVENT_OBJECT_NAMECHANGE, element); }

void WindowAccessibility::Raise(DWORD event, int element) const {
    // The object and child ids are the ones a client passes back to reach the element. This needs
    // neither the loaded libraries nor an existing AccessibleClient: a listener that wants to know
    // more sends WM_GETOBJECT.
    NotifyWinEvent(event, hwnd_, OBJID_CLIENT, element);
}

// ---- AccessibilityRuntime -------------------------------------------------

bool AccessibilityRuntime::Load() {
    // The first library or function that cannot be had ends the attempt, before COM is entered, so
    // there is nothing to leave again.
    if (!(oleacc_ = SystemLibrary::FromSystemFolder(L"oleacc.dll")) ||
        !(ole32_ = SystemLibrary::FromSystemFolder(L"ole32.dll")) ||
        !(oleaut32_ = SystemLibrary::FromSystemFolder(L"oleaut32.dll")))
        return false;
    if (!oleacc_.Find("LresultFromObject", lresultFromObject_) ||
        !oleacc_.Find("CreateStdAccessibleObject", createStdAccessibleObject_) ||
        !ole32_.Find("CoInitializeEx", coInitializeEx_) || !ole32_.Find("CoUninitialize", coUninitialize_) ||
        !ole32_.Find("CoDisconnectObject", coDisconnectObject_) ||
        !oleaut32_.Find("SysAllocStringLen", sysAllocStringLen_))
        return false;
    // Calls from clients arrive through the window's own event loop.
    const HRESULT joined = coInitializeEx_(nullptr, COINIT_APARTMENTTHREADED);
    // S_FALSE, for a thread that had already joined in this mode, counts as success as well, and
    // each success must be matched by one CoUninitialize.
    comJoined_ = SUCCEEDED(joined);
    // RPC_E_CHANGED_MODE means that the thread already uses COM in another mode. COM works then,
    // but leaving it is up to whoever entered it, so comJoined_ stays false.
    return comJoined_ || joined == RPC_E_CHANGED_MODE;
}

bool AccessibilityRuntime::Ready() {
    // Tried only once: a failure is remembered too, so later requests do not search for the
    // libraries again.
    if (state_ == State::Untried) state_ = Load() ? State::Ready : State::Failed;
    return state_ == State::Ready;
}

AccessibilityRuntime::~AccessibilityRuntime() {
    // COM is left by the thread that entered it, so this has to run on the same thread as Load.
    // The members are destroyed only after this body, so ole32_ is still there for the call.
    if (comJoined_) coUninitialize_();
}

LRESULT AccessibilityRuntime::ResultFromObject(REFIID riid, WPARAM wParam, IUnknown* object) const {
    // The function pointer is set by Load. OnMessage asks Ready before it comes here, and clients
    // get an object whose methods use the runtime only after that.
    return lresultFromObject_(riid, wParam, object);
}

HRESULT AccessibilityRuntime::StandardObject(HWND hwnd, LONG objectId, REFIID riid, void** object) const {
    return createStdAccessibleObject_(hwnd, objectId, riid, object);
}

// Reached only when an object was handed out, and therefore only after Ready returned true.
void AccessibilityRuntime::Disconnect(IUnknown* object) const {
    // Drops the references clients in other processes still hold.
    coDisconnectObject_(object, 0);
}

BSTR AccessibilityRuntime::String(const std::string& utf8) const {
    const std::wstring wide = Widen(utf8);
    // The length is counted in UTF-16 units and passed along, so the text is not cut at a null
    // character inside it; the system adds the closing one itself.
    return sysAllocStringLen_(wide.data(), UINT(wide.size()));
}

}  // namespace win32
