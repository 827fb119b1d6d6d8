#include "Accessibility.h"

#include "AccessibilityBus.h"
#include "LazyLibrary.h"
#include "Text.h"

#include <atk-bridge.h>
#include <atk/atk.h>
#include <poll.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace plat::linux_desktop {

namespace {

// Every GLib, ATK and bridge function we call, resolved from the bridge
// library and the libraries it brings; none is linked, so the program
// starts on systems without them and pays for them only when used.
#define AUTORUN_A11Y_FUNCTIONS(X)                                                                   \
    X(g_type_register_static) X(g_type_add_interface_static) X(g_type_class_ref) X(g_object_new)    \
    X(g_object_ref) X(g_object_unref) X(g_object_notify) X(g_signal_emit_by_name) X(g_idle_add_full) \
    X(g_main_context_default) X(g_main_context_acquire) X(g_main_context_prepare)                    \
    X(g_main_context_query) X(g_main_context_check) X(g_main_context_dispatch) X(atk_object_get_type) \
    X(atk_component_get_type) X(atk_action_get_type) X(atk_window_get_type) X(atk_util_get_type)     \
    X(atk_state_set_new) X(atk_state_set_add_state) X(atk_object_notify_state_change)               \
    X(atk_bridge_adaptor_init) X(atk_bridge_adaptor_cleanup) X(g_unichar_isgraph)

struct Api {
    // Kept for the life of the process, as GLib's type system cannot be unloaded.
    static constexpr const char* kLibrary = "libatk-bridge-2.0.so.0";
    AUTORUN_LIBRARY_FUNCTIONS(AUTORUN_A11Y_FUNCTIONS)
};

// Set once the library has loaded: nothing below runs before.
const Api* api = nullptr;

// What ATK calls each object of ours: the application, a window or one of
// a window's children.
enum class Kind { Application, Window, Child };

struct Node {
    AtkObject parent;
    Kind kind;
    // Null once the window has gone; the bridge may still hold the object.
    Accessibility::Bridge* bridge;
    struct Shown* window;
    int element;
};

// GLib also defines g_object_ref as a macro; the parentheses call ours.
gpointer Ref(gpointer object) { return (api->g_object_ref)(object); }

Node* AsNode(gpointer object) { return static_cast<Node*>(object); }
AtkObject* AsAtk(Node* node) { return &node->parent; }

// Our reference to a node. The bridge may hold the object a while longer;
// cut off from its window, it then reads as defunct.
struct NodeRelease {
    void operator()(Node* node) const {
        node->bridge = nullptr;
        node->window = nullptr;
        api->g_object_unref(node);
    }
};
using NodeRef = std::unique_ptr<Node, NodeRelease>;

// One window as the bridge shows it, listening to its content.
struct Shown final : AccessibleEvents {
    Shown(Accessibility::Bridge& bridge, WindowId id, AccessibleContent& content);
    ~Shown() override;
    Shown(const Shown&) = delete;
    Shown& operator=(const Shown&) = delete;

    Node* NodeOf(int element) const { return nodes[std::size_t(element)].get(); }
    // Window pixels to screen, through the display.
    void Origin(int& x, int& y) const;

    void FocusChanged(int from, int to) override;
    void ActiveChanged(bool active) override;
    void StatesChanged(int element) override;
    void BoundsChanged(int element) override;
    void NameChanged(int element) override;

    Accessibility::Bridge& bridge;
    const WindowId id;
    AccessibleContent& content;
    // The window first, then its children.
    std::vector<NodeRef> nodes;
    // What each element's strings were when last asked: ATK borrows them.
    std::vector<std::string> names, descriptions, keybindings;
    std::vector<unsigned> states;
};

}  // namespace

struct Accessibility::Bridge {
    explicit Bridge(const AccessibleDisplay& d) : display(d) {}
    ~Bridge();

