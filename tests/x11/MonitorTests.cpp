// Which monitor a new window is centred on, with several monitors laid out
// on the test's own server through RandR (as `xrandr --setmonitor` does).
// Run on a private display: the layouts would unsettle other tests.
#include "Screen.h"
#include "TestSupport.h"

namespace x11test {
namespace {

using namespace plat;

struct Layout {
    const char* name;
    std::vector<e2e::Box> monitors;
    int primary;  // which of them is primary; -1 for none
    int pointerX, pointerY;
    int expected;  // which of them the window is centred on; -1 for the first the server lists
};
void PrintTo(const Layout& l, std::ostream* out) { *out << l.name; }

class MonitorTest : public X11Test, public testing::WithParamInterface<Layout> {
protected:
    void TearDown() override { screen_.SetMonitors({}); }

    e2e::Screen screen_;
};

TEST_P(MonitorTest, NewWindowIsCentredOnTheRightMonitor) {
    const Layout& layout = GetParam();
    screen_.SetMonitors(layout.monitors, layout.primary);
    Display* d = desktop_.display();
    XWarpPointer(d, None, DefaultRootWindow(d), 0, 0, 0, 0, layout.pointerX, layout.pointerY);
    XSync(d, False);

    TestWindow w = MakeWindow("monitors", 200, 100);
    w.window->Show();
    int x = 0, y = 0;
    desktop_.RootPosition(w.xid(), x, y);
    const std::vector<e2e::Box> listed = screen_.Monitors();
    ASSERT_FALSE(listed.empty());
    const e2e::Box monitor = layout.expected < 0 ? listed.front() : layout.monitors[std::size_t(layout.expected)];
    EXPECT_EQ(x, monitor.x + (monitor.width - 200) / 2);
    EXPECT_EQ(y, monitor.y + (monitor.height - 100) / 2);
}

// The test server's screen is 1280 by 1024: two monitors side by side.
INSTANTIATE_TEST_SUITE_P(
    Monitors, MonitorTest,
    testing::Values(
        Layout{"PrimaryOnTheRight", {{0, 0, 640, 1024}, {640, 0, 640, 1024}}, 1, 100, 100, 1},
        Layout{"PrimaryOnTheLeft", {{0, 0, 640, 1024}, {640, 0, 640, 1024}}, 0, 900, 100, 0},
        Layout{"NonePrimaryPointerOnTheRight", {{0, 0, 640, 1024}, {640, 0, 640, 1024}}, -1, 900, 500, 1},
        Layout{"NonePrimaryPointerOnTheLeft", {{0, 0, 640, 1024}, {640, 0, 640, 1024}}, -1, 100, 500, 0},
        // Monitors that leave part of the screen uncovered, the pointer there.
        Layout{"NonePrimaryPointerOnNone", {{0, 0, 640, 512}, {640, 0, 640, 512}}, -1, 100, 900, -1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace x11test
