// A hundred presses in a row start a hundred programs, leave no zombie
// behind and keep the window responsive.
#include "Fixture.h"

#include <cstdio>

namespace rel {
namespace {

constexpr int kLaunches = 100;

struct Series {
    const char* name;
    const char* key;  // typed, or B1 clicked when null
    const char* program;
};
void PrintTo(const Series& s, std::ostream* out) { *out << s.name; }

class RapidLaunchTest : public ReliabilityTest, public testing::WithParamInterface<Series> {};

TEST_P(RapidLaunchTest, StartsEveryOneAndLeavesNoZombie) {
    ASSERT_TRUE(input_.connected());
    ASSERT_TRUE(Start());
    // Needed for the clicks, which land wherever the pointer is; the key series ignores it.
    input_.MoveTo(ScreenX(kB1.left + kB1.width / 2), ScreenY(kB1.top + kB1.height / 2));
    const auto start = Clock::now();
    for (int i = 0; i < kLaunches; ++i) {
        if (GetParam().key) {
            input_.Tap(GetParam().key);
        } else {
            input_.Button(1, true);
            input_.Button(1, false);
        }
        input_.Sync();
        // Paces the series: a hundred rounds sleep for at least two seconds in all, which the
        // printed time includes.
        std::this_thread::sleep_for(20ms);
    }
    const std::vector<Record> started = WaitForRecords(kLaunches, 30s);
    const auto seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("%s: %zu starts in %.1f s\n", GetParam().name, started.size(), seconds);
    EXPECT_EQ(started.size(), std::size_t(kLaunches));
    for (const Record& r : started) EXPECT_EQ(r.program, GetParam().program);
    EXPECT_FALSE(MessageBoxUp());

    // Once every stand-in has ended, none may be left unreaped.
    EXPECT_TRUE(Eventually([&] {
        // A process without a state is gone, and one in state Z has ended but was not reaped. Both
        // pass here, so that a zombie fails the next check by name instead of showing up as a
        // program still running.
        for (const Record& r : started) {
            const auto state = StateOf(r.pid);
            if (state && state->state != 'Z') return false;
        }
        return true;
    })) << "stand-ins still run";
    // Holds only after the wait above, because a program still running now could turn into a
    // zombie later, unseen.
    EXPECT_EQ(ZombieChildren(pid()), std::vector<pid_t>{}) << "the launcher leaves zombies";

    EXPECT_TRUE(AtRest());
    EXPECT_TRUE(Answers()) << "the window does not react after the series";
    // With no time to wait, an empty result means that the launcher is still running.
    EXPECT_FALSE(WaitForExit(0s));
}

INSTANTIATE_TEST_SUITE_P(Series, RapidLaunchTest,
                         testing::Values(Series{"InstallerByClicks", nullptr, "Setup.exe"},
                                         Series{"ReadMeByKeys", "n", "viewer"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rel
