/*
 * Builds a medium in a temporary folder, starts the launcher from it under Wine, and reads back
 * what it did through X, a record file and a desktop tool. SetUp lays out the files and, if asked,
 * a drive link. Start and StartInVirtualDesktop go through Launch to WaitUntilShown, which fills
 * window_ and client_; pointer moves and the search for message boxes rest on those two, so they
 * need that wait first. TearDown closes what still runs before it takes the drive link away.
 * TextViewer works apart from this, on the prefix's registry.
 */
#include "WineLauncher.h"

#include "DensityChecks.h"

#include <sstream>

namespace wine {

const char* const kMediumName = u8"Velmora 5 — kit 'é' $HOME; `x` & 100% !";

namespace {
// Wine names a virtual desktop's X window after the desktop.
const char* const kVirtualDesktop = "AutorunE2E";
const char* const kVirtualDesktopWindow = "AutorunE2E - Wine desktop";
}  // namespace

void WineLauncherTest::SetUp() {
    ASSERT_TRUE(screen_.connected()) << "no X display";
    for (const char* setting : {"AUTORUN_WINE_RUN", "AUTORUN_WINE_PREFIX", "AUTORUN_EXE", "AUTORUN_STANDIN_EXE"})
        ASSERT_FALSE(Setting(setting).empty()) << setting << " is not set: run through run-wine-e2e.sh";
    ASSERT_FALSE(root_.path().empty());
    ASSERT_GT(Splash().width, 0) << "cannot decode " << SPLASH_PICTURE;

    record_ = root_.path() / "setup.record";
    medium_ = PrepareMedium();
    if (driveRoot_) {
        // The first free letter from M on: a drive letter is a link in the
        // prefix's dosdevices folder.
        const fs::path devices = fs::path(Setting("AUTORUN_WINE_PREFIX")) / "dosdevices";
        // Making the link is itself the test for a free letter: it fails if the name exists, and
        // the loop goes on to the next. With "m:" taken and "n:" free, the link is "n:" and drive_
        // becomes "N:", which ends the loop.
        for (char letter = 'm'; letter <= 'y' && drive_.empty(); ++letter) {
            const fs::path link = devices / (std::string(1, letter) + ":");
            std::error_code error;
            fs::create_directory_symlink(medium_, link, error);
            if (error) continue;
            // Set only for a link made here, so TearDown can't remove a drive the prefix already
            // had.
            driveLink_ = link;
            drive_ = std::string(1, char(letter - 'a' + 'A')) + ":";
        }
        ASSERT_FALSE(drive_.empty()) << "no free drive letter in " << devices;
    }
}

fs::path WineLauncherTest::PrepareMedium() {
    // The name is UTF-8 and may hold a "/", which gives nested folders; create_directories makes
    // them all.
    const fs::path medium = root_.path() / fs::u8path(mediumName_);
    fs::create_directories(medium / "Velmora");
    CopyProgram(Setting("AUTORUN_EXE"), medium / "Autorun.exe");
    CopyProgram(Setting("AUTORUN_STANDIN_EXE"), medium / "Velmora" / "Setup.exe");
    WriteFile(medium / "ReadMe.txt", "Velmora 5\r\n");
    return medium;
}

testing::AssertionResult WineLauncherTest::NeedsDesktopTool() {
    for (const char* setting : {"AUTORUN_DESKTOP_TOOL_EXE", "AUTORUN_SHOW_PARENT_EXE"})
        if (Setting(setting).empty()) return testing::AssertionFailure() << setting << " is not set: run through ctest";
    return testing::AssertionSuccess();
}

// The virtual desktop goes first, while its programs can still be told to close; then our own
// process, then launchers that some other program started. The drive link goes last, and
// fs::remove takes the link itself, not the medium behind it.
void WineLauncherTest::TearDown() {
    if (virtualDesktop_) {
        // Only a program on the desktop sees its windows; the desktop ends with the last of them.
        RunWine({"explorer", std::string("/desktop=") + kVirtualDesktop, Setting("AUTORUN_DESKTOP_TOOL_EXE"), "close",
                 kLauncherClass});
        EXPECT_TRUE(Eventually([&] { return screen_.WindowsTitled(kVirtualDesktopWindow).empty(); }, 20s))
            << "the virtual desktop stays";
    }
    StopLauncher();
    // A launcher another program started outlives the end of that program.
    if (!Setting("AUTORUN_DESKTOP_TOOL_EXE").empty() && !LauncherWindows().empty()) OnLauncherWindows("close");
    if (!driveLink_.empty()) fs::remove(driveLink_);
}

// With drive_ "M:", the installer becomes "M:\Velmora\Setup.exe". The medium's own folder is "."
// relative to itself and becomes "M:\", with the backslash a drive's root needs.
std::string WineLauncherTest::LauncherPath(const fs::path& path) const {
    if (drive_.empty()) return WindowsPath(path);
    std::string inside = path.lexically_relative(medium_).string();
    for (char& c : inside)
        if (c == '/') c = '\\';
    return drive_ + "\\" + (inside == "." ? "" : inside);
}

testing::AssertionResult WineLauncherTest::Start(const std::string& program, const fs::path& folder) {
    // A named program wins; otherwise the launcher is started by its path in the temporary folder,
    // or through the drive when there is one.
    const std::string launcher = !program.empty() ? program
                                 : drive_.empty() ? LauncherProgram().string()
                                                  : drive_ + "\\Autorun.exe";
    if (auto started = Launch(launcher, {}, {}, folder); !started) return started;
    return WaitUntilShown(Centred());
}

testing::AssertionResult WineLauncherTest::StartInVirtualDesktop() {
    if (auto tool = NeedsDesktopTool(); !tool) return tool;
    const std::string desktop = std::string("/desktop=") + kVirtualDesktop + "," + std::to_string(screen_.width()) +
                                "x" + std::to_string(screen_.height());
    if (auto started = Launch("explorer", {desktop, WindowsPath(LauncherProgram())}); !started) return started;
    // Set before the wait, because ProgramWindows looks inside the desktop only with this flag,
    // and TearDown must close the desktop even if the wait fails.
    virtualDesktop_ = true;
    return WaitUntilShown(Centred());
}

std::vector<WindowId> WineLauncherTest::ProgramWindows() const {
    // The programs of a virtual desktop are started by its own process, not by ours.
    if (!virtualDesktop_) return launcher_.Windows(screen_);
    std::vector<WindowId> inside;
    for (WindowId desktop : screen_.WindowsTitled(kVirtualDesktopWindow)) {
        const std::vector<WindowId> windows = screen_.ViewableChildren(desktop);
        inside.insert(inside.end(), windows.begin(), windows.end());
    }
    return inside;
}

testing::AssertionResult WineLauncherTest::Launch(const std::string& exe, const std::vector<std::string>& arguments,
                                                  const EnvironmentChanges& changes, const fs::path& folder) {
    // Nowhere near a button: hovering one would grow it.
    if (RunToEnd({"xdotool", "mousemove", "2", "2"}) != 0) return testing::AssertionFailure() << "xdotool failed";
    EnvironmentChanges environment = changes;
    // Set after the caller's changes are copied, so they can't redirect the record that
    // WaitForSetup reads.
    environment["AUTORUN_STANDIN_RECORD"] = WindowsPath(record_);
    launcher_ = WineProgram::Start(exe, environment, root_.path() / "wine.stderr", folder, arguments);
    if (!launcher_.started()) return testing::AssertionFailure() << "cannot start wine-run";
    return testing::AssertionSuccess();
}

// Coordinates count from the window's top-left: with client_ at (100, 50), (10, 20) moves the
// pointer to (110, 70). The actions join the same xdotool command, so they follow the move.
testing::AssertionResult WineLauncherTest::PointerAt(int x, int y, const std::vector<std::string>& actions) const {
    std::vector<std::string> command{"xdotool", "mousemove", std::to_string(client_.x + x),
                                     std::to_string(client_.y + y)};
    command.insert(command.end(), actions.begin(), actions.end());
    if (RunToEnd(command) != 0) return testing::AssertionFailure() << "xdotool failed";
    return testing::AssertionSuccess();
}

// Integer division puts an odd spare pixel on the right or bottom: 401 spare pixels leave 200 on
// the left. WaitUntilShown compares this box exactly.
Box WineLauncherTest::Centred() const {
    const int width = ScaledLength(kWindowWidth, LayoutPixelsPerInch());
    const int height = ScaledLength(kWindowHeight, LayoutPixelsPerInch());
    return Box{(screen_.width() - width) / 2, (screen_.height() - height) / 2, width, height};
}

testing::AssertionResult WineLauncherTest::WaitUntilShown(const Box& where) {
    std::string last = "no window of the launcher's";
    const bool ready = Eventually(
        [&] {
            std::vector<WindowId> candidates = ProgramWindows();
            // Started by another program, it is no process of ours.
            if (candidates.empty())
                for (const DesktopWindow& d : LauncherWindows()) candidates.push_back(d.x11);
            for (WindowId w : candidates) {
                const auto geometry = screen_.Geometry(w);
                // Passes over windows narrower than the launcher's full width, such as the bar of
                // a minimized one.
                if (!geometry || geometry->width < ScaledLength(e2e::kWindowWidth, LayoutPixelsPerInch())) continue;
                // Stored before the checks below, so after a failed wait both members hold the
                // last candidate looked at, not a window that passed.
                window_ = w;
                client_ = *geometry;
                const int corner = ScaledLength(20, LayoutPixelsPerInch());
                const Rgb picture = screen_.Pixel(client_.x + corner, client_.y + corner);
                const Rgb face = ButtonFace(screen_, client_, ScaledControl(kB1, LayoutPixelsPerInch()));
                std::ostringstream state;
                const bool focused = screen_.HasFocus(w);
                state << "window at " << client_ << ", picture pixel " << picture << ", B1 face " << face
                      << (focused ? "" : ", no keyboard focus");
                last = state.str();
                // Position, size and button colour must match exactly; the picture may differ by
                // 8. The sample point is scaled with the layout, while SplashAt is asked for the
                // unscaled (20, 20).
                if (client_ == where && Near(picture, SplashAt(20, 20), 8) && face == kActiveCaption && focused)
                    return true;
            }
            return false;
        },
        60s);
    if (!ready) return testing::AssertionFailure() << "the window was not up at " << where << " and painted: " << last;
    return testing::AssertionSuccess();
}

// A record left from an earlier start satisfies the wait at once, so call ForgetStarts between two
// starts. The fields are folder, program, then any arguments; fewer than two give nullopt, as a
// timeout does.
std::optional<SetupRecord> WineLauncherTest::WaitForSetup(Clock::duration timeout) const {
    if (!Eventually([&] { return SetupStarted(); }, timeout)) return std::nullopt;
    const std::vector<std::string> fields = ReadFields(record_);
    if (fields.size() < 2) return std::nullopt;
    return SetupRecord{fields[0], fields[1], {fields.begin() + 2, fields.end()}};
}

// Keeps windows whose process id equals that of window_, so WaitUntilShown must have found the
// launcher first.
std::vector<WindowId> WineLauncherTest::OtherWindows() const {
    const std::vector<long> process = screen_.Cardinals(window_, "_NET_WM_PID");
    std::vector<WindowId> others;
    for (WindowId w : ProgramWindows())
        if (w != window_ && screen_.Cardinals(w, "_NET_WM_PID") == process) others.push_back(w);
    return others;
}

std::optional<WindowId> WineLauncherTest::WaitForMessageBox() const {
    std::optional<WindowId> box;
    Eventually(
        [&] {
            for (WindowId w : OtherWindows()) box = w;
            return box.has_value();
        },
        20s);
    return box;
}

std::vector<DesktopWindow> WineLauncherTest::Desktop() const {
    // Suites that need the tool check it is there (NeedsDesktopTool).
    if (Setting("AUTORUN_DESKTOP_TOOL_EXE").empty()) return {};
    const fs::path out = root_.path() / "desktop.list";
    // Without this, a list from an earlier call could be taken for the current one.
    fs::remove(out);
    if (RunWine({Setting("AUTORUN_DESKTOP_TOOL_EXE"), "list", WindowsPath(out)}) != 0) return {};
    std::vector<DesktopWindow> windows;
    const std::vector<std::string> fields = ReadFields(out);
    // Each window is four fields, then its children's texts up to an empty field. For a window
    // with the one text "OK", at goes from 0 to 4, to 5 past the text, and to 6 past the empty
    // field.
    for (std::size_t at = 0; at + 4 <= fields.size();) {
        DesktopWindow w{fields[at], fields[at + 1], fields[at + 2], WindowId(std::stoul(fields[at + 3])), {}};
        for (at += 4; at < fields.size() && !fields[at].empty(); ++at) w.texts.push_back(fields[at]);
        ++at;  // the empty field
        windows.push_back(std::move(w));
    }
    return windows;
}

std::vector<DesktopWindow> WineLauncherTest::LauncherWindows() const {
    std::vector<DesktopWindow> found;
    for (DesktopWindow& w : Desktop())
        if (w.className == kLauncherClass) found.push_back(std::move(w));
    return found;
}

bool WineLauncherTest::OnLauncherWindows(const char* action) const {
    return RunWine({Setting("AUTORUN_DESKTOP_TOOL_EXE"), action, kLauncherClass}) == 0;
}

std::vector<std::string> WineLauncherTest::MessageBoxTexts() const {
    for (DesktopWindow& w : Desktop()) {
        // "#32770" is the class Windows gives dialogs, message boxes included. The first one found
        // is used, with its caption put ahead of the children's texts.
        if (w.className != "#32770") continue;
        w.texts.insert(w.texts.begin(), w.caption);
        return w.texts;
    }
    return {};
}

bool WineLauncherTest::MessageBoxGone() const {
    return Eventually([&] { return OtherWindows().empty(); }, 20s);
}

bool WineLauncherTest::HasKeyboardFocus(WindowId window, Clock::duration timeout) const {
    return Eventually([&] { return screen_.HasFocus(window); }, timeout);
}

namespace {
const char* const kTextType = "HKCR\\.txt";
const char* const kViewerClass = "HKCR\\AutorunTest.TextViewer";
}  // namespace

TextViewer::TextViewer(const fs::path& program) : program_(program) {
    // Wine finds types among the machine's classes, which HKCR writes to.
    const std::string command = "\"" + WindowsPath(program) + "\" \"%1\"";
    // The class with its open command is written before .txt is pointed at it; if the first step
    // fails, the second is not tried.
    registered_ = RunWine({"reg", "add", std::string(kViewerClass) + "\\shell\\open\\command", "/ve", "/d", command,
                           "/f"}) == 0 &&
                  RunWine({"reg", "add", kTextType, "/ve", "/d", "AutorunTest.TextViewer", "/f"}) == 0;
}

TextViewer::~TextViewer() {
    Unregister();
    RunWine({"reg", "delete", kViewerClass, "/f"});
}

// The query decides, not the delete, which also fails when there was nothing to remove. Calling
// this again, as the destructor may, is therefore harmless.
bool TextViewer::Unregister() {
    RunWine({"reg", "delete", kTextType, "/f"});
    return RunWine({"reg", "query", kTextType}) != 0;
}

}  // namespace wine
