// The real program under valgrind's memcheck through a scripted session: a
// tab round, the pointer over every button, a press released away from its
// button, the read-me opened, the missing-file message dismissed, Escape.
// Each step waits until the launcher shows that it has taken it. No session
// bus runs (a private home and runtime folder), as after a plain startx.
// Fails on any invalid access and on bytes definitely lost.
#include "Fixture.h"

#include <cstdio>

namespace rel {
namespace {

class MemcheckTest : public ReliabilityTest {
protected:
    void SetUp() override {
        ReliabilityTest::SetUp();
        if (HasFatalFailure()) return;
        fs::remove(Installer());  // for the missing-file message
        fs::create_directories(home_);
        fs::create_directories(runtime_);
    }
    // Memcheck runs the program some fifty times slower.
    Clock::duration StartTime() const override { return 60s; }

    // A hovered button has grown over the picture to its left.
    bool Grown(const Control& b) const {
        const int x = b.left - 2, y = b.top + b.height / 2;
        return !Near(screen_.Pixel(ScreenX(x), ScreenY(y)), SplashAt(x, y), 6);
    }
    testing::AssertionResult Hovers(const Control& b) {
        MoveTo(b.left + b.width / 2, b.top + b.height / 2);
        if (Eventually([&] { return Grown(b); })) return testing::AssertionSuccess();
        return testing::AssertionFailure() << b.name << " did not grow under the pointer";
    }
    testing::AssertionResult Shrinks(const Control& b) const {
        if (Eventually([&] { return !Grown(b); })) return testing::AssertionSuccess();
        return testing::AssertionFailure() << b.name << " did not shrink once the pointer left";
    }

    const fs::path home_ = root_.path() / "home", runtime_ = root_.path() / "runtime",
                   log_ = root_.path() / "valgrind.log";
};

TEST_F(MemcheckTest, ASessionMakesNoInvalidAccessAndLosesNothing) {
    ASSERT_TRUE(Start({{"HOME", home_.string()},
                       {"XDG_RUNTIME_DIR", runtime_.string()},
                       {"DBUS_SESSION_BUS_ADDRESS", std::nullopt}},
                      {"valgrind", "--leak-check=full", "--errors-for-leak-kinds=definite", "--error-exitcode=99",
                       "--child-silent-after-fork=yes", "--suppressions=" VALGRIND_SUPPRESSIONS,
                       "--log-file=" + log_.string(), (medium() / "Autorun").string()}));
    for (Focus next : {Focus::B2, Focus::B3, Focus::B1}) {
        Keys({"Tab"});
        ASSERT_TRUE(ShowsFocusOn(next));
    }
    for (const Control* b : {&kB1, &kB2, &kB3}) ASSERT_TRUE(Hovers(*b));
    MoveTo(kClose.left + kClose.width / 2, kClose.top + kClose.height / 2);
    ASSERT_TRUE(Shrinks(kB3));
    ASSERT_TRUE(Hovers(kB3));
    // Pressed, B3 takes the focus; released over the picture, it is no click.
    EXPECT_EQ(RunToEnd({"xdotool", "mousedown", "1"}), 0);
    ASSERT_TRUE(ShowsFocusOn(Focus::B3));
    MoveTo(60, 300);
    ASSERT_TRUE(Shrinks(kB3));
    EXPECT_EQ(RunToEnd({"xdotool", "mouseup", "1"}), 0);
    ASSERT_TRUE(Hovers(kB2));
    EXPECT_EQ(RunToEnd({"xdotool", "click", "1"}), 0);
    ASSERT_EQ(WaitForRecords(1, 30s).size(), 1u) << "the read-me was not opened";
    Keys({"i"});
    ASSERT_TRUE(WaitForMessageBox()) << "no missing-file message";
    EXPECT_EQ(DismissMessageBoxes(), 1);
    ParkPointer();
    ASSERT_TRUE(Shrinks(kB2));
    Keys({"Escape"});

    const std::optional<int> exit = WaitForExit(120s);
    const std::string log = ReadText(log_);
    EXPECT_EQ(exit, 0) << (exit == 99 ? "memcheck found errors" : "the launcher failed") << ":\n" << log;
    for (const char* summary : {"definitely lost", "indirectly lost", "ERROR SUMMARY"}) {
        const std::size_t at = log.find(summary);
        if (at != std::string::npos) std::printf("%s\n", log.substr(at, log.find('\n', at) - at).c_str());
    }
}

}  // namespace
}  // namespace rel
