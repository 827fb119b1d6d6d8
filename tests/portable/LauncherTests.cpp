// The launcher window: its layout, keyboard rules and actions.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "LauncherFixture.h"
#include "SpaceKeys.h"

namespace {

// Holds position and size as a designer gives them; the test adds them up to edges. B1 at 150, 386
// with 110 by 25 becomes the rectangle 150, 386, 260, 411.
struct ControlLayout {
    const char* name;
    int left, top, width, height;
    const char* caption;
    const char* fontName;
    int fontHeight;
    bool bold;
    int tabOrder;
    bool tabStop;
};

TEST_F(LauncherTest, WindowAndControlsAreLaidOutAsDesigned) {
    EXPECT_EQ(window->params.clientWidth, 492);
    EXPECT_EQ(window->params.clientHeight, 473);
    EXPECT_TRUE(window->params.frameless);
    EXPECT_TRUE(window->params.centred);
    EXPECT_EQ(window->params.title, "Autorun");

    // B1 has the focus, so its caption is the only bold one of the three.
    const ControlLayout expected[] = {
        {"B1", 150, 386, 110, 25, "&Instalare Velmora", "MS Sans Serif", -11, true, 0, true},
        {"B2", 264, 386, 110, 25, "I&nformatii", "MS Sans Serif", -11, false, 1, true},
        {"B3", 378, 386, 110, 25, "&Exit", "MS Sans Serif", -11, false, 2, true},
        {"Button1", 472, 4, 18, 18, "X", "Arial", -12, true, 3, false},
    };
    for (const ControlLayout& c : expected) {
        SCOPED_TRACE(c.name);
        // The cast gives null both for a name that isn't found and for a component of another
        // type, so the assertion below covers both before the pointer is used.
        auto* control = dynamic_cast<vcl::TButton*>(form->FindComponent(c.name));
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->BoundsRect(), (plat::Rect{c.left, c.top, c.left + c.width, c.top + c.height}));
        EXPECT_EQ(control->Caption(), c.caption);
        EXPECT_EQ(control->Font().Name(), c.fontName);
        EXPECT_EQ(control->Font().Height(), c.fontHeight);
        EXPECT_EQ(control->Font().Bold(), c.bold);
        EXPECT_EQ(control->TabOrder(), c.tabOrder);
        EXPECT_EQ(control->TabStop(), c.tabStop);
    }
    EXPECT_TRUE(form->Button1->Cancel());
    EXPECT_EQ(form->B1->Hint(), "Instalare program Velmora vs.5");
    EXPECT_EQ(form->Image1->BoundsRect(), (plat::Rect{0, 0, 492, 473}));
}

TEST_F(LauncherTest, PictureIsDrawnUnscaledBeneathTheButtons) {
    // Drops what start-up drew, so that index 0 below is the first drawing of this repaint.
    window->dc.calls.clear();
    form->Invalidate();
    window->PaintPending();
    std::vector<std::string> drawing = window->dc.Drawing();
    // At least one drawing must follow the picture, since the buttons are painted over it.
    ASSERT_GE(drawing.size(), 2u);
    // It covers the client area, so the form's colour is not painted first.
    EXPECT_EQ(drawing[0], "DrawBitmap 495x500 at 0,0");
}

// Maximized, the picture fills the client area as before: its whole
// 495x500 pixels at the top-left, unscaled, with the form's colour beyond;
// the buttons keep their places on it.
TEST_F(LauncherTest, MaximizedShowsTheWholePictureTopLeftOnTheFormsColour) {
    std::vector<plat::Rect> controls;
    // The picture is left out because it is meant to change size with the client area; the other
    // controls must not move.
    for (vcl::TControl* c : form->Controls())
        if (c != form->Image1) controls.push_back(c->BoundsRect());
    window->dc.calls.clear();
    events().Resized(1280, 1024);
    EXPECT_EQ(form->Image1->BoundsRect(), (plat::Rect{0, 0, 1280, 1024}));
    std::vector<plat::Rect> after;
    for (vcl::TControl* c : form->Controls())
        if (c != form->Image1) after.push_back(c->BoundsRect());
    EXPECT_EQ(after, controls);

    window->PaintPending();
    const std::vector<std::string>& calls = window->dc.calls;
    const auto bitmap = std::find(calls.begin(), calls.end(), "DrawBitmap 495x500 at 0,0");
    ASSERT_NE(bitmap, calls.end());
    // The entry just before the bitmap is the clip in force when it is drawn. It spans the whole
    // client area, so all 495x500 pixels show.
    EXPECT_EQ(*std::prev(bitmap), "clip (0,0,1280,1024)") << "the picture is cut";
    const std::vector<std::string> drawing = window->dc.Drawing();
    ASSERT_FALSE(drawing.empty());
    // The picture is smaller than 1280x1024, so here the background has to be filled first, unlike
    // in the normal window.
    EXPECT_EQ(drawing[0], "FillRect (0,0,1280,1024) clBtnFace");

    // Going back to the normal size must shrink the picture's bounds again.
    events().Resized(492, 473);
    EXPECT_EQ(form->Image1->BoundsRect(), (plat::Rect{0, 0, 492, 473}));
}

