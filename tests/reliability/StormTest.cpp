// Thousands of random pointer and keyboard events, in bursts, with the
// launcher restarted whenever they close it; between bursts it must still
// answer and draw one consistent state.
#include "Fixture.h"

#include <cstdio>
#include <random>
#include <set>
#include <sstream>

namespace rel {
namespace {

constexpr std::uint32_t kSeed = 20240611;
const int kEvents = OnWine() ? 1500 : 6000;
constexpr int kBurst = 40;
constexpr auto kTimeBudget = 150s;

enum class Kind { Move, Press, Release, Click, DoubleClick, RightClick, Key };

// How often each kind comes. The ones that close the launcher by design
// (E, Alt+E, Escape, and Return, Space or a click on Exit or X) are rare, so
// most bursts run their full length.
struct Weighted {
    Kind kind;
    const char* name;
    double weight;
    const char* keysym = nullptr;    // of a key
    const char* modifier = nullptr;  // held down round it
};
constexpr Weighted kMix[] = {
    {Kind::Move, "move", 30},
    {Kind::Press, "press", 8},
    {Kind::Release, "release", 8},
    {Kind::Click, "click", 10},
    {Kind::DoubleClick, "double-click", 4},
    {Kind::RightClick, "right-click", 1},
    {Kind::Key, "Tab", 6, "Tab"},
    {Kind::Key, "Shift+Tab", 4, "Tab", "Shift_L"},
    {Kind::Key, "Left", 2, "Left"},
    {Kind::Key, "Right", 2, "Right"},
    {Kind::Key, "Up", 2, "Up"},
    {Kind::Key, "Down", 2, "Down"},
    {Kind::Key, "Return", 2, "Return"},
    {Kind::Key, "space", 3, "space"},
    {Kind::Key, "i", 1.5, "i"},
    {Kind::Key, "n", 2, "n"},
    {Kind::Key, "x", 1, "x"},
    {Kind::Key, "Alt+i", 1, "i", "Alt_L"},
    {Kind::Key, "Alt+n", 1, "n", "Alt_L"},
    {Kind::Key, "Alt+x", 1, "x", "Alt_L"},
    {Kind::Key, "e", 0.25, "e"},
    {Kind::Key, "Alt+e", 0.25, "e", "Alt_L"},
    {Kind::Key, "Escape", 0.25, "Escape"},
};

struct Figures {
    int events = 0, bursts = 0, restarts = 0, boxes = 0;
};

class StormTest : public ReliabilityTest {
protected:
    void SetUp() override {
        ReliabilityTest::SetUp();
        if (HasFatalFailure()) return;
        // Every install request then ends in a message box, and no installer
        // piles up; the viewer records and exits at once. Wine would open the
        // read-me in its notepad, so there it is missing too.
        fs::remove(Installer());
        if (OnWine()) fs::remove(ReadMe());
    }

    // Somewhere on a control, its fringe, the picture or just outside.
    std::pair<int, int> RandomPoint() {
        // Exit and X less often than the others: a click there ends the burst.
        static const Control* const targets[] = {&kB1, &kB1, &kB1, &kB2, &kB2, &kB2, &kB3, &kClose};
        const int where = std::uniform_int_distribution<int>(0, 9)(rng_);
        if (where < 6) {
            const Control& c = *targets[std::uniform_int_distribution<int>(0, 7)(rng_)];
            return {ScreenX(std::uniform_int_distribution<int>(c.left - 4, c.left + c.width + 3)(rng_)),
                    ScreenY(std::uniform_int_distribution<int>(c.top - 4, c.top + c.height + 3)(rng_))};
        }
        const int margin = where < 9 ? 0 : 40;
        return {ScreenX(std::uniform_int_distribution<int>(-margin, kWindowWidth - 1 + margin)(rng_)),
                ScreenY(std::uniform_int_distribution<int>(-margin, kWindowHeight - 1 + margin)(rng_))};
    }

    void PressButton(int button) {
        if (held_.insert(button).second) input_.Button(button, true);
    }
    void ReleaseButton(int button) {
        if (held_.erase(button)) input_.Button(button, false);
    }
    void ReleaseAll() {
        for (int button : std::set<int>(held_)) ReleaseButton(button);
    }
    void ClickAt(int button, int times) {
        ReleaseButton(button);
        for (int i = 0; i < times; ++i) {
            input_.Button(button, true);
            input_.Button(button, false);
        }
    }