    NodeRef NewNode(Kind kind, Shown* window, int element);
    void Add(WindowId id, AccessibleContent& content);
    void Remove(WindowId id);
    int IndexOf(const Shown* window) const;
    // Tells listeners that have just arrived where the focus is: what
    // happened before anyone listened was heard by nobody.
    void AnnounceFocus();
    // Whether any key listener takes `event`; each is asked.
    bool AskKeyListeners(AtkKeyEventStruct& event);

    const AccessibleDisplay& display;
    GMainContext* context = nullptr;
    NodeRef application;
    std::string applicationName;
    std::vector<std::unique_ptr<Shown>> windows;
    // Room for the display's descriptor and GLib's; grown when GLib needs more.
    std::vector<GPollFD> fds = std::vector<GPollFD>(8);

    struct KeyListener {
        guint id;
        AtkKeySnoopFunc function;
        gpointer data;
    };
    std::vector<KeyListener> keyListeners;
    guint lastKeyListener = 0;
    // Keys down since their first press was offered, and whether a listener
    // took that press: a key is the listeners' or the window's until its
    // release.
    struct HeldKey {
        unsigned keycode;
        bool taken;
    };
    std::vector<HeldKey> heldKeys;
};

namespace {

Accessibility::Bridge* theBridge = nullptr;
guint (*defaultAddListener)(GSignalEmissionHook, const gchar*) = nullptr;

AtkRole RoleOf(AccessibleRole role) {
    switch (role) {
        case AccessibleRole::Frame: return ATK_ROLE_FRAME;
        case AccessibleRole::Dialog: return ATK_ROLE_DIALOG;
        case AccessibleRole::Alert: return ATK_ROLE_ALERT;
        case AccessibleRole::PushButton: return ATK_ROLE_PUSH_BUTTON;
        case AccessibleRole::Label: return ATK_ROLE_LABEL;
    }
    return ATK_ROLE_UNKNOWN;
}

// Each of our states, and the ATK states that say it.
struct StateMap {
    unsigned ours;
    AtkStateType atk[2];
};
constexpr StateMap kStates[] = {
    {AS_ENABLED, {ATK_STATE_ENABLED, ATK_STATE_SENSITIVE}},
    {AS_FOCUSABLE, {ATK_STATE_FOCUSABLE, ATK_STATE_INVALID}},
    {AS_FOCUSED, {ATK_STATE_FOCUSED, ATK_STATE_INVALID}},
    {AS_VISIBLE, {ATK_STATE_VISIBLE, ATK_STATE_SHOWING}},
    {AS_ACTIVE, {ATK_STATE_ACTIVE, ATK_STATE_INVALID}},
    {AS_DEFAULT, {ATK_STATE_DEFAULT, ATK_STATE_INVALID}},
    {AS_PRESSED, {ATK_STATE_PRESSED, ATK_STATE_INVALID}},
    {AS_MODAL, {ATK_STATE_MODAL, ATK_STATE_INVALID}},
};

// Calls `f(ours, atk)` for each ATK state that stands for one of ours in `mask`.
template <class F>
void ForEachAtkState(unsigned mask, F f) {
    for (const StateMap& map : kStates) {
        if (!(mask & map.ours)) continue;
        for (AtkStateType state : map.atk) {
            if (state != ATK_STATE_INVALID) f(map.ours, state);
        }
    }
}

// The window of a node whose window is still there, or null.
Shown* LiveWindow(AtkObject* object) {
    Node* node = AsNode(object);
    return node->bridge ? node->window : nullptr;
}

const gchar* NodeName(AtkObject* object) {
    Node* node = AsNode(object);
    if (node->kind == Kind::Application) return node->bridge ? node->bridge->applicationName.c_str() : "";
    Shown* window = LiveWindow(object);
    if (!window) return "";
    std::string& name = window->names[std::size_t(node->element)];
    name = window->content.Name(node->element);
    return name.c_str();
}

const gchar* NodeDescription(AtkObject* object) {
    Node* node = AsNode(object);
    Shown* window = node->kind == Kind::Application ? nullptr : LiveWindow(object);
    if (!window) return "";
    std::string& description = window->descriptions[std::size_t(node->element)];
    description = window->content.Description(node->element);
    return description.c_str();
}

AtkObject* NodeParent(AtkObject* object) {
    Node* node = AsNode(object);
    if (node->kind == Kind::Application || !node->bridge) return nullptr;
    if (node->kind == Kind::Window) return AsAtk(node->bridge->application.get());
    Shown* window = LiveWindow(object);
    return window ? AsAtk(window->NodeOf(0)) : nullptr;
}

gint NodeChildCount(AtkObject* object) {
    Node* node = AsNode(object);
    if (!node->bridge) return 0;
    if (node->kind == Kind::Application) return gint(node->bridge->windows.size());
    Shown* window = LiveWindow(object);
    return node->kind == Kind::Window && window ? gint(window->nodes.size() - 1) : 0;
}

AtkObject* NodeChild(AtkObject* object, gint index) {
    Node* node = AsNode(object);
    if (!node->bridge || index < 0 || index >= NodeChildCount(object)) return nullptr;
    Node* child = node->kind == Kind::Application ? node->bridge->windows[std::size_t(index)]->NodeOf(0)
                                                   : node->window->NodeOf(index + 1);
    return static_cast<AtkObject*>(Ref(child));
}

gint NodeIndexInParent(AtkObject* object) {
    Node* node = AsNode(object);
    Shown* window = LiveWindow(object);
    if (!window) return -1;
    return node->kind == Kind::Window ? node->bridge->IndexOf(window) : node->element - 1;
}

AtkRole NodeRole(AtkObject* object) {
    Node* node = AsNode(object);
    if (node->kind == Kind::Application) return ATK_ROLE_APPLICATION;
    Shown* window = LiveWindow(object);
    return window ? RoleOf(window->content.Role(node->element)) : ATK_ROLE_INVALID;
}

AtkStateSet* NodeStates(AtkObject* object) {
    AtkStateSet* set = api->atk_state_set_new();
    Node* node = AsNode(object);
    Shown* window = node->kind == Kind::Application ? nullptr : LiveWindow(object);
    if (node->kind != Kind::Application && !window) {
        api->atk_state_set_add_state(set, ATK_STATE_DEFUNCT);
        return set;
    }
    if (!window) return set;
    const unsigned states = window->content.States(node->element);
    ForEachAtkState(states, [set](unsigned, AtkStateType state) { api->atk_state_set_add_state(set, state); });
    return set;
}

void Extents(AtkComponent* component, gint* x, gint* y, gint* width, gint* height, AtkCoordType coords) {
    *x = *y = *width = *height = -1;
    Node* node = AsNode(component);
    Shown* window = LiveWindow(AsAtk(node));
    if (!window) return;
    const Rect r = window->content.Bounds(node->element);
    int left = r.left, top = r.top;
    // Children are placed in the window; the window itself, whose parent
    // is the application, on the screen.
    if (coords == ATK_XY_SCREEN || (coords == ATK_XY_PARENT && node->kind == Kind::Window)) {
        int originX = 0, originY = 0;
        window->Origin(originX, originY);
        left += originX;
        top += originY;
    }
    *x = left;
    *y = top;
    *width = r.Width();
    *height = r.Height();
}

AtkObject* AccessibleAtPoint(AtkComponent* component, gint x, gint y, AtkCoordType coords) {
    Node* node = AsNode(component);
    Shown* window = LiveWindow(AsAtk(node));
    if (!window || node->kind != Kind::Window) return nullptr;
    if (coords == ATK_XY_SCREEN || coords == ATK_XY_PARENT) {
        int originX = 0, originY = 0;
        window->Origin(originX, originY);
        x -= originX;
        y -= originY;
    }
    const int element = window->content.ElementAt(x, y);
    return element ? static_cast<AtkObject*>(Ref(window->NodeOf(element))) : nullptr;
}

gboolean GrabFocus(AtkComponent* component) {
    Node* node = AsNode(component);
    Shown* window = LiveWindow(AsAtk(node));
    if (!window) return FALSE;
    if (node->kind == Kind::Window) {
        node->bridge->display.Activate(window->id);
        return TRUE;
    }
    return window->content.GrabFocus(node->element);
}

AtkLayer Layer(AtkComponent* component) {
    return AsNode(component)->kind == Kind::Window ? ATK_LAYER_WINDOW : ATK_LAYER_WIDGET;
}

bool IsButton(AtkObject* object) {
    Shown* window = LiveWindow(object);
    Node* node = AsNode(object);
    return window && window->content.Role(node->element) == AccessibleRole::PushButton;
}

// The click runs from the event loop, after the screen reader has had its
// answer: it may open a message box, which the screen reader must be free
// to read.
gboolean RunAction(gpointer object) {
    Node* node = AsNode(object);
    if (Shown* window = LiveWindow(AsAtk(node))) window->content.DoAction(node->element);
    return G_SOURCE_REMOVE;
}

gboolean DoAction(AtkAction* action, gint index) {
    AtkObject* object = AsAtk(AsNode(action));
    Shown* window = LiveWindow(object);
    if (index != 0 || !IsButton(object) || !window->content.HasAction(AsNode(action)->element)) return FALSE;
    api->g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, RunAction, Ref(action), api->g_object_unref);
    return TRUE;
}

