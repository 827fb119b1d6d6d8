// The colour buttons as the Linux build draws them on an Xvfb of its own and
// as the Windows build draws them under Wine, compared pixel by pixel: the
// whole button and a margin of what lies round it, all but the caption (the
// two systems' fonts differ). First the launchers themselves, over their
// picture, in the states their own logic gives the buttons (focused,
// enlarged under the pointer, pressed with the focus colours, inactive);
// then the colour button's other drawing states side by side in the gallery.
// Wine's drawing stands in for Windows', the reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <utility>
#include <vector>

#include "LauncherFixture.h"
#include "WineLauncher.h"
#include "WineSupport.h"

namespace wine {
namespace {

constexpr int kGalleryWidth = 492, kGalleryHeight = 100;
constexpr Box kFocusedColours{128, 60, 110, 25};
// The caption lies this far in from the sides of a button, or further.
constexpr int kCaptionInset = 5;

// One button's pixels, in window pixels of both shots.
struct ButtonArea {
    Box button;
    int margin;  // what is compared round it
    Rgb face;
};

// Compares `area` in the two shots, whose windows start at `windowsAt` and
// `linuxAt`, leaving out the caption: the box of the pixels at least
// kCaptionInset in from the button's sides that are not its face colour in
// either shot, and a pixel round that box for the glyphs' edges.
testing::AssertionResult SameButton(const Grab& windowsShot, const Box& windowsAt, const Grab& linuxShot,
                                    const Box& linuxAt, const ButtonArea& area) {
    const Box& b = area.button;
    const auto inset = [&](int x, int y) {
        return std::min({x - b.x, b.x + b.width - 1 - x, y - b.y, b.y + b.height - 1 - y});
    };
    const auto windowsPixel = [&](int x, int y) { return windowsShot.At(windowsAt.x + x, windowsAt.y + y); };
    const auto linuxPixel = [&](int x, int y) { return linuxShot.At(linuxAt.x + x, linuxAt.y + y); };
    int left = b.x + b.width, right = b.x - 1, top = b.y + b.height, bottom = b.y - 1;
    for (int y = b.y; y < b.y + b.height; ++y)
        for (int x = b.x; x < b.x + b.width; ++x)
            if (inset(x, y) >= kCaptionInset && (windowsPixel(x, y) != area.face || linuxPixel(x, y) != area.face)) {
                left = std::min(left, x - 1);
                right = std::max(right, x + 1);
                top = std::min(top, y - 1);
                bottom = std::max(bottom, y + 1);
            }
    int compared = 0, differing = 0;
    std::ostringstream listing;
    for (int y = b.y - area.margin; y < b.y + b.height + area.margin; ++y)
        for (int x = b.x - area.margin; x < b.x + b.width + area.margin; ++x) {
            if (x >= left && x <= right && y >= top && y <= bottom) continue;
            ++compared;
            const Rgb reference = windowsPixel(x, y), ours = linuxPixel(x, y);
            if (reference == ours) continue;
            if (++differing <= 20)
                listing << "\n  (" << x - b.x << "," << y - b.y << ") at window (" << x << "," << y
                        << "): Windows " << reference << ", Linux " << ours;
        }
    if (compared < b.width * b.height / 2) return testing::AssertionFailure() << "the caption covers the button";
    if (differing == 0) return testing::AssertionSuccess();
    return testing::AssertionFailure() << differing << " of " << compared << " pixels differ (caption box "
                                       << left - b.x << "," << top - b.y << " to " << right - b.x << ","
                                       << bottom - b.y << "):" << listing.str();
}

struct State {
    const char* name;
    ButtonArea area;  // window pixels, as ButtonGallery lays them out
};
void PrintTo(const State& s, std::ostream* out) { *out << s.name; }

const State kStates[] = {
    {"Normal", {{8, 20, 110, 25}, 2, kButtonFace}},
    {"Active", {{128, 20, 110, 25}, 2, kButtonFace}},
    {"Pressed", {{248, 20, 110, 25}, 2, kButtonFace}},
    {"Disabled", {{368, 20, 110, 25}, 2, kButtonFace}},
    {"ActivePressed", {{8, 60, 110, 25}, 2, kButtonFace}},
    {"FocusedColours", {kFocusedColours, 2, kActiveCaption}},
    {"InactiveColours", {{248, 60, 110, 25}, 2, kInactiveCaption}},
    {"Enlarged", {{366, 59, 114, 27}, 2, kButtonFace}},
};

// A gallery window on a screen, and its pixels once it has settled.
struct Shot {
    Box window;
    std::optional<Grab> pixels;
    std::string problem;
};

// Painted: the button in the focused colours shows them.
bool Painted(const Grab& g) {
    return g.At(g.area().x + kFocusedColours.x + 6, g.area().y + kFocusedColours.y + 6) == kActiveCaption;
}

template <class Windows>
Shot TakeShot(const Screen& screen, Windows windows) {
    Shot shot;
    const bool shown = Eventually(
        [&] {
            for (WindowId w : windows()) {
                const auto geometry = screen.Geometry(w);
                if (geometry && geometry->width == kGalleryWidth && geometry->height == kGalleryHeight) {
                    shot.window = *geometry;
                    return true;
                }
            }
            return false;
        },
        60s);
    if (!shown) {
        shot.problem = "no 492x100 window";
        return shot;
    }
    shot.pixels = SettledGrab(screen, shot.window, Painted, 20s);
    if (!shot.pixels) shot.problem = "the window did not settle painted";
    return shot;
}

struct Shots {
    Shot native, windows;
    std::pair<int, int> nativeScreen, wineScreen;  // width, height
};

// Both galleries, shown one after the other and ended once their pixels are in.
const Shots& TakeShots() {
    static const Shots shots = [] {
        Shots taken;
        const std::string nativeDisplay = Setting("AUTORUN_NATIVE_DISPLAY");
        if (nativeDisplay.empty() || Setting("AUTORUN_GALLERY_EXE").empty()) {
            taken.native.problem = taken.windows.problem =
                "run through run-wine-e2e.sh, with AUTORUN_GALLERY_EXE set";
            return taken;
        }
        TempFolder logs;
        {
            const Screen screen(nativeDisplay);
            Process gallery = Process::Start({NATIVE_GALLERY}, Environment({{"DISPLAY", nativeDisplay}}),
                                             logs.path() / "native.stderr");
            taken.native = TakeShot(screen, [&] { return screen.WindowsOf(gallery.pid()); });
            taken.nativeScreen = {screen.width(), screen.height()};
        }
        {
            const Screen screen;
            WineProgram gallery =
                WineProgram::Start(Setting("AUTORUN_GALLERY_EXE"), {}, logs.path() / "wine.stderr");
            taken.windows = TakeShot(screen, [&] { return gallery.Windows(screen); });
            taken.wineScreen = {screen.width(), screen.height()};
        }
        return taken;
    }();
    return shots;
}

TEST(GalleryTest, BothAreCentredAlike) {
    const Shots& shots = TakeShots();
    ASSERT_TRUE(shots.native.pixels) << "Linux: " << shots.native.problem;
    ASSERT_TRUE(shots.windows.pixels) << "Windows: " << shots.windows.problem;
    ASSERT_EQ(shots.nativeScreen, shots.wineScreen) << "the two screens differ in size";
    const Box centred{(shots.wineScreen.first - kGalleryWidth) / 2, (shots.wineScreen.second - kGalleryHeight) / 2,
                      kGalleryWidth, kGalleryHeight};
    EXPECT_EQ(shots.native.window, centred);
    EXPECT_EQ(shots.windows.window, centred);
}

using ButtonParityTest = testing::TestWithParam<State>;

TEST_P(ButtonParityTest, PixelsMatchWindows) {
    const Shots& shots = TakeShots();
    ASSERT_TRUE(shots.native.pixels) << "Linux: " << shots.native.problem;
    ASSERT_TRUE(shots.windows.pixels) << "Windows: " << shots.windows.problem;
    EXPECT_TRUE(SameButton(*shots.windows.pixels, shots.windows.window, *shots.native.pixels, shots.native.window,
                           GetParam().area))
        << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(States, ButtonParityTest, testing::ValuesIn(kStates),
                         [](const auto& info) { return std::string(info.param.name); });

// The launchers' own states: how to bring each about, the same way on both
// displays, and when it shows.
enum class Drive { Nothing, HoverB2, PressB1, OtherWindowActive };

struct LauncherState {
    const char* name;
    Drive drive;
    std::vector<ButtonArea> buttons;
    // True once the window's pixels show the state (window pixels).
    bool (*shows)(const std::function<Rgb(int, int)>& at);
};
void PrintTo(const LauncherState& s, std::ostream* out) { *out << s.name; }

Box Bounds(const Control& c) { return {c.left, c.top, c.width, c.height}; }
// What the pointer moves onto: a button's middle.
std::pair<int, int> Middle(const Control& c) { return {c.left + c.width / 2, c.top + c.height / 2}; }

const LauncherState kLauncherStates[] = {
    {"Focused", Drive::Nothing,
     {{Bounds(kB1), 2, kActiveCaption}, {Bounds(kB2), 2, kButtonFace}, {Bounds(kB3), 2, kButtonFace}},
     [](const std::function<Rgb(int, int)>& at) { return at(kB1.left + 6, kB1.top + 6) == kActiveCaption; }},
    // Grown by one pixel round, and a second to the left and right.
    {"Enlarged", Drive::HoverB2, {{{kB2.left - 2, kB2.top - 1, kB2.width + 4, kB2.height + 2}, 2, kButtonFace}},
     [](const std::function<Rgb(int, int)>& at) {
         return !Near(at(kB2.left - 2, kB2.top + 12), SplashAt(kB2.left - 2, kB2.top + 12), 8);
     }},
    // The sunken edge (its shadow where the black frame was) and band, the
    // band's round corners over the picture, round the focus colours.
    {"PressedFocused", Drive::PressB1, {{Bounds(kB1), 2, kActiveCaption}},
     [](const std::function<Rgb(int, int)>& at) { return at(kB1.left, kB1.top) == Rgb{128, 128, 128}; }},
    {"Inactive", Drive::OtherWindowActive, {{Bounds(kB1), 2, kInactiveCaption}},
     [](const std::function<Rgb(int, int)>& at) { return at(kB1.left + 6, kB1.top + 6) == kInactiveCaption; }},
};

// The Windows launcher under Wine (the fixture's) beside the Linux build's,
// on the Linux programs' display, both from the one medium.
class LauncherParityTest : public WineLauncherTest, public testing::WithParamInterface<LauncherState> {
protected:
    void SetUp() override {
        WineLauncherTest::SetUp();
        if (HasFatalFailure()) return;
        native_ = Setting("AUTORUN_NATIVE_DISPLAY");
        ASSERT_FALSE(native_.empty()) << "run through run-wine-e2e.sh";
        CopyProgram(AUTORUN_PROGRAM, medium_ / "Autorun");
    }

    // xdotool on a display, with window pixel arguments turned into screen pixels.
    static bool Xdotool(const std::string& display, const std::vector<std::string>& arguments) {
        std::vector<std::string> argv{"env", "DISPLAY=" + display, "xdotool"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return RunToEnd(argv) == 0;
    }

    testing::AssertionResult StartNative(const Screen& screen) {
        if (!Xdotool(native_, {"mousemove", "2", "2"})) return testing::AssertionFailure() << "xdotool failed";
        nativeLauncher_ = Process::Start({(medium_ / "Autorun").string()}, Environment({{"DISPLAY", native_}}),
                                         root_.path() / "native.stderr");
        const bool up = Eventually([&] {
            for (WindowId w : screen.WindowsOf(nativeLauncher_.pid())) {
                const auto geometry = screen.Geometry(w);
                if (!geometry || geometry->width != kWindowWidth) continue;
                nativeClient_ = *geometry;
                return ButtonFace(screen, nativeClient_, kB1) == kActiveCaption && screen.HasFocus(w);
            }
            return false;
        });
        if (!up) return testing::AssertionFailure() << "the Linux launcher's window was not up and painted";
        return testing::AssertionSuccess();
    }

    // Brings the state about on one display, whose launcher window is at `client`.
    void Bring(Drive drive, const std::string& display, Screen& screen, const Box& client) {
        const auto to = [&](const Control& c) {
            const auto [x, y] = Middle(c);
            return std::vector<std::string>{"mousemove", std::to_string(client.x + x), std::to_string(client.y + y)};
        };
        switch (drive) {
            case Drive::Nothing: break;
            case Drive::HoverB2: EXPECT_TRUE(Xdotool(display, to(kB2))); break;
            case Drive::PressB1: {
                std::vector<std::string> press = to(kB1);
                press.insert(press.end(), {"mousedown", "1"});
                EXPECT_TRUE(Xdotool(display, press));
                break;
            }
            case Drive::OtherWindowActive:
                screen.Activate(screen.ShowOwnWindow({0, 0, 100, 100}));
                break;
        }
    }

    // Lets go of a held button away from every control, so nothing is clicked.
    void Release(Drive drive, const std::string& display) {
        if (drive == Drive::PressB1) {
            EXPECT_TRUE(Xdotool(display, {"mousemove", "2", "2", "mouseup", "1"}));
        }
    }

    std::string native_;
    Process nativeLauncher_;
    Box nativeClient_;
};

TEST_P(LauncherParityTest, ButtonsMatchWindows) {
    const LauncherState& state = GetParam();
    Screen native(native_);
    ASSERT_TRUE(native.connected()) << "cannot open " << native_;
    ASSERT_TRUE(Start());
    ASSERT_TRUE(StartNative(native));

    Bring(state.drive, Setting("DISPLAY"), screen_, client());
    Bring(state.drive, native_, native, nativeClient_);
    const auto settled = [&](const Screen& screen, const Box& client) {
        return SettledGrab(screen, client, [&](const Grab& g) {
            return state.shows([&](int x, int y) { return g.At(client.x + x, client.y + y); });
        }, 20s);
    };
    const std::optional<Grab> windows = settled(screen_, client()), ours = settled(native, nativeClient_);
    const auto corner = [](const Screen& screen, const Box& client) {
        std::ostringstream seen;
        for (int i = 0; i < 7; ++i) seen << " " << screen.Pixel(client.x + kB1.left + i, client.y + kB1.top + i);
        return seen.str();
    };
    const std::string seen = "; B1 from its corner inwards:" + corner(screen_, client()) + " on Windows," +
                             corner(native, nativeClient_) + " on Linux";
    Release(state.drive, Setting("DISPLAY"));
    Release(state.drive, native_);
    ASSERT_TRUE(windows) << "the Windows launcher did not settle in the state" << seen;
    ASSERT_TRUE(ours) << "the Linux launcher did not settle in the state" << seen;
    for (const ButtonArea& area : state.buttons)
        EXPECT_TRUE(SameButton(*windows, client(), *ours, nativeClient_, area))
            << "button at " << area.button;
    EXPECT_FALSE(SetupStarted()) << "something was clicked";
}

INSTANTIATE_TEST_SUITE_P(States, LauncherParityTest, testing::ValuesIn(kLauncherStates),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wine