    void Send(const Weighted& event) {
        burst_ << event.name << " ";
        switch (event.kind) {
            case Kind::Move: {
                const auto [x, y] = RandomPoint();
                input_.MoveTo(x, y);
                burst_ << "(" << x - ScreenX(0) << "," << y - ScreenY(0) << ") ";
                break;
            }
            case Kind::Press: PressButton(1); break;
            case Kind::Release: ReleaseButton(1); break;
            case Kind::Click: ClickAt(1, 1); break;
            case Kind::DoubleClick: ClickAt(1, 2); break;
            case Kind::RightClick: ClickAt(3, 1); break;
            case Kind::Key:
                if (event.modifier)
                    input_.Tap(event.keysym, {event.modifier});
                else
                    input_.Tap(event.keysym);
                break;
        }
        input_.Sync();
    }

    // True if the launcher ended; an end is only ever by design, with 0.
    bool Ended(Clock::duration wait) {
        const std::optional<int> code = WaitForExit(wait);
        if (code) {
            EXPECT_EQ(*code, 0) << "the launcher failed after " << figures_.events << " events";
        }
        return code.has_value();
    }

    // The events of the current burst, window pixels for the moves.
    std::ostringstream burst_;
    std::mt19937 rng_{kSeed};
    std::set<int> held_;
    Figures figures_;
};

TEST_F(StormTest, SurvivesRandomInputAndStaysConsistent) {
    ASSERT_TRUE(input_.connected()) << "no XTest on the display";
    std::vector<double> weights;
    for (const Weighted& w : kMix) weights.push_back(w.weight);
    std::discrete_distribution<std::size_t> pick(weights.begin(), weights.end());

    ASSERT_TRUE(Start());
    const auto end = Clock::now() + kTimeBudget;
    while (figures_.events < kEvents && Clock::now() < end) {
        ++figures_.bursts;
        burst_.str("");
        bool ended = false;
        for (int i = 0; i < kBurst && !ended; ++i) {
            Send(kMix[pick(rng_)]);
            ++figures_.events;
            std::this_thread::sleep_for(2ms);
            ended = Ended(0s);
        }
        ReleaseAll();
        if (ended || Ended(100ms)) {
            ++figures_.restarts;
            ASSERT_TRUE(Start()) << "restart " << figures_.restarts;
            continue;
        }
        figures_.boxes += DismissMessageBoxes();
        ASSERT_FALSE(MessageBoxUp()) << "a message box stays after burst " << figures_.bursts << ": "
                                     << burst_.str();
        const testing::AssertionResult rest = AtRest();
        // The burst's last event may have closed it while we looked.
        if (!rest && Ended(1s)) {
            ++figures_.restarts;
            ASSERT_TRUE(Start()) << "restart " << figures_.restarts;
            continue;
        }
        ASSERT_TRUE(rest) << "after burst " << figures_.bursts << ", " << figures_.events
                          << " events: " << burst_.str();
        ASSERT_TRUE(Answers()) << "after burst " << figures_.bursts << ", " << figures_.events
                               << " events: " << burst_.str();
    }
    RecordProperty("seed", int(kSeed));
    RecordProperty("events", figures_.events);
    RecordProperty("bursts", figures_.bursts);
    RecordProperty("restarts", figures_.restarts);
    RecordProperty("message_boxes", figures_.boxes);
    std::printf("storm: seed %u, %d events in %d bursts, %d restarts, %d message boxes dismissed\n", kSeed,
                figures_.events, figures_.bursts, figures_.restarts, figures_.boxes);
    EXPECT_GE(figures_.events, kEvents / 2) << "the time ran out early";
}

// What the storm ran into, step by step: a click brings up a message box,
// and the pointer leaves the clicked button while the box blocks the window.
TEST_F(StormTest, AHoverLeftUnderAMessageBoxEndsOnceTheBoxIsGone) {
    ASSERT_TRUE(Start());
    MoveTo(kB1.left + 20, kB1.top + 10);
    ASSERT_TRUE(Eventually([&] { return !DrawnAtRest(); })) << "the button does not grow under the pointer";
    input_.Button(1, true);
    input_.Button(1, false);
    ASSERT_TRUE(WaitForMessageBox());
    ParkPointer();
    EXPECT_EQ(DismissMessageBoxes(), 1);
    EXPECT_TRUE(AtRest());
}

}  // namespace
}  // namespace rel