// At other densities too, maximized shows the whole picture at its scaled
// size, also where it is resampled and the normal window shows less of it.
class MaximizedAtADensity : public LauncherTest, public testing::WithParamInterface<std::pair<int, const char*>> {
protected:
    // The constructor runs before SetUp, which is what passes the density on to the platform.
    MaximizedAtADensity() { pixelsPerInch = GetParam().first; }
};

TEST_P(MaximizedAtADensity, ShowsTheWholeScaledPicture) {
    events().Resized(1280, 1024);
    // Cleared after the resize, so only the full repaint requested next is searched.
    window->dc.calls.clear();
    form->Invalidate();
    window->PaintPending();
    const std::vector<std::string>& calls = window->dc.calls;
    EXPECT_NE(std::find(calls.begin(), calls.end(), std::string("DrawBitmap ") + GetParam().second + " at 0,0"),
              calls.end())
        << "no picture of " << GetParam().second;
}

// Sizes are 495x500 times density over 96, rounded to the nearest pixel. At 100 that is 515.6 by
// 520.8, so 516x521; at 144 the width is exactly 742.5 and goes up to 743.
INSTANTIATE_TEST_SUITE_P(Densities, MaximizedAtADensity,
                         testing::Values(std::make_pair(100, "516x521"), std::make_pair(110, "567x573"),
                                         std::make_pair(144, "743x750")),
                         [](const auto& info) { return std::to_string(info.param.first) + "dpi"; });

TEST_F(LauncherTest, ShowingFocusesB1AndRecordsTheProgramFolder) {
    EXPECT_EQ(Focus(), form->B1);
    // The folder keeps its closing delimiter, so file names can be appended directly:
    // "/media/disc/Autorun" gives "/media/disc/".
    EXPECT_EQ(form->ExeDir(), "/media/disc/");
}

TEST_F(LauncherTest, TabCyclesTheActionButtonsAndSkipsTheCloseButton) {
    // Focus starts on B1, so the first Tab reaches B2. Three steps make the full circle, and the
    // fourth shows that it goes on.
    TB* forward[] = {form->B2, form->B3, form->B1, form->B2};
    for (TB* next : forward) {
        Press(plat::VK_TAB);
        EXPECT_EQ(Focus(), next);
    }
    // Starts from B2, where the forward round ended, and ends there too, which the check after the
    // Ctrl and Alt presses relies on.
    TB* backward[] = {form->B1, form->B3, form->B2};
    for (TB* next : backward) {
        Press(plat::VK_TAB, plat::ShiftKey);
        EXPECT_EQ(Focus(), next);
    }
    // Ctrl+Tab and Alt+Tab belong to others.
    Press(plat::VK_TAB, plat::CtrlKey);
    Press(plat::VK_TAB, plat::AltKey);
    EXPECT_EQ(Focus(), form->B2);
}

TEST_F(LauncherTest, ArrowsReachEveryButtonAndWrap) {
    // Arrows follow the tab order but, unlike Tab, also stop at Button1, whose TabStop is false.
    // The round ends on B1, where it began, so the second key can run through the same list.
    vcl::TWinControl* order[] = {form->B2, form->B3, form->Button1, form->B1};
    for (int key : {plat::VK_RIGHT, plat::VK_DOWN}) {
        for (vcl::TWinControl* next : order) {
            Press(key);
            EXPECT_EQ(Focus(), next);
        }
    }
    // Left from B1 wraps backwards to Button1, and Up moves one further back to B3. With Alt held,
    // the arrow leaves the focus there.
    Press(plat::VK_LEFT);
    EXPECT_EQ(Focus(), form->Button1);
    Press(plat::VK_UP);
    EXPECT_EQ(Focus(), form->B3);
    Press(plat::VK_RIGHT, plat::AltKey);
    EXPECT_EQ(Focus(), form->B3);
}

