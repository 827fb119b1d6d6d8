// Which monitor a new window is centred on, with several monitors laid out
// on the test's own server through RandR (as `xrandr --setmonitor` does).
// Run on a private display: the layouts would unsettle other tests.
#include "TestSupport.h"

#include <X11/extensions/Xrandr.h>

namespace x11test {
namespace {

using namespace plat;

struct Monitor {
    const char* name;
    int x, y, width, height;
    bool primary;
};

struct Layout {
    const char* name;
    std::vector<Monitor> monitors;
    int pointerX, pointerY;
    const char* expected;  // the monitor the window is centred on; "" for the first the server lists
};
void PrintTo(const Layout& l, std::ostream* out) { *out << l.name; }

class MonitorTest : public X11Test, public testing::WithParamInterface<Layout> {
protected:
    void TearDown() override { SetMonitors({}); }

    // Replaces our monitors with `monitors`; the first takes over the
    // server's one output, so that its automatic monitor goes away.
    void SetMonitors(const std::vector<Monitor>& monitors) {
        Display* d = desktop_.display();
        const ::Window root = DefaultRootWindow(d);
        int count = 0;
        if (XRRMonitorInfo* old = XRRGetMonitors(d, root, False, &count)) {
            for (int i = 0; i < count; ++i)
                if (!old[i].automatic) XRRDeleteMonitor(d, root, old[i].name);
            XRRFreeMonitors(old);
        }
        XRRScreenResources* resources = XRRGetScreenResourcesCurrent(d, root);
        ASSERT_NE(resources, nullptr);
        ASSERT_GE(resources->noutput, 1);
        for (std::size_t i = 0; i < monitors.size(); ++i) {
            const Monitor& m = monitors[i];
            XRRMonitorInfo* info = XRRAllocateMonitor(d, i == 0 ? 1 : 0);
            info->name = XInternAtom(d, m.name, False);
            info->primary = m.primary;
            info->x = m.x;
            info->y = m.y;
            info->width = m.width;
            info->height = m.height;
            info->mwidth = m.width / 4;
            info->mheight = m.height / 4;
            if (i == 0) info->outputs[0] = resources->outputs[0];
            XRRSetMonitor(d, root, info);
            XRRFreeMonitors(info);
        }
        XRRFreeScreenResources(resources);
        XSync(d, False);
    }

    // Where the server lists `name`, or its first monitor for "".
    Rect AreaOf(const char* name) {
        Display* d = desktop_.display();
        int count = 0;
        XRRMonitorInfo* monitors = XRRGetMonitors(d, DefaultRootWindow(d), True, &count);
        Rect area;
        for (int i = count - 1; i >= 0; --i) {
            char* atomName = XGetAtomName(d, monitors[i].name);
            if (!*name ? i == 0 : std::string(atomName) == name)
                area = {monitors[i].x, monitors[i].y, monitors[i].x + monitors[i].width,
                        monitors[i].y + monitors[i].height};
            XFree(atomName);
        }
        XRRFreeMonitors(monitors);
        return area;
    }
};

TEST_P(MonitorTest, NewWindowIsCentredOnTheRightMonitor) {
    const Layout& layout = GetParam();
    SetMonitors(layout.monitors);
    Display* d = desktop_.display();
    XWarpPointer(d, None, DefaultRootWindow(d), 0, 0, 0, 0, layout.pointerX, layout.pointerY);
    XSync(d, False);

    TestWindow w = MakeWindow("monitors", 200, 100);
    w.window->Show();
    int x = 0, y = 0;
    desktop_.RootPosition(w.xid(), x, y);
    const Rect monitor = AreaOf(layout.expected);
    ASSERT_FALSE(monitor.Empty()) << "no monitor " << layout.expected;
    EXPECT_EQ(x, monitor.left + (monitor.Width() - 200) / 2);
    EXPECT_EQ(y, monitor.top + (monitor.Height() - 100) / 2);
}

// The test server's screen is 1280 by 1024: two monitors side by side.
INSTANTIATE_TEST_SUITE_P(
    Monitors, MonitorTest,
    testing::Values(
        Layout{"PrimaryOnTheRight", {{"L", 0, 0, 640, 1024, false}, {"R", 640, 0, 640, 1024, true}}, 100, 100, "R"},
        Layout{"PrimaryOnTheLeft", {{"L", 0, 0, 640, 1024, true}, {"R", 640, 0, 640, 1024, false}}, 900, 100, "L"},
        Layout{"NonePrimaryPointerOnTheRight",
               {{"L", 0, 0, 640, 1024, false}, {"R", 640, 0, 640, 1024, false}}, 900, 500, "R"},
        Layout{"NonePrimaryPointerOnTheLeft",
               {{"L", 0, 0, 640, 1024, false}, {"R", 640, 0, 640, 1024, false}}, 100, 500, "L"},
        // Monitors that leave part of the screen uncovered, the pointer there.
        Layout{"NonePrimaryPointerOnNone",
               {{"L", 0, 0, 640, 512, false}, {"R", 640, 0, 640, 512, false}}, 100, 900, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace x11test