gint ActionCount(AtkAction* action) { return IsButton(AsAtk(AsNode(action))) ? 1 : 0; }

const gchar* ActionName(AtkAction* action, gint index) {
    return index == 0 && IsButton(AsAtk(AsNode(action))) ? "click" : nullptr;
}

const gchar* ActionDescription(AtkAction* action, gint index) {
    return index == 0 && IsButton(AsAtk(AsNode(action))) ? "Clicks the button" : nullptr;
}

// "<Alt>i", as toolkits write a mnemonic: the key's small letter.
const gchar* ActionKeybinding(AtkAction* action, gint index) {
    Node* node = AsNode(action);
    Shown* window = LiveWindow(AsAtk(node));
    if (index != 0 || !window) return nullptr;
    const char32_t key = FoldCase(window->content.AccessKey(node->element));
    std::string& binding = window->keybindings[std::size_t(node->element)];
    binding.clear();
    if (key == 0) return nullptr;
    binding = "<Alt>";
    plat::AppendUtf8(key, binding);
    return binding.c_str();
}

void InitObjectClass(gpointer klass, gpointer) {
    auto* atk = static_cast<AtkObjectClass*>(klass);
    atk->get_name = NodeName;
    atk->get_description = NodeDescription;
    atk->get_parent = NodeParent;
    atk->get_n_children = NodeChildCount;
    atk->ref_child = NodeChild;
    atk->get_index_in_parent = NodeIndexInParent;
    atk->get_role = NodeRole;
    atk->ref_state_set = NodeStates;
}