TEST_F(LauncherTest, EscapeClosesOnlyWithoutModifiers) {
    // The window stays open through all three presses, so the plain Escape that follows acts on
    // the same running program.
    for (unsigned modifiers : {plat::ShiftKey, plat::CtrlKey, plat::AltKey}) {
        Press(plat::VK_ESCAPE, modifiers);
        EXPECT_FALSE(platform->quit) << modifiers;
    }
    Press(plat::VK_ESCAPE);
    EXPECT_TRUE(Closed());
    EXPECT_TRUE(window->hidden);
}

TEST_F(LauncherTest, EnterActivatesTheFocusedButton) {
    AddFile("/media/disc/ReadMe.txt");
    // Moves from B1 to B2, the button that opens the read-me.
    Press(plat::VK_RIGHT);
    Press(plat::VK_RETURN, plat::ShiftKey);
    EXPECT_TRUE(platform->shellRequests.empty());
    Press(plat::VK_RETURN);
    // Stops the test if nothing was started, since the next line indexes the list.
    ASSERT_EQ(platform->shellRequests.size(), 1u);
    EXPECT_EQ(platform->shellRequests[0].file, "/media/disc/ReadMe.txt");
    // Two steps from B2 pass B3 and land on Button1, which Enter can activate although Tab never
    // reaches it.
    Press(plat::VK_RIGHT);
    Press(plat::VK_RIGHT);
    ASSERT_EQ(Focus(), form->Button1);
    Press(plat::VK_RETURN);
    EXPECT_TRUE(Closed());
}

TEST_F(LauncherTest, AcceleratorsWorkAloneOrWithAltInEitherCase) {
    AddFile("/media/disc/ReadMe.txt");
    AddFile("/media/disc/Velmora/Setup.exe");
    Type('n');
    Type('N', plat::AltKey);
    Type('I');
    ASSERT_EQ(platform->shellRequests.size(), 3u);
    EXPECT_EQ(platform->shellRequests[0].file, "/media/disc/ReadMe.txt");
    EXPECT_EQ(platform->shellRequests[1].file, "/media/disc/ReadMe.txt");
    EXPECT_EQ(platform->shellRequests[2].file, "/media/disc/Velmora/Setup.exe");
    // Ctrl+N and letters that name no button do nothing.
    Type('n', plat::CtrlKey);
    // Button1 is captioned "X" without an ampersand, so the letter x isn't its accelerator.
    Type('x');
    EXPECT_EQ(platform->shellRequests.size(), 3u);
    EXPECT_FALSE(platform->quit);
    Type('e');
    EXPECT_TRUE(Closed());
}

// Each parameter pairs a set of modifiers with whether Space pressed with them should push the
// button.
class SpaceTest : public LauncherTest, public testing::WithParamInterface<testsupport::SpaceKey> {};

// Held, Space shows the focused button pushed in, and it clicks on release;
// held again (a repeat) it changes nothing.
TEST_P(SpaceTest, PushesTheFocusedButtonAndClicksOnRelease) {
    const testsupport::SpaceKey& key = GetParam();
    AddFile("/media/disc/Velmora/Setup.exe");
    events().KeyDown(plat::VK_SPACE, key.modifiers);
    // A second key-down without a key-up in between is how a held key repeats.
    events().KeyDown(plat::VK_SPACE, key.modifiers);
    EXPECT_EQ(form->B1->Pressed(), key.presses);
    // Nothing may start while the key is down; the click belongs to the release.
    EXPECT_TRUE(platform->shellRequests.empty());
    events().KeyUp(plat::VK_SPACE, key.modifiers);
    EXPECT_FALSE(form->B1->Pressed());
    // With the installer present a click gives exactly one request, so two would mean that the
    // repeat had counted as a press.
    EXPECT_EQ(platform->shellRequests.size(), key.presses ? 1u : 0u);
    EXPECT_EQ(Focus(), form->B1);
}

