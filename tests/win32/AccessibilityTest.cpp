// The window's Active Accessibility object, read through oleacc as a client
// reads it, over content of the test's own: how elements, roles, states,
// places and actions come across, and when events are raised.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "TestSupport.h"
#include "Window.h"

namespace {

// One element as FakeContent reports it. The bounds are in client pixels with right and bottom
// exclusive, and a key of 0 means the element has no access key.
struct Element {
    plat::AccessibleRole role;
    std::string name, description;
    unsigned states;
    char32_t key;
    plat::Rect bounds;
    bool action;
};

using Role = plat::AccessibleRole;
constexpr unsigned kButton = plat::AS_ENABLED | plat::AS_FOCUSABLE | plat::AS_VISIBLE;

// The window (element 0) and three buttons in a row, with a fourth above
// the last; actions and focus requests are recorded, not carried out.
class FakeContent final : public plat::AccessibleContent {
public:
    // The index is the element number, which clients use as the child id. Places matter to the
    // navigation test: 1 to 3 stand in a row at y 150 to 175, and 4 spans x 270 to 290, within the
    // 200 to 290 of 3. So up from 3 leads to 4, while nothing lies below 2.
    std::vector<Element> elements{
        {Role::Dialog, "Velmora 5", "", plat::AS_ENABLED | plat::AS_VISIBLE, 0, {0, 0, 300, 200}, false},
        {Role::PushButton, "Instalare Velmora", "Instalare program", kButton, U'I', {10, 150, 90, 175}, true},
        {Role::PushButton, "Informatii", "", kButton, U'N', {100, 150, 190, 175}, true},
        {Role::PushButton, "Exit", "", kButton, U'E', {200, 150, 290, 175}, true},
        {Role::PushButton, "Închide", "", kButton, 0, {270, 5, 290, 25}, true},
    };
    // What FocusedElement answers. Changing it raises no event; a test has to call the listener as
    // well.
    int focused = 0;
    // Element numbers in the order of the calls. Tests compare the whole vectors, so a call too
    // many fails as surely as a missing one.
    std::vector<int> actions, grabs;
    // Set through SetListener and not owned. The event tests call it themselves, in the part of
    // content that has changed.
    plat::AccessibleEvents* listener = nullptr;

    // Element 0 is the window itself and no child, so five entries make four children.
    int ChildCount() const override { return int(elements.size()) - 1; }
    plat::AccessibleRole Role(int e) const override { return elements[std::size_t(e)].role; }
    std::string Name(int e) const override { return elements[std::size_t(e)].name; }
    std::string Description(int e) const override { return elements[std::size_t(e)].description; }
    unsigned States(int e) const override { return elements[std::size_t(e)].states; }
    char32_t AccessKey(int e) const override { return elements[std::size_t(e)].key; }
    plat::Rect Bounds(int e) const override { return elements[std::size_t(e)].bounds; }
    // Starts at 1 because the window's own bounds contain the buttons too. A point outside the
    // window also gives 0 here, so the "not in the window" answer that the hit test expects has to
    // come from the accessible object.
    int ElementAt(int x, int y) const override {
        for (std::size_t e = 1; e < elements.size(); ++e)
            if (elements[e].bounds.Contains(x, y)) return int(e);
        return 0;
    }
    int FocusedElement() const override { return focused; }
    bool HasAction(int e) const override { return elements[std::size_t(e)].action; }
    // Records without looking at the element's action flag, so the refusals the tests expect are
    // decided before this is reached.
    bool DoAction(int e) override {
        actions.push_back(e);
        return true;
    }
    // Leaves `focused` as it is: the request is noted, and no focus moves.
    bool GrabFocus(int e) override {
        grabs.push_back(e);
        return true;
    }
    void SetListener(plat::AccessibleEvents* l) override { listener = l; }
};

// Names a child in the form IAccessible takes it; CHILDID_SELF, which is 0, names the object
// itself. A VT_I4 owns nothing, so callers need no VariantClear.
VARIANT Child(long id) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = id;
    return v;
}

