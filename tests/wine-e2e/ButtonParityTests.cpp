// The colour button's drawing states, drawn by the Linux build on an Xvfb of
// its own and by the Windows build under Wine, compared pixel by pixel along
// each button's border: outline, both edge rings, the focus frame and a face
// pixel. The captions inside are left out: the two systems' fonts differ.
// Wine's drawing stands in for Windows', the reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "LauncherFixture.h"
#include "WineSupport.h"

namespace wine {
namespace {

constexpr int kGalleryWidth = 492, kGalleryHeight = 100;
constexpr int kRing = 6;  // pixels in from each side
constexpr Box kFocusedColours{128, 60, 110, 25};

struct State {
    const char* name;
    Box button;  // window pixels, as ButtonGallery lays them out
};
void PrintTo(const State& s, std::ostream* out) { *out << s.name; }

const State kStates[] = {
    {"Normal", {8, 20, 110, 25}},          {"Active", {128, 20, 110, 25}},
    {"Pressed", {248, 20, 110, 25}},       {"Disabled", {368, 20, 110, 25}},
    {"ActivePressed", {8, 60, 110, 25}},   {"FocusedColours", kFocusedColours},
    {"InactiveColours", {248, 60, 110, 25}}, {"Enlarged", {366, 59, 114, 27}},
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

TEST_P(ButtonParityTest, BorderPixelsMatchWindows) {
    const Shots& shots = TakeShots();
    ASSERT_TRUE(shots.native.pixels) << "Linux: " << shots.native.problem;
    ASSERT_TRUE(shots.windows.pixels) << "Windows: " << shots.windows.problem;
    const Box& b = GetParam().button;
    int compared = 0, differing = 0;
    std::ostringstream listing;
    for (int y = b.y; y < b.y + b.height; ++y) {
        for (int x = b.x; x < b.x + b.width; ++x) {
            const int inset = std::min({x - b.x, b.x + b.width - 1 - x, y - b.y, b.y + b.height - 1 - y});
            if (inset >= kRing) continue;
            ++compared;
            const Rgb reference = shots.windows.pixels->At(shots.windows.window.x + x, shots.windows.window.y + y);
            const Rgb ours = shots.native.pixels->At(shots.native.window.x + x, shots.native.window.y + y);
            if (reference == ours) continue;
            ++differing;
            listing << "\n  (" << x - b.x << "," << y - b.y << ") at window (" << x << "," << y << "), " << inset
                    << " in: Windows " << reference << ", Linux " << ours;
        }
    }
    EXPECT_EQ(differing, 0) << differing << " of " << compared << " border pixels of " << GetParam().name
                            << " differ:" << listing.str();
}

INSTANTIATE_TEST_SUITE_P(States, ButtonParityTest, testing::ValuesIn(kStates),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wine