INSTANTIATE_TEST_SUITE_P(Keys, SpaceTest, testing::ValuesIn(testsupport::kSpaceKeys),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LauncherTest, InstallStartsTheInstallerInItsOwnFolder) {
    AddFile("/media/disc/Velmora/Setup.exe");
    // The point lies in B1, which spans 150 to 260 across and 386 to 411 down.
    ClickAt(160, 390);
    ASSERT_EQ(platform->shellRequests.size(), 1u);
    const plat::ShellOpenRequest& request = platform->shellRequests[0];
    EXPECT_EQ(request.owner, form->Handle());
    EXPECT_EQ(request.verb, "open");
    EXPECT_EQ(request.file, "/media/disc/Velmora/Setup.exe");
    EXPECT_EQ(request.parameters, "");
    // The working folder is the installer's own, not the program's, and ends in a delimiter like
    // ExeDir.
    EXPECT_EQ(request.directory, "/media/disc/Velmora/");
    EXPECT_EQ(request.showMode, 1);
    EXPECT_TRUE(platform->messages.empty());
    // Each click checks again and starts another installer.
    ClickAt(160, 390);
    EXPECT_EQ(platform->shellRequests.size(), 2u);
}

TEST_F(LauncherTest, FailedInstallerStartIsNotReported) {
    AddFile("/media/disc/Velmora/Setup.exe");
    // A result this low counts as a failure when the read-me is opened, but the installer's
    // failure must bring up no message and leave the program running.
    platform->shellResult = 2;
    ClickAt(160, 390);
    EXPECT_EQ(platform->shellRequests.size(), 1u);
    EXPECT_TRUE(platform->messages.empty());
    EXPECT_FALSE(platform->quit);
}

TEST_F(LauncherTest, InformationOpensTheReadMeInTheProgramFolder) {
    AddFile("/media/disc/ReadMe.txt");
    // The point lies in B2, which starts at 264. The click also moves the focus there from B1, as
    // the last check shows.
    ClickAt(270, 390);
    ASSERT_EQ(platform->shellRequests.size(), 1u);
    EXPECT_EQ(platform->shellRequests[0].directory, "/media/disc/");
    EXPECT_TRUE(platform->messages.empty());
    EXPECT_EQ(Focus(), form->B2);
}

// The x coordinate picks the button to click: 160 is in B1 and 270 in B2, both at height 390.
struct MissingCase {
    const char* what;
    int x;
    const char* presentPath;  // present but not a regular file, or null
    const char* message;
};

TEST_F(LauncherTest, MissingFilesAreReportedWithTheirPath) {
    const MissingCase cases[] = {
        {"no installer", 160, nullptr, "Missing file: /media/disc/Velmora/Setup.exe"},
        {"installer is a folder", 160, "/media/disc/Velmora/Setup.exe", "Missing file: /media/disc/Velmora/Setup.exe"},
        {"no read-me", 270, nullptr, "Missing file: /media/disc/ReadMe.txt"},
        {"read-me is a folder", 270, "/media/disc/ReadMe.txt", "Missing file: /media/disc/ReadMe.txt"},
    };
    for (const MissingCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Files and messages are emptied for each case, so the count of one below belongs to this
        // click alone.
        platform->files.clear();
        platform->messages.clear();
        // Stored as false, the path exists without being a regular file, and must be reported just
        // like one that is absent.
        if (c.presentPath) AddFile(c.presentPath, false);
        ClickAt(c.x, 390);
        ASSERT_EQ(platform->messages.size(), 1u);
        EXPECT_EQ(platform->messages[0].text, c.message);
        EXPECT_EQ(platform->messages[0].caption, "Autorun");
        EXPECT_EQ(platform->messages[0].owner, form->Handle());
        EXPECT_TRUE(platform->shellRequests.empty());
        EXPECT_FALSE(platform->quit);
    }
}

TEST_F(LauncherTest, ReadMeThatCannotBeOpenedIsReported) {
    AddFile("/media/disc/ReadMe.txt");
    // Tests both sides of the limit: 31 and 32 each add a message, while 33 counts as success and
    // leaves the count at 2. The file is present throughout, so the messages come from the failed
    // start and not from the file check.
    platform->shellResult = 31;
    ClickAt(270, 390);
    ASSERT_EQ(platform->messages.size(), 1u);
    EXPECT_EQ(platform->messages[0].text, "Can not open this file:/media/disc/ReadMe.txt");
    platform->shellResult = 32;
    ClickAt(270, 390);
    EXPECT_EQ(platform->messages.size(), 2u);
    platform->shellResult = 33;
    ClickAt(270, 390);
    EXPECT_EQ(platform->messages.size(), 2u);
}

TEST_F(LauncherTest, ExitButtonEndsTheProgram) {
    // B3 spans 378 to 488 across, so the point is inside it.
    ClickAt(400, 390);
    EXPECT_TRUE(Closed());
}

TEST_F(LauncherTest, CloseButtonEndsTheProgram) {
    // Button1 covers 472 to 490 across and 4 to 22 down, so the point is inside it.
    ClickAt(480, 10);
    EXPECT_TRUE(Closed());
}