// Takes over the BSTR and frees it, so callers must not use it afterwards. Null, which is how a
// call without an answer leaves it, becomes an empty string.
std::string Text(BSTR text) {
    const std::string narrow = text ? win32::Narrow(std::wstring_view(text, SysStringLen(text))) : std::string();
    SysFreeString(text);
    return narrow;
}

// The events of one window's children, as an out-of-context hook of this
// thread hears them: "focus 1", "state 2", ...
std::vector<std::string>* heard = nullptr;
// A WinEvent callback gets no pointer of the caller's, so the fixture hands it the window and the
// list through these two globals.
HWND heardWindow = nullptr;
void CALLBACK OnEvent(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG objectId, LONG childId, DWORD, DWORD) {
    // The hook covers the whole process, so events of other windows and of other parts of this one
    // are dropped here. So are those about the client area itself, which the system raises on its
    // own account; the tests are about children. Without a list, outside a fixture's lifetime,
    // nothing is recorded.
    if (!heard || hwnd != heardWindow || objectId != OBJID_CLIENT || childId == CHILDID_SELF) return;
    // The hooked range from focus to name change holds further kinds, such as selection. They are
    // recorded as "other", so an unexpected one breaks the exact comparison instead of passing
    // unseen.
    const char* kind = event == EVENT_OBJECT_FOCUS            ? "focus"
                       : event == EVENT_OBJECT_STATECHANGE    ? "state"
                       : event == EVENT_OBJECT_LOCATIONCHANGE ? "location"
                       : event == EVENT_OBJECT_NAMECHANGE     ? "name"
                                                              : "other";
    heard->push_back(std::string(kind) + " " + std::to_string(childId));
}

// Gives each test a window over its own FakeContent and the object a client gets for it. Tests
// change content_ directly and read the effect through object_.
class AccessibilityTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The COM apartment has to stand before the object is asked for. GoogleTest runs TearDown
        // even after a fatal failure here, which is why TearDown checks object_.
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        plat::WindowParams params;
        params.title = "Velmora 5";
        // The same size as the bounds of element 0, so the elements' coordinates are client pixels
        // without any scaling.
        params.clientWidth = 300;
        params.clientHeight = 200;
        // The window keeps using this pointer, so content_ has to outlive window_.
        params.accessible = &content_;
        window_ = platform_->CreateWindow(params, events_);
        hwnd_ = static_cast<win32::Win32Window&>(*window_).Handle();
        ASSERT_TRUE(hwnd_);
        // oleacc asks the window for its object with WM_GETOBJECT, so the tests take the route of
        // a real client. The reference belongs to the fixture until TearDown.
        ASSERT_TRUE(SUCCEEDED(AccessibleObjectFromWindow(hwnd_, OBJID_CLIENT, IID_IAccessible,
                                                         reinterpret_cast<void**>(&object_))));
    }
    // The object goes while COM is still up, and CoUninitialize comes last. A test may already
    // have destroyed the window; resetting an empty pointer does nothing.
    void TearDown() override {
        if (object_) object_->Release();
        window_.reset();
        CoUninitialize();
    }

    // Takes the method as a member pointer, so one helper reads both roles and states. The value
    // starts as VT_EMPTY, so a call that fills in nothing gives -1, beside the failed expectation
    // on its result.
    long Number(HRESULT (STDMETHODCALLTYPE IAccessible::*read)(VARIANT, VARIANT*), long id) {
        VARIANT value;
        VariantInit(&value);
        EXPECT_EQ((object_->*read)(Child(id), &value), S_OK) << "child " << id;
        return value.vt == VT_I4 ? value.lVal : -1;
    }
    // The result code is deliberately not looked at: a property the element lacks leaves the BSTR
    // null and reads as "". An empty string in a table therefore accepts both an empty answer and
    // none.
    std::string String(HRESULT (STDMETHODCALLTYPE IAccessible::*read)(VARIANT, BSTR*), long id) {
        BSTR text = nullptr;
        (object_->*read)(Child(id), &text);
        return Text(text);
    }
    // The child id a VARIANT answer holds; -1 for VT_EMPTY.
    static long IdOf(const VARIANT& v) { return v.vt == VT_I4 ? v.lVal : -1; }
    // Gives the child id reached, or -1 for nowhere, so that a table can hold both outcomes in one
    // column.
    long Navigate(long from, long direction) {
        VARIANT end;
        VariantInit(&end);
        // S_FALSE says "nowhere", with nothing in `end`.
        const HRESULT hr = object_->accNavigate(direction, Child(from), &end);
        // The two halves of the answer must agree: S_FALSE with an empty VARIANT, S_OK with a
        // filled one.
        EXPECT_EQ(hr, end.vt == VT_EMPTY ? S_FALSE : S_OK) << "from " << from << " direction " << direction;
        return IdOf(end);
    }
    // Hit tests and locations are in screen coordinates, and where the window stands is not fixed,
    // so expected values are computed from client ones.
    POINT Screen(int x, int y) const {
        POINT p{x, y};
        ClientToScreen(hwnd_, &p);
        return p;
    }

    std::unique_ptr<plat::Platform> platform_ = plat::CreateWin32Platform();
    testsupport::NoEvents events_;
    FakeContent content_;
    // Declared after the events and the content it refers to, so it is destroyed before them even
    // if TearDown did not reset it.
    std::unique_ptr<plat::Window> window_;
    HWND hwnd_ = nullptr;
    IAccessible* object_ = nullptr;
};

