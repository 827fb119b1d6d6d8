// The Windows launcher under Wine, started from a medium in a temporary
// folder (the launcher, Velmora\Setup.exe as a stand-in, ReadMe.txt), and
// the means to drive it with keys and see what it did.
#pragma once

#include <gtest/gtest.h>

#include "LauncherFixture.h"
#include "WineSupport.h"

namespace wine {

// How a stand-in (the installer, the text viewer) was started, as it wrote
// it down: Windows paths in UTF-8.
struct SetupRecord {
    std::string folder, program;
    std::vector<std::string> arguments;
};

// A visible top-level window as Windows describes it.
struct DesktopWindow {
    std::string className, caption;
    std::string state;  // "minimized", "maximized" or "normal"
    WindowId x11 = 0;
    std::vector<std::string> texts;  // of its children
};

// The launcher's window class.
constexpr const char* kLauncherClass = "AutorunWindow";

// Spaces, quotes, shell and cmd.exe punctuation, a "%" the shell would
// expand, and characters beyond ASCII; none that Windows forbids in names.
extern const char* const kMediumName;

class WineLauncherTest : public testing::Test {
protected:
    // The medium is the folder `mediumName` in a temporary folder; with
    // `driveRoot` it is also the root of a drive of its own, where the
    // launcher is started from.
    explicit WineLauncherTest(std::string mediumName = kMediumName, bool driveRoot = false)
        : mediumName_(std::move(mediumName)), driveRoot_(driveRoot) {}
    void SetUp() override;
    void TearDown() override;
    // Makes the medium and gives its root: by default the launcher, the
    // stand-in installer and ReadMe.txt in the folder `mediumName` of a
    // temporary folder.
    virtual fs::path PrepareMedium();

    fs::path Installer() const { return medium_ / "Velmora" / "Setup.exe"; }
    fs::path ReadMe() const { return medium_ / "ReadMe.txt"; }
    // The path the launcher sees for `path` on the medium.
    std::string LauncherPath(const fs::path& path) const;

    // Starts the launcher (or `program`, as Wine names it, in `folder`) and
    // waits until its window is up, centred, painted and has the keyboard
    // focus.
    testing::AssertionResult Start(const std::string& program = {}, const fs::path& folder = {});
    // Starts the launcher as Start does, in a Wine virtual desktop as large
    // as the screen (explorer /desktop): one X window holds the desktop and
    // Wine works out itself which window the pointer is over, as Windows does.
    testing::AssertionResult StartInVirtualDesktop();
    // Starts `exe` (the launcher, or a program that starts it) with
    // `arguments`, in `folder` when one is named, and with the stand-ins'
    // settings and `changes` in its environment.
    testing::AssertionResult Launch(const std::string& exe, const std::vector<std::string>& arguments = {},
                                    const EnvironmentChanges& changes = {}, const fs::path& folder = {});
    // Waits until the launcher shows a window at `where`, painted, B1 in the
    // focus colours, and with the keyboard focus.
    testing::AssertionResult WaitUntilShown(const Box& where);
    // The window centred on the screen at the size its layout takes there.
    Box Centred() const;
    // The density the launcher's layout is scaled for: the design's here.
    virtual int LayoutPixelsPerInch() const { return 96; }
    fs::path LauncherProgram() const { return medium_ / "Autorun.exe"; }
    WindowId window() const { return window_; }
    const Box& client() const { return client_; }

    void Keys(const std::vector<std::string>& keys) { TypeKeys(keys); }
    // Moves the pointer to window pixel (x, y), or to the middle of
    // `control`, and there does xdotool's `actions` ("click", "1", say).
    testing::AssertionResult PointerAt(int x, int y, const std::vector<std::string>& actions = {}) const;
    testing::AssertionResult PointerAt(const Control& control, const std::vector<std::string>& actions = {}) const {
        return PointerAt(control.left + control.width / 2, control.top + control.height / 2, actions);
    }
    testing::AssertionResult ShowsFocusOn(Focus focus) const {
        return FocusShown(screen_, client_, focus, true, 10s);
    }

    std::optional<int> WaitForExit(Clock::duration timeout = 20s) { return launcher_.Wait(timeout); }
    // Ends the launcher if it still runs.
    void StopLauncher() { launcher_ = WineProgram(); }
    bool StillRunning() { return !launcher_.Wait(Clock::duration::zero()); }
    std::optional<SetupRecord> WaitForSetup(Clock::duration timeout = 20s) const;
    bool SetupStarted() const { return fs::exists(record_); }
    // Forgets what the stand-ins recorded, to wait for the next start.
    void ForgetStarts() const { fs::remove(record_); }
    // Waits for a second window of the launcher's: its message box.
    std::optional<WindowId> WaitForMessageBox() const;
    // The launcher process's windows but its own: its message box. Those of
    // other processes (a virtual desktop's, a started program's) are not.
    std::vector<WindowId> OtherWindows() const;
    // The viewable windows of the programs started, or those on the
    // virtual desktop.
    std::vector<WindowId> ProgramWindows() const;
    // The caption and the texts of the message box on the desktop, read
    // through Windows; empty if none is up.
    std::vector<std::string> MessageBoxTexts() const;
    // The desktop tool and the stand-in parent are there.
    static testing::AssertionResult NeedsDesktopTool();
    // The visible top-level windows of the Wine desktop; empty without the
    // desktop tool.
    std::vector<DesktopWindow> Desktop() const;
    std::vector<DesktopWindow> LauncherWindows() const;
    // Runs the desktop tool's "restore" or "close" on the launcher's windows.
    bool OnLauncherWindows(const char* action) const;
    bool MessageBoxGone() const;
    // Waits until the X keyboard focus is in `window`. Wine moves it a moment
    // after a window comes or goes; keys typed before then may be lost.
    bool HasKeyboardFocus(WindowId window, Clock::duration timeout = 20s) const;

    Screen screen_;
    TempFolder root_;
    fs::path medium_;
    fs::path record_;

private:
    std::string mediumName_;
    bool driveRoot_;
    fs::path driveLink_;  // the prefix's link that makes the medium a drive
    std::string drive_;   // "M:", or empty
    WineProgram launcher_;
    bool virtualDesktop_ = false;
    WindowId window_ = 0;
    Box client_;
};

// Makes a copy of the stand-in the program registered for text files in
// the test prefix, for as long as it lives, and leaves none registered
// after it.
class TextViewer {
public:
    explicit TextViewer(const fs::path& program);
    ~TextViewer();
    TextViewer(const TextViewer&) = delete;
    TextViewer& operator=(const TextViewer&) = delete;

    bool registered() const { return registered_; }
    const fs::path& program() const { return program_; }

    // Takes away whatever the prefix opens text files with; true once none
    // is registered.
    static bool Unregister();

private:
    fs::path program_;
    bool registered_ = false;
};

}  // namespace wine
