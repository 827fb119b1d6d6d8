/*
 * Drives the launcher from the outside, as a user would: xdotool moves the pointer and types, and
 * the screen's pixels tell what the launcher shows. SetUp builds a temporary medium and private
 * desktop folders, then Start runs the launcher with them and polls until its first frame is
 * painted. Start also fills window_ and client_, on which the window coordinates, focus checks and
 * message box helpers rest, so it must succeed before they are used. Programs the launcher starts
 * leave records in a folder, which WaitForRecords reads and TearDown uses to end those that
 * linger.
 */
#include "LauncherFixture.h"

#include "DensityChecks.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace e2e {

bool WithWindowManager() {
    const char* wm = std::getenv("AUTORUN_E2E_WM");
    return wm && *wm;
}

// The newline must be the last character and the sole one, so "a" fails as unended and two ended
// lines fail as well.
testing::AssertionResult OneLine(const std::string& text) {
    if (text.empty() || text.back() != '\n' || std::count(text.begin(), text.end(), '\n') != 1)
        return testing::AssertionFailure() << "not one line: \"" << text << "\"";
    return testing::AssertionSuccess();
}

void TypeKeys(const std::vector<std::string>& keys) {
    std::vector<std::string> argv{"xdotool", "key"};
    argv.insert(argv.end(), keys.begin(), keys.end());
    EXPECT_EQ(RunToEnd(argv), 0) << "xdotool key failed";
}

Rgb ButtonFace(const Screen& screen, const Box& client, const Control& button) {
    // Six pixels in and down: inside the focus rectangle, left of and above
    // the bold caption, both at rest and while the button is grown.
    return screen.Pixel(client.x + button.left + 6, client.y + button.top + 6);
}

// Takes all four controls in one look: a pass needs the focused one highlighted and the others
// plain at the same time, so a focus shown twice fails too. The text of the last look goes into
// the failure message.
testing::AssertionResult FocusShown(const Screen& screen, const Box& client, Focus focus, bool active,
                                    Clock::duration timeout) {
    const Control* buttons[] = {&kB1, &kB2, &kB3};
    const Rgb highlight = active ? kActiveCaption : kInactiveCaption;
    std::string seen;
    const bool shown = Eventually(
        [&] {
            std::ostringstream state;
            bool all = true;
            for (int i = 0; i < 3; ++i) {
                const Rgb face = ButtonFace(screen, client, *buttons[i]);
                // Leans on Focus listing B1, B2 and B3 in the order of `buttons`, as 0, 1 and 2.
                // Focus::Close is 3 and matches none, so then all three faces must be plain.
                const Rgb wanted = int(focus) == i ? highlight : kButtonFace;
                all = all && face == wanted;
                state << buttons[i]->name << " face " << face << "; ";
            }
            // A focused close button wears the default button's black frame.
            const Rgb edge = screen.Pixel(client.x + kClose.left, client.y + kClose.top + kClose.height / 2);
            all = all && edge == (focus == Focus::Close ? kBlack : kHighlight);
            state << "Button1 left edge " << edge;
            seen = state.str();
            return all;
        },
        timeout);
    if (shown) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the focus is not shown where expected: " << seen;
}

const Picture& Splash() {
    // A file that cannot be decoded gives an empty picture, which SetUp's check of the width turns
    // into a failure.
    static const Picture picture = LoadJpeg(SPLASH_PICTURE).value_or(Picture{});
    return picture;
}

Rgb SplashAt(int x, int y) {
    const Picture& p = Splash();
    if (x < 0 || y < 0 || x >= p.width || y >= p.height) return {-1, -1, -1};
    const std::uint8_t* px = &p.rgb[(std::size_t(y) * std::size_t(p.width) + std::size_t(x)) * 3];
    return {px[0], px[1], px[2]};
}

namespace {

const char* const kViewerEntry = "autorun-e2e-viewer.desktop";

// Quoted as desktop entries want it: our temporary paths hold no quote,
// backslash, dollar or backtick, which would need escaping.
std::string DesktopEntry(const fs::path& viewer) {
    // The desktop puts the path of the file to open in place of %f, so it reaches the recorder as
    // an argument.
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Read-me recorder\n"
           "Exec=\"" + viewer.string() + "\" %f\n"
           "MimeType=text/plain;\n"
           "NoDisplay=true\n";
}

}  // namespace