TEST_F(AccessibilityTest, ClientsWalkTheElementsAsChildIds) {
    long count = 0;
    ASSERT_EQ(object_->get_accChildCount(&count), S_OK);
    EXPECT_EQ(count, 4);
    std::vector<VARIANT> children(4);
    long obtained = 0;
    ASSERT_TRUE(SUCCEEDED(AccessibleChildren(object_, 0, 4, children.data(), &obtained)));
    ASSERT_EQ(obtained, 4);
    // Ids count from 1, so slot 0 holds child 1. A child handed out as an object instead of a
    // number would read as -1 here.
    for (long i = 0; i < 4; ++i) EXPECT_EQ(IdOf(children[std::size_t(i)]), i + 1) << "child " << i;

    // A value that is neither null nor a real object, and is never followed: it shows that
    // get_accChild itself writes the null.
    IDispatch* child = reinterpret_cast<IDispatch*>(1);
    EXPECT_EQ(object_->get_accChild(Child(2), &child), S_FALSE) << "a simple element has no object of its own";
    EXPECT_EQ(child, nullptr);
    // With four children, 5 is the first id past the end; -1 below tries the other side.
    EXPECT_EQ(object_->get_accChild(Child(5), &child), E_INVALIDARG);
    BSTR name = nullptr;
    EXPECT_EQ(object_->get_accName(Child(5), &name), E_INVALIDARG);
    EXPECT_EQ(object_->get_accName(Child(-1), &name), E_INVALIDARG);
}

TEST_F(AccessibilityTest, ElementsReadAsTheSystemsOwnPushButtons) {
    struct Expected {
        long id;
        long role;
        const char* name;
        const char* shortcut;
        const char* action;
        const char* description;
    };
    // Each row pairs with the element of the same number: the key U'I' reads as "Alt+I", and the
    // key 0 of element 4 as no shortcut. The window has no action, so its row expects none.
    const Expected table[] = {
        {CHILDID_SELF, ROLE_SYSTEM_DIALOG, "Velmora 5", "", "", ""},
        {1, ROLE_SYSTEM_PUSHBUTTON, "Instalare Velmora", "Alt+I", "Press", "Instalare program"},
        {3, ROLE_SYSTEM_PUSHBUTTON, "Exit", "Alt+E", "Press", ""},
        {4, ROLE_SYSTEM_PUSHBUTTON, "Închide", "", "Press", ""},  // UTF-8 there and back through UTF-16
    };
    for (const Expected& e : table) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(Number(&IAccessible::get_accRole, e.id), e.role);
        EXPECT_EQ(String(&IAccessible::get_accName, e.id), e.name);
        EXPECT_EQ(String(&IAccessible::get_accKeyboardShortcut, e.id), e.shortcut);
        EXPECT_EQ(String(&IAccessible::get_accDefaultAction, e.id), e.action);
        EXPECT_EQ(String(&IAccessible::get_accDescription, e.id), e.description);
    }
}

