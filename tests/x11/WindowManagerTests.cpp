// With a window manager (openbox) the layer asks instead of doing things
// itself; the result must look the same.
#include "TestSupport.h"

#include <X11/Xatom.h>
#include <signal.h>
#include <spawn.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace x11test {
namespace {

using namespace plat;

class WindowManagerTest : public X11Test {
protected:
    void SetUp() override {
        X11Test::SetUp();
        if (HasFatalFailure()) return;
        char* argv[] = {const_cast<char*>("openbox"), const_cast<char*>("--sm-disable"), nullptr};
        const int spawned = posix_spawnp(&openbox_, "openbox", nullptr, nullptr, argv, environ);
        ASSERT_EQ(spawned, 0);
        for (int i = 0; i < 500 && !connection().WindowManagerRunning(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(connection().WindowManagerRunning());
        ASSERT_TRUE(desktop_.WaitUntilManaging());
    }
    void TearDown() override {
        if (openbox_ > 0) kill(openbox_, SIGTERM);
        // The next tests expect to be alone on the display again.
        for (int i = 0; i < 500 && connection().WindowManagerRunning(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        X11Test::TearDown();
    }
    // The window manager's frame round `window`: left, right, top, bottom.
    std::vector<unsigned long> FrameExtents(::Window window) {
        std::vector<unsigned long> extents;
        for (int i = 0; i < 300 && extents.size() != 4; ++i) {
            extents = desktop_.CardinalProperty(window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
            if (extents.size() != 4) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return extents;
    }

    pid_t openbox_ = 0;
};

TEST_F(WindowManagerTest, UndecoratedWindowIsCentredAndGivenTheFocus) {
    TestWindow w = MakeWindow("managed", 492, 473);
    w.window->Show();
    desktop_.WaitForFocus(w.xid());
    RunUntilClosed(w);
    EXPECT_EQ(w.events->Lines("active").size(), 1u);
    EXPECT_TRUE(w.events->active);

    EXPECT_EQ(FrameExtents(w.xid()), (std::vector<unsigned long>{0, 0, 0, 0}));
    const Rect monitor = connection().PlacementMonitor();
    int x, y;
    desktop_.RootPosition(w.xid(), x, y);
    EXPECT_EQ(x, monitor.left + (monitor.Width() - 492) / 2);
    EXPECT_EQ(y, monitor.top + (monitor.Height() - 473) / 2);
}

TEST_F(WindowManagerTest, MessageBoxIsFramedCentredAndHandsTheFocusBack) {
    TestWindow owner = MakeWindow("managed owner", 300, 200);
    owner.window->Show();
    desktop_.WaitForFocus(owner.xid());
    RunUntilClosed(owner);

    // The frame round the box, from its client's place and the frame extents.
    struct Frame {
        std::vector<unsigned long> extents;  // left, right, top, bottom
        int left = 0, top = 0, width = 0, height = 0;
    } frame;
    const Rect monitor = connection().PlacementMonitor();
    const auto centred = [&](const Frame& f) {
        return std::abs(f.left + f.width / 2 - (monitor.left + monitor.Width() / 2)) <= 2 &&
               std::abs(f.top + f.height / 2 - (monitor.top + monitor.Height() / 2)) <= 2;
    };
    bool dismissed = false, plainMargins = false;
    std::thread user([&] {
        Desktop desk;
        const ::Window box = desk.WaitForTitle("Managed notice");
        if (!box) return;
        desk.WaitForFocus(box);
        // The layer centres the frame once the window manager has said how
        // big it is: wait until it has.
        for (int i = 0; i < 300; ++i) {
            frame.extents = desk.CardinalProperty(box, "_NET_FRAME_EXTENTS", XA_CARDINAL);
            if (frame.extents.size() == 4) {
                XWindowAttributes attributes;
                XGetWindowAttributes(desk.display(), box, &attributes);
                int x = 0, y = 0;
                desk.RootPosition(box, x, y);
                frame.left = x - int(frame.extents[0]);
                frame.top = y - int(frame.extents[2]);
                frame.width = attributes.width + int(frame.extents[0] + frame.extents[1]);
                frame.height = attributes.height + int(frame.extents[2] + frame.extents[3]);
                if (centred(frame)) break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // The window manager shows the title: inside, the box draws no frame
        // or caption bar of its own, and its top and left margins are the
        // face alone once it is painted.
        XWindowAttributes attributes;
        XGetWindowAttributes(desk.display(), box, &attributes);
        const Legend face{{platform().SysColor(SysColorIndex::ButtonFace), '.'}};
        for (int i = 0; i < 250 && !plainMargins; ++i) {
            const auto top = ReadGrid(desk.display(), box, {0, 0, attributes.width, 12}, face);
            const auto left = ReadGrid(desk.display(), box, {0, 0, 12, attributes.height}, face);
            const auto plain = [](const std::vector<std::string>& rows) {
                return !rows.empty() && std::all_of(rows.begin(), rows.end(), [](const std::string& row) {
                    return row.find_first_not_of('.') == std::string::npos;
                });
            };
            plainMargins = plain(top) && plain(left);
            if (!plainMargins) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        Xdotool({"key", "Return"});
        dismissed = desk.WaitForDismissal(box, "Managed notice");
    });
    platform().MessageBox(owner.window.get(), "Managed notice", "Missing file: /cdrom/ReadMe.txt");
    user.join();
    EXPECT_TRUE(dismissed);
    EXPECT_TRUE(plainMargins) << "the box draws a frame or a caption bar of its own";
    ASSERT_EQ(frame.extents.size(), 4u);
    EXPECT_GT(frame.extents[2], 0u) << "a title bar";
    // The frame, not just the client, sits in the middle.
    EXPECT_TRUE(centred(frame)) << "frame at " << frame.left << "," << frame.top << " size " << frame.width << "x"
                                << frame.height;

    desktop_.WaitForFocus(owner.xid());
    RunUntilClosed(owner);
    EXPECT_TRUE(owner.events->active);
}

}  // namespace
}  // namespace x11test