void InitComponent(gpointer iface, gpointer) {
    auto* component = static_cast<AtkComponentIface*>(iface);
    component->get_extents = Extents;
    component->ref_accessible_at_point = AccessibleAtPoint;
    component->grab_focus = GrabFocus;
    component->get_layer = Layer;
}

void InitAction(gpointer iface, gpointer) {
    auto* action = static_cast<AtkActionIface*>(iface);
    action->do_action = DoAction;
    action->get_n_actions = ActionCount;
    action->get_name = ActionName;
    action->get_localized_name = ActionName;
    action->get_description = ActionDescription;
    action->get_keybinding = ActionKeybinding;
}

// The three kinds' types, registered once for the process.
GType TypeOf(Kind kind) {
    static GType types[3] = {};
    GType& type = types[int(kind)];
    if (type) return type;
    GTypeInfo info{};
    info.class_size = sizeof(AtkObjectClass);
    info.class_init = InitObjectClass;
    info.instance_size = sizeof(Node);
    static const char* const names[] = {"AutorunApplication", "AutorunWindow", "AutorunControl"};
    type = api->g_type_register_static(api->atk_object_get_type(), names[int(kind)], &info, GTypeFlags(0));
    if (kind == Kind::Application) return type;
    const GInterfaceInfo component{InitComponent, nullptr, nullptr};
    api->g_type_add_interface_static(type, api->atk_component_get_type(), &component);
    // A window's interface has only signals, which the bridge emits for us.
    const GInterfaceInfo window{}, action{InitAction, nullptr, nullptr};
    if (kind == Kind::Window) api->g_type_add_interface_static(type, api->atk_window_get_type(), &window);
    else api->g_type_add_interface_static(type, api->atk_action_get_type(), &action);
    return type;
}