TEST_F(AccessibilityTest, StatesMapOntoTheSystemsStates) {
    struct Case {
        const char* what;
        unsigned states;
        long msaa;
    };
    // Two flags turn round on the way: a missing AS_ENABLED becomes UNAVAILABLE, and a missing
    // AS_VISIBLE becomes INVISIBLE. Active and modal have no counterpart in the expected value,
    // hence the 0 of the last row.
    const Case table[] = {
        {"enabled button", kButton, STATE_SYSTEM_FOCUSABLE},
        {"focused", kButton | plat::AS_FOCUSED, STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_FOCUSED},
        {"default and pressed", kButton | plat::AS_DEFAULT | plat::AS_PRESSED,
         STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_DEFAULT | STATE_SYSTEM_PRESSED},
        {"disabled", plat::AS_VISIBLE, STATE_SYSTEM_UNAVAILABLE},
        {"hidden", plat::AS_ENABLED, STATE_SYSTEM_INVISIBLE},
        {"active modal window", plat::AS_ENABLED | plat::AS_VISIBLE | plat::AS_ACTIVE | plat::AS_MODAL, 0},
    };
    for (const Case& c : table) {
        // Changes the content under an object already handed out, without any notice to it, so
        // states have to be read afresh on each call.
        content_.elements[2].states = c.states;
        EXPECT_EQ(Number(&IAccessible::get_accState, 2), c.msaa) << c.what;
    }
}

TEST_F(AccessibilityTest, LocationsAreOnTheScreen) {
    const POINT origin = Screen(0, 0);
    struct Case {
        long id;
        long left, top, width, height;
    };
    // Width and height, not right and bottom: element 2 runs from 100 to 190 and from 150 to 175,
    // which makes 90 by 25.
    for (const Case& c : {Case{CHILDID_SELF, 0, 0, 300, 200}, Case{2, 100, 150, 90, 25}, Case{4, 270, 5, 20, 20}}) {
        long left = 0, top = 0, width = 0, height = 0;
        ASSERT_EQ(object_->accLocation(&left, &top, &width, &height, Child(c.id)), S_OK);
        EXPECT_EQ(left, origin.x + c.left) << "child " << c.id;
        EXPECT_EQ(top, origin.y + c.top) << "child " << c.id;
        EXPECT_EQ(width, c.width) << "child " << c.id;
        EXPECT_EQ(height, c.height) << "child " << c.id;
    }
}

TEST_F(AccessibilityTest, NavigationFollowsTheOrderAndThePlaces) {
    struct Case {
        long from, direction, to;  // -1: nowhere
    };
    // First and last child, next and previous go by element number; left, right, up and down go by
    // the bounds. Next after 4 and previous before 1 lead nowhere rather than wrapping round.
    const Case table[] = {
        {CHILDID_SELF, NAVDIR_FIRSTCHILD, 1}, {CHILDID_SELF, NAVDIR_LASTCHILD, 4}, {CHILDID_SELF, NAVDIR_NEXT, -1},
        {1, NAVDIR_FIRSTCHILD, -1},           {1, NAVDIR_NEXT, 2},                 {4, NAVDIR_NEXT, -1},
        {1, NAVDIR_PREVIOUS, -1},             {3, NAVDIR_PREVIOUS, 2},             {1, NAVDIR_RIGHT, 2},
        {2, NAVDIR_LEFT, 1},                  {1, NAVDIR_LEFT, -1},                {3, NAVDIR_UP, 4},
        {4, NAVDIR_DOWN, 3},                  {2, NAVDIR_DOWN, -1},
    };
    for (const Case& c : table)
        EXPECT_EQ(Navigate(c.from, c.direction), c.to) << "from " << c.from << " direction " << c.direction;
    VARIANT end;
    VariantInit(&end);
    // NAVDIR_MAX is the bound after the last direction, so it is a bad argument and not a
    // "nowhere".
    EXPECT_EQ(object_->accNavigate(NAVDIR_MAX, Child(1), &end), E_INVALIDARG);
}