TEST_F(LauncherTest, CloseRequestFromOutsideEndsTheProgram) {
    // The request comes as a window event with no button involved, and must end in the same Quit
    // with code 0.
    events().CloseRequested();
    EXPECT_TRUE(Closed());
}

TEST_F(LauncherTest, DisabledButtonIgnoresClicksAndFocus) {
    AddFile("/media/disc/Velmora/Setup.exe");
    // B1 is the button with the focus, so this also covers disabling a control while it is
    // focused.
    form->B1->SetEnabled(false);
    ClickAt(160, 390);
    // The accelerator is tried as well as the mouse, since it reaches the button without a click
    // on it.
    Type('i');
    EXPECT_TRUE(platform->shellRequests.empty());
    Press(plat::VK_TAB);
    EXPECT_EQ(Focus(), form->B2);
    // From B2 the first Tab goes to B3 and the second wraps past the disabled B1 back to B2.
    Press(plat::VK_TAB);
    Press(plat::VK_TAB);
    EXPECT_EQ(Focus(), form->B2);
}

// A path is data: whatever its folder is called, exactly that file is asked for.
class HostileFolderTest : public LauncherTest, public ::testing::WithParamInterface<const char*> {
protected:
    // The path has to be set before the base SetUp, which copies it to the platform and creates
    // the form.
    void SetUp() override {
        programPath = std::string(GetParam()) + "/Autorun";
        LauncherTest::SetUp();
    }
};

TEST_P(HostileFolderTest, PathsArePassedVerbatim) {
    std::string folder = std::string(GetParam()) + "/";
    // Only the installer is added. One button therefore shows the path as handed to the shell and
    // the other shows it inside a message, and both must keep each byte of the folder name.
    AddFile(folder + "Velmora/Setup.exe");
    ClickAt(160, 390);
    ASSERT_EQ(platform->shellRequests.size(), 1u);
    EXPECT_EQ(platform->shellRequests[0].file, folder + "Velmora/Setup.exe");
    EXPECT_EQ(platform->shellRequests[0].directory, folder + "Velmora/");
    EXPECT_EQ(platform->shellRequests[0].parameters, "");
    ClickAt(270, 390);
    ASSERT_EQ(platform->messages.size(), 1u);
    EXPECT_EQ(platform->messages[0].text, "Missing file: " + folder + "ReadMe.txt");
}

// The names hold a space, quotes, shell syntax, a line break, a leading dash and letters of
// several bytes. The last isn't valid UTF-8, so a step that decoded and re-encoded the path could
// alter it.
INSTANTIATE_TEST_SUITE_P(Names, HostileFolderTest,
                         ::testing::Values("/media/my disc", "/media/it's \"quoted\"", "/media/$(touch x)`id`;rm -rf",
                                           "/media/new\nline", "/media/-leading", "/media/Programe \xC8\x99i d\xC4\x83ri",
                                           "/media/\xFF\xFE not utf-8"));

// The Windows build finds files the same way with its own delimiters.
class WindowsPathTest : public LauncherTest {
protected:
    // Both settings must change together before the base SetUp, because the folder is found by
    // looking for these delimiters in the program path.
    void SetUp() override {
        programPath = "D:\\Autorun.exe";
        delimiters = "\\:";
        LauncherTest::SetUp();
    }
};

TEST_F(WindowsPathTest, InstallerAtTheRootOfADrive) {
    // The cut comes after the last delimiter, the backslash, and not after the colon, so the root
    // keeps its backslash and "Velmora" can follow it directly.
    EXPECT_EQ(form->ExeDir(), "D:\\");
    AddFile("D:\\Velmora\\Setup.exe");
    ClickAt(160, 390);
    ASSERT_EQ(platform->shellRequests.size(), 1u);
    EXPECT_EQ(platform->shellRequests[0].file, "D:\\Velmora\\Setup.exe");
    EXPECT_EQ(platform->shellRequests[0].directory, "D:\\Velmora\\");
    // With the file gone the same click must report it, which shows that presence is looked up at
    // each click and not remembered.
    platform->files.clear();
    ClickAt(160, 390);
    ASSERT_EQ(platform->messages.size(), 1u);
    EXPECT_EQ(platform->messages[0].text, "Missing file: D:\\Velmora\\Setup.exe");
    EXPECT_EQ(platform->messages[0].caption, "Autorun");
}

}  // namespace