gboolean AnnounceFocus(gpointer) {
    if (theBridge) theBridge->AnnounceFocus();
    return G_SOURCE_REMOVE;
}

AtkObject* Root() { return theBridge ? AsAtk(theBridge->application.get()) : nullptr; }
const gchar* ToolkitName() { return "Autorun"; }
const gchar* ToolkitVersion() { return "5.0"; }

guint AddKeyListener(AtkKeySnoopFunc listener, gpointer data) {
    if (!theBridge || !listener) return 0;
    const guint id = ++theBridge->lastKeyListener;
    theBridge->keyListeners.push_back({id, listener, data});
    return id;
}

void RemoveKeyListener(guint id) {
    if (!theBridge) return;
    auto& listeners = theBridge->keyListeners;
    listeners.erase(std::remove_if(listeners.begin(), listeners.end(),
                                   [id](const Accessibility::Bridge::KeyListener& l) { return l.id == id; }),
                    listeners.end());
}

guint AddListener(GSignalEmissionHook listener, const gchar* eventType) {
    const guint id = defaultAddListener(listener, eventType);
    // The bridge hooks state changes once a screen reader listens; the
    // announcement waits until it has hooked the rest too.
    if (id && theBridge && std::strstr(eventType, "AtkObject:state-change"))
        api->g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, AnnounceFocus, nullptr, nullptr);
    return id;
}

}  // namespace

// ---- one window -------------------------------------------------------------

Shown::Shown(Accessibility::Bridge& b, WindowId i, AccessibleContent& c) : bridge(b), id(i), content(c) {
    const std::size_t count = std::size_t(content.ChildCount()) + 1;
    for (std::size_t element = 0; element < count; ++element)
        nodes.push_back(bridge.NewNode(element == 0 ? Kind::Window : Kind::Child, this, int(element)));
    names.resize(count);
    descriptions.resize(count);
    keybindings.resize(count);
    for (std::size_t element = 0; element < count; ++element) states.push_back(content.States(int(element)));
    content.SetListener(this);
}

Shown::~Shown() { content.SetListener(nullptr); }

void Shown::Origin(int& x, int& y) const { bridge.display.ScreenOrigin(id, x, y); }

void Shown::FocusChanged(int from, int to) {
    if (from > 0) api->atk_object_notify_state_change(AsAtk(NodeOf(from)), ATK_STATE_FOCUSED, FALSE);
    if (to > 0) api->atk_object_notify_state_change(AsAtk(NodeOf(to)), ATK_STATE_FOCUSED, TRUE);
    for (int element : {from, to}) {
        if (element > 0) states[std::size_t(element)] = content.States(element);
    }
}

void Shown::ActiveChanged(bool active) {
    AtkObject* window = AsAtk(NodeOf(0));
    states[0] = content.States(0);
    api->atk_object_notify_state_change(window, ATK_STATE_ACTIVE, active);
    api->g_signal_emit_by_name(window, active ? "activate" : "deactivate");
}