TEST_F(AccessibilityTest, HitTestNamesTheElementUnderAScreenPoint) {
    struct Case {
        int x, y;
        long id;  // -1: not in the window
    };
    // One point on a button in the row, one on the button above, one on bare window and one left
    // of the client area. The last must give S_FALSE and leave the VARIANT empty, which IdOf reads
    // as -1.
    for (const Case& c : {Case{50, 160, 1}, Case{280, 10, 4}, Case{150, 50, CHILDID_SELF}, Case{-5, 50, -1}}) {
        const POINT p = Screen(c.x, c.y);
        VARIANT found;
        VariantInit(&found);
        EXPECT_EQ(object_->accHitTest(p.x, p.y, &found), c.id == -1 ? S_FALSE : S_OK) << c.x << "," << c.y;
        EXPECT_EQ(IdOf(found), c.id) << c.x << "," << c.y;
    }
}

TEST_F(AccessibilityTest, TheDefaultActionRunsFromTheEventLoopAfterTheAnswer) {
    // S_OK says only that the action has been accepted. It is queued for the event loop, so
    // nothing may be recorded until the messages are pumped.
    ASSERT_EQ(object_->accDoDefaultAction(Child(2)), S_OK);
    EXPECT_TRUE(content_.actions.empty()) << "the client would wait for a message box";
    testsupport::PumpMessages();
    EXPECT_EQ(content_.actions, std::vector<int>{2});

    // Takes the action from one element, to show that asking for its name and running it are
    // refused alike. The window has had none from the start.
    content_.elements[3].action = false;
    EXPECT_EQ(object_->accDoDefaultAction(Child(3)), DISP_E_MEMBERNOTFOUND);
    BSTR action = nullptr;
    EXPECT_EQ(object_->get_accDefaultAction(Child(3), &action), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(object_->accDoDefaultAction(Child(CHILDID_SELF)), DISP_E_MEMBERNOTFOUND);

    // A message box that comes up between the answer and the loop takes the
    // window's input: the action posted before it is dropped.
    ASSERT_EQ(object_->accDoDefaultAction(Child(1)), S_OK);
    // Disabling the window is what a modal box does to its owner. The list still holds the 2 from
    // before, so a dropped action shows as no change.
    EnableWindow(hwnd_, FALSE);
    testsupport::PumpMessages();
    EXPECT_EQ(content_.actions, std::vector<int>{2});

    // As while a message box holds the window's input.
    EXPECT_EQ(object_->accDoDefaultAction(Child(1)), E_FAIL);
    testsupport::PumpMessages();
    EXPECT_EQ(content_.actions, std::vector<int>{2});
}

TEST_F(AccessibilityTest, TakeFocusAsksTheContent) {
    // Unlike the default action this reaches the content within the call: the record is checked
    // without pumping messages.
    EXPECT_EQ(object_->accSelect(SELFLAG_TAKEFOCUS, Child(3)), S_OK);
    EXPECT_EQ(content_.grabs, std::vector<int>{3});
    EXPECT_EQ(object_->accSelect(SELFLAG_TAKESELECTION, Child(3)), DISP_E_MEMBERNOTFOUND);
    EnableWindow(hwnd_, FALSE);
    // A window without input refuses the request before the content hears of it, so `grabs` keeps
    // its one entry.
    EXPECT_EQ(object_->accSelect(SELFLAG_TAKEFOCUS, Child(2)), E_FAIL);
    EXPECT_EQ(content_.grabs, std::vector<int>{3});
}

TEST_F(AccessibilityTest, TheParentIsTheSystemsWindowObject) {
    IDispatch* parent = nullptr;
    ASSERT_EQ(object_->get_accParent(&parent), S_OK);
    ASSERT_NE(parent, nullptr);
    IAccessible* window = nullptr;
    // The parent comes as an IDispatch. The query adds a second reference, and both are released
    // at the end.
    ASSERT_EQ(parent->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&window)), S_OK);
    HWND hwnd = nullptr;
    // The parent belongs to the same HWND: it is the system's object for the window as a whole,
    // around the client area's object.
    EXPECT_EQ(WindowFromAccessibleObject(window, &hwnd), S_OK);
    EXPECT_EQ(hwnd, hwnd_);
    window->Release();
    parent->Release();
}