void LauncherTest::SetUp() {
    ASSERT_TRUE(screen_.connected()) << "no X display";
    ASSERT_EQ(screen_.WindowManagerRunning(), WithWindowManager()) << "the display is not the one the suite wants";
    ASSERT_FALSE(root_.path().empty());
    ASSERT_GT(Splash().width, 0) << "cannot decode " << SPLASH_PICTURE;

    medium_ = PrepareMedium();
    // A fatal failure inside a called function leaves only that function, so SetUp has to look for
    // one itself before it builds on the medium.
    if (HasFatalFailure()) return;

    records_ = root_.path() / "records";
    fs::create_directories(records_);

    // GIO finds the viewer only through these folders: the user's data and
    // configuration, and a system data folder that lends the MIME database
    // and nothing else.
    xdg_ = root_.path() / "xdg";
    fs::create_directories(xdg_ / "data" / "applications");
    fs::create_directories(xdg_ / "system");
    fs::create_directories(xdg_ / "config");
    fs::create_directories(xdg_ / "system-config");
    fs::create_directory_symlink("/usr/share/mime", xdg_ / "system" / "mime");
    fs::create_directories(root_.path() / "bin");
    CopyProgram(RECORDER_PROGRAM, root_.path() / "bin" / "viewer");
    WriteFile(xdg_ / "data" / "applications" / kViewerEntry, DesktopEntry(root_.path() / "bin" / "viewer"));
    // Makes the viewer the default for text files; the name given here must be that of the entry's
    // file above.
    WriteFile(xdg_ / "config" / "mimeapps.list",
              std::string("[Default Applications]\ntext/plain=") + kViewerEntry + "\n");
    // Must be set before the launcher starts. TearDown clears it under the same condition, so the
    // next test does not inherit the density.
    if (ScreenPixelsPerInch() != 96) screen_.SetResources("Xft.dpi:\t" + std::to_string(ScreenPixelsPerInch()) + "\n");
}

int LauncherTest::Scaled(int length) const { return ScaledLength(length, PixelsPerInch()); }

Control LauncherTest::Scaled(const Control& c) const { return ScaledControl(c, PixelsPerInch()); }

fs::path LauncherTest::PrepareMedium() {
    const fs::path medium = root_.path() / MediumName();
    fs::create_directories(medium / "Velmora");
    CopyProgram(AUTORUN_PROGRAM, medium / "Autorun");
    CopyProgram(RECORDER_PROGRAM, medium / "Velmora" / "Setup.exe");
    WriteFile(medium / "ReadMe.txt", "Velmora 5\n");
    return medium;
}

void LauncherTest::UnregisterViewer() {
    fs::remove(xdg_ / "data" / "applications" / kViewerEntry);
    fs::remove(xdg_ / "config" / "mimeapps.list");
}

void LauncherTest::TearDown() {
    launcher_ = Process();
    if (ScreenPixelsPerInch() != 96) screen_.SetResources("");
    // Stand-ins that linger run in sessions of their own; end those we
    // started, known by their pid and their program under our folder.
    for (const Record& record : ReadRecords(records_)) {
        std::error_code error;
        const fs::path exe = fs::read_symlink("/proc/" + std::to_string(record.pid) + "/exe", error);
        // The program must lie under this test's folder (rfind at 0 tests for a prefix), since the
        // pid may have passed to another process after the record was written. A process already
        // gone gives an error above and is passed over.
        if (!error && exe.string().rfind(root_.path().string(), 0) == 0) kill(record.pid, SIGKILL);
    }
}