void Shown::StatesChanged(int element) {
    const unsigned now = content.States(element);
    // Focus and activation are told as they move, by their own reports. The
    // default button is only read with the states: AT-SPI names that state
    // "is-default", and the bridge would pass on ATK's "default", which
    // clients reject.
    const unsigned told = ~unsigned(AS_FOCUSED | AS_ACTIVE | AS_DEFAULT);
    const unsigned changed = (now ^ std::exchange(states[std::size_t(element)], now)) & told;
    ForEachAtkState(changed, [&](unsigned ours, AtkStateType state) {
        api->atk_object_notify_state_change(AsAtk(NodeOf(element)), state, (now & ours) != 0);
    });
}

void Shown::BoundsChanged(int element) {
    AtkRectangle r{};
    Extents(reinterpret_cast<AtkComponent*>(NodeOf(element)), &r.x, &r.y, &r.width, &r.height, ATK_XY_SCREEN);
    api->g_signal_emit_by_name(NodeOf(element), "bounds-changed", &r);
}

void Shown::NameChanged(int element) { api->g_object_notify(reinterpret_cast<GObject*>(NodeOf(element)), "accessible-name"); }

// ---- the bridge ---------------------------------------------------------------

NodeRef Accessibility::Bridge::NewNode(Kind kind, Shown* window, int element) {
    NodeRef node(AsNode(api->g_object_new(TypeOf(kind), nullptr)));
    node->kind = kind;
    node->bridge = this;
    node->window = window;
    node->element = element;
    return node;
}

int Accessibility::Bridge::IndexOf(const Shown* window) const {
    for (std::size_t i = 0; i < windows.size(); ++i) {
        if (windows[i].get() == window) return int(i);
    }
    return -1;
}

void Accessibility::Bridge::Add(WindowId id, AccessibleContent& content) {
    if (applicationName.empty()) applicationName = content.Name(0);
    windows.push_back(std::make_unique<Shown>(*this, id, content));
    AtkObject* window = AsAtk(windows.back()->NodeOf(0));
    api->g_signal_emit_by_name(application.get(), "children-changed::add", guint(windows.size() - 1), window);
    api->g_signal_emit_by_name(window, "create");
}

void Accessibility::Bridge::Remove(WindowId id) {
    auto found = std::find_if(windows.begin(), windows.end(), [id](const auto& w) { return w->id == id; });
    if (found == windows.end()) return;
    AtkObject* window = AsAtk((*found)->NodeOf(0));
    const guint index = guint(found - windows.begin());
    api->g_signal_emit_by_name(window, "destroy");
    api->g_signal_emit_by_name(application.get(), "children-changed::remove", index, window);
    windows.erase(found);
}

bool Accessibility::Bridge::AskKeyListeners(AtkKeyEventStruct& event) {
    bool taken = false;
    // A listener may come or go while another runs: the bridge serves its
    // bus while it waits for the screen reader's answer.
    const std::vector<KeyListener> listeners = keyListeners;
    for (const KeyListener& listener : listeners) {
        const bool registered = std::any_of(keyListeners.begin(), keyListeners.end(),
                                            [&](const KeyListener& l) { return l.id == listener.id; });
        if (registered && listener.function(&event, listener.data)) taken = true;
    }
    return taken;
}

void Accessibility::Bridge::AnnounceFocus() {
    for (const auto& window : windows) {
        const int focused = window->content.FocusedElement();
        if (!(window->content.States(0) & AS_ACTIVE)) continue;
        window->ActiveChanged(true);
        if (focused) window->FocusChanged(0, focused);
    }
}

Accessibility::Bridge::~Bridge() {
    windows.clear();
    api->atk_bridge_adaptor_cleanup();
    theBridge = nullptr;
}

// ---- the service ----------------------------------------------------------------

Accessibility::Accessibility(const AccessibleDisplay& display) : display_(display) {}

Accessibility::~Accessibility() = default;

void Accessibility::AddWindow(WindowId window, AccessibleContent& content) {
    windows_.push_back({window, &content});
    if (bridge_) bridge_->Add(window, content);
}

void Accessibility::RemoveWindow(WindowId window) {
    windows_.erase(std::remove_if(windows_.begin(), windows_.end(),
                                  [window](const Registered& r) { return r.window == window; }),
                   windows_.end());
    if (bridge_) bridge_->Remove(window);
}