TEST_F(AccessibilityTest, ObjectsHeldPastTheWindowSayTheyAreDisconnected) {
    // The reference in object_ keeps the object alive after its window, so each call must notice
    // that and answer with an error. TearDown still releases it.
    window_.reset();
    long count = 0;
    EXPECT_EQ(object_->get_accChildCount(&count), CO_E_OBJNOTCONNECTED);
    BSTR name = nullptr;
    EXPECT_EQ(object_->get_accName(Child(1), &name), CO_E_OBJNOTCONNECTED);
    EXPECT_EQ(object_->accDoDefaultAction(Child(1)), CO_E_OBJNOTCONNECTED);
}

// Windows on screen share the Wine desktop's one focus, so these take turns
// with the other window tests (see CMakeLists.txt).
class AccessibilityEventTest : public AccessibilityTest {
protected:
    // The base comes first, as the callback's filter needs the window handle. The hook comes last,
    // once the list it reports to is in place.
    void SetUp() override {
        AccessibilityTest::SetUp();
        heardWindow = hwnd_;
        heard = &heard_;
        // Out of context means that events are queued and delivered when this thread pumps
        // messages, not inside the call that raises them.
        hook_ = SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_NAMECHANGE, nullptr, &OnEvent, GetCurrentProcessId(),
                                0, WINEVENT_OUTOFCONTEXT);
        ASSERT_TRUE(hook_);
    }
    // The hook goes before the window, so the events of its destruction are not reported to a list
    // about to vanish.
    void TearDown() override {
        UnhookWinEvent(hook_);
        heard = nullptr;
        AccessibilityTest::TearDown();
    }
    // Pumps first, since queued events arrive only then. The list is never emptied, so a later
    // expectation in a test repeats the earlier events.
    std::vector<std::string> Heard() {
        testsupport::PumpMessages();
        return heard_;
    }

    HWINEVENTHOOK hook_ = nullptr;

private:
    std::vector<std::string> heard_;
};

TEST_F(AccessibilityEventTest, FocusMovesAreAnnouncedOnlyWithTheSystemsFocus) {
    ASSERT_TRUE(content_.listener);
    content_.focused = 1;
    content_.listener->FocusChanged(0, 1);  // an inactive window stays quiet
    EXPECT_EQ(Heard(), std::vector<std::string>{});

    window_->Show();
    SetForegroundWindow(hwnd_);
    SetFocus(hwnd_);
    // Focus may arrive only after some messages, so the test waits for it before it looks at the
    // events.
    ASSERT_TRUE(testsupport::PumpUntil([&] { return GetFocus() == hwnd_; }));
    // The content has made no new call since the quiet one: this event comes from the window
    // gaining focus while element 1 is the focused one.
    EXPECT_EQ(Heard(), std::vector<std::string>{"focus 1"}) << "the focused child follows the window's focus";

    // The content is changed before the notice, so that a client asking in answer to the event, as
    // get_accFocus does below, finds the new element.
    content_.focused = 3;
    content_.listener->FocusChanged(1, 3);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"focus 1", "focus 3"}));
    VARIANT focus;
    VariantInit(&focus);
    ASSERT_EQ(object_->get_accFocus(&focus), S_OK);
    EXPECT_EQ(IdOf(focus), 3);
}

TEST_F(AccessibilityEventTest, ChangesAreAnnouncedAsTheyHappen) {
    ASSERT_TRUE(content_.listener);
    // The window is never shown here: unlike focus moves, these three are announced without the
    // system's focus.
    content_.listener->StatesChanged(2);   // pressed
    content_.listener->BoundsChanged(3);   // grown under the pointer
    content_.listener->NameChanged(1);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"state 2", "location 3", "name 1"}));
}

TEST_F(AccessibilityEventTest, WithoutTheSystemsFocusNoChildHasIt) {
    // The content names a focused element, but the window was never shown or given focus, so
    // clients must be told that no child has it.
    content_.focused = 2;
    VARIANT focus;
    VariantInit(&focus);
    EXPECT_EQ(object_->get_accFocus(&focus), S_FALSE);
    EXPECT_EQ(focus.vt, VT_EMPTY);
}

}  // namespace
