// The Windows launcher under Wine, started from a medium in a temporary
// folder (the launcher, Velmora\Setup.exe as a stand-in, ReadMe.txt), and
// the means to drive it with keys and see what it did.
#pragma once

#include <gtest/gtest.h>

#include "LauncherFixture.h"
#include "WineSupport.h"

namespace wine {

// How the stand-in installer was started, as it wrote it down: Windows paths
// in the ANSI code page.
struct SetupRecord {
    std::string folder, program;
    std::vector<std::string> arguments;
};

class WineLauncherTest : public testing::Test {
protected:
    void SetUp() override;
    // Makes the medium and gives its root: by default the launcher, the
    // stand-in installer and ReadMe.txt in a temporary folder.
    virtual fs::path PrepareMedium();

    fs::path Installer() const { return medium_ / "Velmora" / "Setup.exe"; }
    fs::path ReadMe() const { return medium_ / "ReadMe.txt"; }

    // Starts the launcher (or `program`, as Wine names it, in `folder`) and
    // waits until its window is up, painted and has the keyboard focus.
    testing::AssertionResult Start(const std::string& program = {}, const fs::path& folder = {});
    WindowId window() const { return window_; }
    const Box& client() const { return client_; }

    void Keys(const std::vector<std::string>& keys) { TypeKeys(keys); }
    testing::AssertionResult ShowsFocusOn(Focus focus) const {
        return FocusShown(screen_, client_, focus, true, 10s);
    }

    std::optional<int> WaitForExit(Clock::duration timeout = 20s) { return launcher_.Wait(timeout); }
    // Ends the launcher if it still runs.
    void StopLauncher() { launcher_ = WineProgram(); }
    bool StillRunning() { return !launcher_.Wait(Clock::duration::zero()); }
    std::optional<SetupRecord> WaitForSetup(Clock::duration timeout = 20s) const;
    bool SetupStarted() const { return fs::exists(record_); }
    // Waits for a second window of the launcher's: its message box.
    std::optional<WindowId> WaitForMessageBox() const;
    bool MessageBoxGone() const;
    // Waits until the X keyboard focus is in `window`. Wine moves it a moment
    // after a window comes or goes; keys typed before then may be lost.
    bool HasKeyboardFocus(WindowId window) const;

    Screen screen_;
    TempFolder root_;
    fs::path medium_;
    fs::path record_;

private:
    WineProgram launcher_;
    WindowId window_ = 0;
    Box client_;
};

}  // namespace wine
