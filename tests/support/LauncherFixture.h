// A medium in a temporary folder (the launcher, Velmora/Setup.exe as a
// stand-in, ReadMe.txt and a registered stand-in viewer), the launcher
// started from it on the test display, and the means to drive it and see
// what it did.
#pragma once

#include <gtest/gtest.h>

#include "Screen.h"
#include "Support.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace e2e {

// Window pixels of the launcher's controls at rest.
struct Control {
    const char* name;
    int left, top, width, height;
};
constexpr Control kB1{"B1", 150, 386, 110, 25};
constexpr Control kB2{"B2", 264, 386, 110, 25};
constexpr Control kB3{"B3", 378, 386, 110, 25};
constexpr Control kClose{"Button1", 472, 4, 18, 18};
constexpr int kWindowWidth = 492, kWindowHeight = 473;

constexpr Rgb kActiveCaption{10, 36, 106};
constexpr Rgb kInactiveCaption{128, 128, 128};
constexpr Rgb kButtonFace{212, 208, 200};
constexpr Rgb kCaptionText{255, 255, 255};
constexpr Rgb kInactiveCaptionText{212, 208, 200};
constexpr Rgb kHighlight{255, 255, 255};
constexpr Rgb kDarkShadow{64, 64, 64};
constexpr Rgb kBlack{0, 0, 0};

enum class Focus { B1, B2, B3, Close };

// A name the launcher's file is given, and the title it must take from it.
struct ProgramName {
    const char* test;
    const char* file;
    const char* title;
};
inline void PrintTo(const ProgramName& p, std::ostream* out) { *out << p.test; }

// Typed with xdotool into whatever has the focus.
void TypeKeys(const std::vector<std::string>& keys);
// The colour of a button's face, away from its caption, in the launcher's
// window whose inside is at `client`.
Rgb ButtonFace(const Screen& screen, const Box& client, const Control& button);
// Waits until the focus highlight is on `focus`, in the window's active or
// inactive colours.
testing::AssertionResult FocusShown(const Screen& screen, const Box& client, Focus focus, bool active,
                                    Clock::duration timeout);

// True when the suite runs with a window manager (run-on-xvfb.sh --wm).
bool WithWindowManager();

// Text that is one line ended by its newline, as the launcher's last words
// on stderr must be.
testing::AssertionResult OneLine(const std::string& text);

// The decoded resources/Splash.jpg, decoded once.
const Picture& Splash();
Rgb SplashAt(int x, int y);

class LauncherTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The density the launcher's layout is scaled for, in pixels per inch.
    virtual int PixelsPerInch() const { return 96; }
    // How long the launcher may take to show its first frame.
    virtual Clock::duration StartTime() const { return 10s; }
    // Whether the launcher's window is active once it is up: not where the
    // window manager gives new windows no focus.
    virtual bool StartsActive() const { return true; }
    // The screen's density the launcher starts on (Xft.dpi): the layout's,
    // unless the window must be smaller to fit its screen.
    virtual int ScreenPixelsPerInch() const { return PixelsPerInch(); }
    // A length, or a control's bounds, of the 96-dpi layout at that density.
    int Scaled(int length) const;
    Control Scaled(const Control& control) const;

    // The medium's folder name under the temporary folder ("/" nests).
    virtual std::string MediumName() const { return "Velmora kit"; }
    // Makes the medium and gives its root: by default the launcher, the
    // stand-in installer and ReadMe.txt in a folder of MediumName().
    virtual fs::path PrepareMedium();

    const fs::path& medium() const { return medium_; }
    fs::path Installer() const { return medium_ / "Velmora" / "Setup.exe"; }
    fs::path ReadMe() const { return medium_ / "ReadMe.txt"; }
    const fs::path& records() const { return records_; }
    // Leaves no application registered for text files.
    void UnregisterViewer();

    // Starts the launcher (or `command`, which starts it, in `folder`) and
    // waits until its window is up and painted.
    testing::AssertionResult Start(const EnvironmentChanges& extra = {}, std::vector<std::string> command = {},
                                   const fs::path& folder = {});
    pid_t pid() const { return launcher_.pid(); }
    WindowId window() const { return window_; }
    // The screen position of window pixel (x, y).
    int ScreenX(int x) const { return client_.x + x; }
    int ScreenY(int y) const { return client_.y + y; }

    void Keys(const std::vector<std::string>& keys) { TypeKeys(keys); }
    // Waits until keys typed go to `window`: it has the input focus and a
    // window manager, where one runs, holds it active, which the manager
    // learns only after the focus has moved. The manager's own bindings
    // (Alt+F4) act on the window it holds active.
    testing::AssertionResult TakesKeys(WindowId window) const;
    void MoveTo(int x, int y);  // window pixels
    void Click(int x, int y);   // window pixels
    void Click(const Control& control);
    void ClickAtScreen(int x, int y);
    // Puts the pointer where no control is, outside the window.
    void ParkPointer();

    Rgb FaceOf(const Control& button) const { return ButtonFace(screen_, client_, button); }
    testing::AssertionResult ShowsFocusOn(Focus focus, bool active = true) const {
        return FocusShown(screen_, client_, focus, active, 5s);
    }

    std::optional<int> WaitForExit(Clock::duration timeout = 5s);
    // Waits for at least `count` records and gives all there are.
    std::vector<Record> WaitForRecords(std::size_t count, Clock::duration timeout = 5s) const;
    // Waits for a second window of the launcher's: its message box.
    std::optional<WindowId> WaitForMessageBox() const;
    bool MessageBoxGone() const;

    Screen screen_;
    TempFolder root_;
    std::optional<Grab> before_;  // the whole screen just before the start

private:
    fs::path medium_, records_, xdg_;
    Process launcher_;
    WindowId window_ = 0;
    Box client_;
};

}  // namespace e2e
