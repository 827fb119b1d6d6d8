#include "WineLauncher.h"

#include <sstream>

namespace wine {

namespace {

// Spaces, quotes, shell and cmd.exe punctuation, and characters beyond ASCII
// that the ANSI code page still holds; none that Windows forbids in names.
const char* const kMediumName = u8"Velmora 5 — kit 'é' $HOME; `x` & 100% !";

}  // namespace

void WineLauncherTest::SetUp() {
    ASSERT_TRUE(screen_.connected()) << "no X display";
    for (const char* setting : {"AUTORUN_WINE_RUN", "AUTORUN_WINE_PREFIX", "AUTORUN_EXE", "AUTORUN_STANDIN_EXE"})
        ASSERT_FALSE(Setting(setting).empty()) << setting << " is not set: run through run-wine-e2e.sh";
    ASSERT_FALSE(root_.path().empty());
    ASSERT_GT(Splash().width, 0) << "cannot decode " << SPLASH_PICTURE;

    record_ = root_.path() / "setup.record";
    medium_ = PrepareMedium();
}

fs::path WineLauncherTest::PrepareMedium() {
    const fs::path medium = root_.path() / kMediumName;
    fs::create_directories(medium / "Velmora");
    CopyProgram(Setting("AUTORUN_EXE"), medium / "Autorun.exe");
    CopyProgram(Setting("AUTORUN_STANDIN_EXE"), medium / "Velmora" / "Setup.exe");
    WriteFile(medium / "ReadMe.txt", "Velmora 5\r\n");
    EXPECT_FALSE(WindowsPath(medium).empty()) << "no Windows-1252 form of " << medium;
    return medium;
}

testing::AssertionResult WineLauncherTest::Start(const std::string& program, const fs::path& folder) {
    // Nowhere near a button: hovering one would grow it.
    if (RunToEnd({"xdotool", "mousemove", "2", "2"}) != 0) return testing::AssertionFailure() << "xdotool failed";
    launcher_ = WineProgram::Start(program.empty() ? (medium_ / "Autorun.exe").string() : program,
                                   {{"AUTORUN_STANDIN_RECORD", WindowsPath(record_)}}, root_.path() / "wine.stderr",
                                   folder);
    if (!launcher_.started()) return testing::AssertionFailure() << "cannot start wine-run";

    std::string last = "no window of the launcher's";
    const bool ready = Eventually(
        [&] {
            for (WindowId w : launcher_.Windows(screen_)) {
                const auto geometry = screen_.Geometry(w);
                if (!geometry || geometry->width != e2e::kWindowWidth) continue;
                window_ = w;
                client_ = *geometry;
                const Rgb picture = screen_.Pixel(client_.x + 20, client_.y + 20);
                const Rgb face = ButtonFace(screen_, client_, kB1);
                std::ostringstream state;
                const bool focused = screen_.HasFocus(w);
                state << "window at " << client_ << ", picture pixel " << picture << ", B1 face " << face
                      << (focused ? "" : ", no keyboard focus");
                last = state.str();
                return Near(picture, SplashAt(20, 20), 8) && face == kActiveCaption && focused;
            }
            return false;
        },
        60s);
    if (!ready) return testing::AssertionFailure() << "the window was not up and painted: " << last;
    return testing::AssertionSuccess();
}

std::optional<SetupRecord> WineLauncherTest::WaitForSetup(Clock::duration timeout) const {
    if (!Eventually([&] { return SetupStarted(); }, timeout)) return std::nullopt;
    const std::vector<std::string> fields = ReadFields(record_);
    if (fields.size() < 2) return std::nullopt;
    return SetupRecord{fields[0], fields[1], {fields.begin() + 2, fields.end()}};
}

std::optional<WindowId> WineLauncherTest::WaitForMessageBox() const {
    std::optional<WindowId> box;
    Eventually(
        [&] {
            for (WindowId w : launcher_.Windows(screen_))
                if (w != window_) box = w;
            return box.has_value();
        },
        20s);
    return box;
}

bool WineLauncherTest::MessageBoxGone() const {
    return Eventually(
        [&] {
            const std::vector<WindowId> windows = launcher_.Windows(screen_);
            return windows.size() == 1 && windows.front() == window_;
        },
        20s);
}

bool WineLauncherTest::HasKeyboardFocus(WindowId window) const {
    return Eventually([&] { return screen_.HasFocus(window); }, 20s);
}

}  // namespace wine