void Accessibility::Start() {
    if (bridge_ || bridgeMissing_ || !BusRuns(display_)) return;
    if (!(api = LoadedLibrary<Api>())) {
        bridgeMissing_ = true;
        return;
    }
    auto bridge = std::make_unique<Bridge>(display_);
    bridge->application = bridge->NewNode(Kind::Application, nullptr, 0);
    theBridge = bridge.get();
    // The class is kept referenced for the process: its entries are ours.
    auto* util = static_cast<AtkUtilClass*>(api->g_type_class_ref(api->atk_util_get_type()));
    util->get_root = Root;
    util->get_toolkit_name = ToolkitName;
    util->get_toolkit_version = ToolkitVersion;
    if (!defaultAddListener) defaultAddListener = util->add_global_event_listener;
    util->add_global_event_listener = AddListener;
    util->add_key_event_listener = AddKeyListener;
    util->remove_key_event_listener = RemoveKeyListener;
    for (const Registered& r : windows_) bridge->Add(r.window, *r.content);
    // The bridge serves its bus from the default context, which this thread
    // then owns and runs from our event loop.
    bridge->context = api->g_main_context_default();
    if (api->atk_bridge_adaptor_init(nullptr, nullptr) == 0 && api->g_main_context_acquire(bridge->context))
        bridge_ = std::move(bridge);
}

bool Accessibility::Serving() const { return bridge_ != nullptr; }

bool Accessibility::AwaitsBus() const { return !bridge_ && !bridgeMissing_ && !BridgeDisabled() && !FixedBusAddress(); }

bool Accessibility::KeysHeld() const { return !bridge_->keyListeners.empty() || !bridge_->heldKeys.empty(); }

bool Accessibility::OfferKey(const KeyReport& key) {
    // As GTK reports keys: the text a key types where it is visible, else
    // the keysym's name ("Tab", "space").
    std::string text;
    if (key.character && api->g_unichar_isgraph(gunichar(key.character))) plat::AppendUtf8(key.character, text);
    else text = key.name;
    AtkKeyEventStruct event{};
    event.type = key.press ? ATK_KEY_EVENT_PRESS : ATK_KEY_EVENT_RELEASE;
    event.state = key.state;
    event.keyval = key.keysym;
    event.length = gint(text.size());
    event.string = text.data();
    event.keycode = guint16(key.keycode);
    event.timestamp = key.time;

    const bool taken = bridge_->AskKeyListeners(event);
    auto& held = bridge_->heldKeys;
    const auto found = std::find_if(held.begin(), held.end(),
                                    [&key](const Bridge::HeldKey& h) { return h.keycode == key.keycode; });
    if (found == held.end()) {
        // A press first seen here decides; a release of a press never
        // offered (no one listened then) is the window's.
        if (!key.press) return false;
        held.push_back({key.keycode, taken});
        return taken;
    }
    const bool keyTaken = found->taken;
    if (!key.press) held.erase(found);
    return keyTaken;
}

void Accessibility::Wait(int displayFd) {
    std::vector<GPollFD>& fds = bridge_->fds;
    GMainContext* context = bridge_->context;
    gint priority = 0, timeout = -1;
    api->g_main_context_prepare(context, &priority);
    int count = 0;
    // The display's descriptor first, then GLib's.
    while ((count = api->g_main_context_query(context, priority, &timeout, fds.data() + 1,
                                             int(fds.size()) - 1)) > int(fds.size()) - 1)
        fds.resize(std::size_t(count) + 1);
    fds[0] = {displayFd, G_IO_IN, 0};
    static_assert(sizeof(GPollFD) == sizeof(pollfd), "GLib's poll records are poll's");
    poll(reinterpret_cast<pollfd*>(fds.data()), nfds_t(count) + 1, timeout);
    if (api->g_main_context_check(context, priority, fds.data() + 1, count)) api->g_main_context_dispatch(context);
}

}  // namespace plat::linux_desktop