testing::AssertionResult LauncherTest::Start(const EnvironmentChanges& extra, std::vector<std::string> command,
                                             const fs::path& folder) {
    // The pointer goes aside first so that no button starts out hovered, and the screen is read
    // before the launcher can be on it.
    ParkPointer();
    before_ = screen_.Read({0, 0, screen_.width(), screen_.height()});

    EnvironmentChanges changes{
        {"AUTORUN_E2E_RECORDS", records_.string()},
        {"XDG_DATA_HOME", (xdg_ / "data").string()},
        {"XDG_DATA_DIRS", (xdg_ / "system").string()},
        {"XDG_CONFIG_HOME", (xdg_ / "config").string()},
        {"XDG_CONFIG_DIRS", (xdg_ / "system-config").string()},
        {"XDG_CURRENT_DESKTOP", std::nullopt},
        {"AUTORUN_E2E_LINGER_MS", std::nullopt},
    };
    // Applied last, so a test may override the settings above, such as the linger time.
    for (const auto& [name, value] : extra) changes[name] = value;
    if (command.empty()) command = {(medium_ / "Autorun").string()};
    launcher_ = Process::Start(command, Environment(changes), root_.path() / "launcher.stderr", folder);
    if (!launcher_.started()) return testing::AssertionFailure() << "cannot start the launcher";

    std::string last = "no window of the launcher's";
    const bool ready = Eventually(
        [&] {
            // window_ and client_ are taken afresh at each look, since the window may still move
            // before it is painted; once Start returns they stay as they are.
            const std::vector<WindowId> windows = screen_.WindowsOf(launcher_.pid());
            if (windows.empty()) return false;
            window_ = windows.front();
            const auto geometry = screen_.Geometry(window_);
            if (!geometry) return false;
            client_ = *geometry;
            // Painted: the picture is there and the first button shows the
            // focus, as active as the window starts. The picture's corner is
            // smooth enough to look the same scaled.
            const Rgb picture = screen_.Pixel(ScreenX(Scaled(20)), ScreenY(Scaled(20)));
            const Rgb face = FaceOf(Scaled(kB1));
            std::ostringstream state;
            state << "window at " << client_ << ", picture pixel " << picture << ", B1 face " << face;
            last = state.str();
            // The picture may be off by 8 in each channel, as it may have been scaled; the flat
            // face must match exactly.
            return Near(picture, SplashAt(20, 20), 8) && face == (StartsActive() ? kActiveCaption : kInactiveCaption);
        },
        StartTime());
    if (!ready) return testing::AssertionFailure() << "the window was not up and painted: " << last;
    return testing::AssertionSuccess();
}

testing::AssertionResult LauncherTest::TakesKeys(WindowId window) const {
    const bool managed = WithWindowManager();
    if (Eventually([&] { return screen_.HasFocus(window) && (!managed || screen_.ActiveWindow() == window); }))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "keys do not go to window " << window << " (the window manager holds "
                                       << screen_.ActiveWindow() << " active)";
}

void LauncherTest::MoveTo(int x, int y) {
    EXPECT_EQ(RunToEnd({"xdotool", "mousemove", std::to_string(ScreenX(x)), std::to_string(ScreenY(y))}), 0);
}

void LauncherTest::Click(int x, int y) { ClickAtScreen(ScreenX(x), ScreenY(y)); }

void LauncherTest::ClickAtScreen(int x, int y) {
    EXPECT_EQ(RunToEnd({"xdotool", "mousemove", std::to_string(x), std::to_string(y)}), 0);
    EXPECT_EQ(RunToEnd({"xdotool", "click", "1"}), 0);
}

void LauncherTest::Click(const Control& control) {
    // The middle, rounded down: B1 at 150, 386 and 110 by 25 is clicked at 205, 398.
    Click(control.left + control.width / 2, control.top + control.height / 2);
}

// Screen pixels, not window pixels, so this works before Start has found a window.
void LauncherTest::ParkPointer() { EXPECT_EQ(RunToEnd({"xdotool", "mousemove", "2", "2"}), 0); }

std::optional<int> LauncherTest::WaitForExit(Clock::duration timeout) { return launcher_.Wait(timeout); }

// On a timeout this gives the records found so far, so the caller must check how many came.
std::vector<Record> LauncherTest::WaitForRecords(std::size_t count, Clock::duration timeout) const {
    std::vector<Record> found;
    Eventually(
        [&] {
            found = ReadRecords(records_);
            return found.size() >= count;
        },
        timeout);
    return found;
}

// Takes a viewable window of the launcher's process other than window_ for the box, and gives
// nullopt when none shows in time.
std::optional<WindowId> LauncherTest::WaitForMessageBox() const {
    std::optional<WindowId> box;
    Eventually([&] {
        for (WindowId w : screen_.WindowsOf(launcher_.pid()))
            if (w != window_) box = w;
        return box.has_value();
    });
    return box;
}

// A launcher that has exited has no windows and so gives false, not true: the main window must be
// the one left.
bool LauncherTest::MessageBoxGone() const {
    return Eventually([&] {
        const std::vector<WindowId> windows = screen_.WindowsOf(launcher_.pid());
        return windows.size() == 1 && windows.front() == window_;
    });
}

}  // namespace e2e
