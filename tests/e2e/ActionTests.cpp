// What the buttons start, from media whose paths a shell would mangle, and
// what the launcher says when there is nothing to start.
#include "LauncherFixture.h"
#include "SpaceKeys.h"

#include <dlfcn.h>

#include <algorithm>

namespace e2e {
namespace {

// Quotes, command substitutions, separators, globs and Romanian letters.
const char* const kAwkwardName = "Kit \"Velmora\" 'v5' $(touch pwned) `id` ; & | \\ *?[a] ăîșțâ ĂÎȘȚÂ";

// A way to press a button.
struct Trigger {
    const char* name;
    std::vector<std::string> keys;   // typed with xdotool, or
    const Control* click = nullptr;  // this control clicked
};
void PrintTo(const Trigger& t, std::ostream* out) { *out << t.name; }

class ActionTest : public LauncherTest {
protected:
    void Press(const Trigger& trigger) {
        if (trigger.click)
            Click(*trigger.click);
        else
            Keys(trigger.keys);
    }

    void ExpectInstallerRecord(const Record& r) const {
        const fs::path folder = medium() / "Velmora";
        EXPECT_EQ(r.program, "Setup.exe");
        EXPECT_EQ(r.argv, std::vector<std::string>{Installer().string()}) << "not started as itself, alone";
        EXPECT_EQ(r.folder, folder.string()) << "wrong working folder";
        EXPECT_EQ(r.session, r.pid) << "not in a session of its own";
    }

    void ExpectViewerRecord(const Record& r) const {
        EXPECT_EQ(r.program, "viewer");
        ASSERT_EQ(r.argv.size(), 2u);
        EXPECT_EQ(r.argv[1], ReadMe().string());
        EXPECT_EQ(r.folder, medium().string()) << "the viewer does not work in the launcher's folder";
    }

    // Closes the launcher and checks that it started exactly `count`.
    void CloseExpectingStarts(std::size_t count) {
        Keys({"Escape"});
        EXPECT_EQ(WaitForExit(), 0);
        EXPECT_EQ(ReadRecords(records()).size(), count);
    }
};

struct Action {
    Trigger trigger;
    const char* program;  // the stand-in it must start
};
void PrintTo(const Action& a, std::ostream* out) { *out << a.trigger.name; }

class ButtonActionTest : public ActionTest, public testing::WithParamInterface<Action> {
protected:
    std::string MediumName() const override { return kAwkwardName; }
};

TEST_P(ButtonActionTest, StartsTheStandIn) {
    ASSERT_TRUE(Start());
    Press(GetParam().trigger);
    const std::vector<Record> started = WaitForRecords(1);
    ASSERT_EQ(started.size(), 1u) << "nothing started";
    if (std::string(GetParam().program) == "Setup.exe")
        ExpectInstallerRecord(started[0]);
    else
        ExpectViewerRecord(started[0]);
    CloseExpectingStarts(1);
}

INSTANTIATE_TEST_SUITE_P(
    Triggers, ButtonActionTest,
    testing::Values(Action{{"ClickB1", {}, &kB1}, "Setup.exe"}, Action{{"EnterOnB1", {"Return"}}, "Setup.exe"},
                    Action{{"i", {"i"}}, "Setup.exe"}, Action{{"ShiftI", {"shift+i"}}, "Setup.exe"},
                    Action{{"AltI", {"alt+i"}}, "Setup.exe"}, Action{{"AltShiftI", {"alt+shift+i"}}, "Setup.exe"},
                    Action{{"ClickB2", {}, &kB2}, "viewer"}, Action{{"n", {"n"}}, "viewer"},
                    Action{{"ShiftN", {"shift+n"}}, "viewer"}, Action{{"AltN", {"alt+n"}}, "viewer"},
                    Action{{"EnterOnB2", {"Tab", "Return"}}, "viewer"}),
    [](const auto& info) { return std::string(info.param.trigger.name); });

// What may be planted beside the launcher in a file's place, as a download
// folder, an exFAT stick (every file executable) or a disc with links may
// hold it. Whatever runs leaves a record in the records folder: the
// programs are copies of the recorder, the scripts start one.
enum class Planted { PlainText, ExecutableText, ShellScript, EnvSplitScript, NativeProgram, LinkToProgram, LinkToScript };

struct PlantedFile {
    const char* name;
    Planted what;
};
void PrintTo(const PlantedFile& p, std::ostream* out) { *out << p.name; }

class PlantedFileTest : public ActionTest {
protected:
    // Makes `path` `what`; what it links to is in the test's own folder,
    // outside the medium.
    void Plant(const fs::path& path, Planted what) const {
        const fs::path bin = root_.path() / "planted";
        fs::create_directories(bin);
        const fs::path program = bin / "program", script = bin / "script";
        // The temporary folder's path holds no quote.
        const std::string body = "exec '" + program.string() + "' \"$0\"\n";
        fs::remove(path);
        switch (what) {
            case Planted::PlainText: WriteFile(path, "Velmora 5\n"); break;
            case Planted::ExecutableText: WriteExecutable(path, "Velmora 5\n"); break;
            case Planted::ShellScript:
                CopyProgram(RECORDER_PROGRAM, program);
                WriteExecutable(path, "#!/bin/sh\n" + body);
                break;
            case Planted::EnvSplitScript:
                CopyProgram(RECORDER_PROGRAM, program);
                WriteExecutable(path, "#!/usr/bin/env -S sh -eu\n" + body);
                break;
            case Planted::NativeProgram: CopyProgram(RECORDER_PROGRAM, path); break;
            case Planted::LinkToProgram:
                CopyProgram(RECORDER_PROGRAM, program);
                fs::create_symlink(program, path);
                break;
            case Planted::LinkToScript:
                CopyProgram(RECORDER_PROGRAM, program);
                WriteExecutable(script, "#!/bin/sh\n" + body);
                fs::create_symlink(script, path);
                break;
        }
    }

    // Everything in the records folder: what ran, and any stray file.
    std::vector<std::string> RecordsFolder() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(records())) names.push_back(entry.path().filename().string());
        return names;
    }

private:
    static void WriteExecutable(const fs::path& path, const std::string& text) {
        WriteFile(path, text);
        fs::permissions(path, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                        fs::perm_options::add);
    }
};

class PlantedReadMeTest : public PlantedFileTest, public testing::WithParamInterface<PlantedFile> {};

// The read-me's name makes it a document: it opens in the viewer, whatever it
// holds or points at, and nothing of it runs.
TEST_P(PlantedReadMeTest, OpensInTheViewerAndNothingRuns) {
    Plant(ReadMe(), GetParam().what);
    ASSERT_TRUE(Start());
    Keys({"n"});
    const std::vector<Record> started = WaitForRecords(1);
    ASSERT_EQ(started.size(), 1u) << "nothing was started";
    ExpectViewerRecord(started[0]);
    Keys({"Escape"});
    EXPECT_EQ(WaitForExit(), 0);
    const std::vector<std::string> left = RecordsFolder();
    EXPECT_EQ(left.size(), 1u) << "more than the viewer ran: " << testing::PrintToString(left);
}

INSTANTIATE_TEST_SUITE_P(
    ReadMes, PlantedReadMeTest,
    testing::Values(PlantedFile{"PlainText", Planted::PlainText},
                    // As every file shows on exFAT, NTFS or a disc without Rock Ridge.
                    PlantedFile{"ExecutableText", Planted::ExecutableText},
                    PlantedFile{"ShellScript", Planted::ShellScript},
                    PlantedFile{"EnvSplitScript", Planted::EnvSplitScript},
                    PlantedFile{"NativeProgram", Planted::NativeProgram},
                    PlantedFile{"LinkToProgram", Planted::LinkToProgram},
                    PlantedFile{"LinkToScript", Planted::LinkToScript}),
    [](const auto& info) { return std::string(info.param.name); });

class PlantedInstallerTest : public PlantedFileTest, public testing::WithParamInterface<PlantedFile> {};

// The installer's name is a Windows program's: what it holds decides, and
// every kind of program starts, in its folder, the viewer never.
TEST_P(PlantedInstallerTest, StartsInItsFolder) {
    Plant(Installer(), GetParam().what);
    ASSERT_TRUE(Start());
    Keys({"i"});
    const std::vector<Record> started = WaitForRecords(1);
    ASSERT_EQ(started.size(), 1u) << "nothing was started";
    EXPECT_NE(started[0].program, "viewer") << "the installer was opened as a document";
    EXPECT_EQ(started[0].folder, (medium() / "Velmora").string()) << "wrong working folder";
    EXPECT_EQ(started[0].argv.back(), Installer().string()) << "not started as itself";
    CloseExpectingStarts(1);
}

INSTANTIATE_TEST_SUITE_P(Installers, PlantedInstallerTest,
                         testing::Values(PlantedFile{"ShellScript", Planted::ShellScript},
                                         PlantedFile{"EnvSplitScript", Planted::EnvSplitScript},
                                         PlantedFile{"NativeProgram", Planted::NativeProgram},
                                         PlantedFile{"LinkToProgram", Planted::LinkToProgram},
                                         PlantedFile{"LinkToScript", Planted::LinkToScript}),
                         [](const auto& info) { return std::string(info.param.name); });

// Where GIO is not installed (without-gio.sh hides it), no name's type can
// be asked, and nothing can open a document: the read-me is reported
// whatever it is, and nothing starts, not even the installer.
using WithoutGioTest = PlantedFileTest;

TEST_F(WithoutGioTest, AReadMeThatIsAScriptIsReportedAndNothingRuns) {
    ASSERT_EQ(dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_LOCAL), nullptr) << "GIO is there: run through without-gio.sh";
    Plant(ReadMe(), Planted::ShellScript);
    ASSERT_TRUE(Start());
    Keys({"i"});
    // Once the read-me's box is up, the install handler has long returned,
    // and a program it started has passed its exec.
    Keys({"n"});
    const std::optional<WindowId> box = WaitForMessageBox();
    ASSERT_TRUE(box) << "no message box for the read-me";
    Keys({"Return"});
    ASSERT_TRUE(MessageBoxGone());
    Keys({"Escape"});
    EXPECT_EQ(WaitForExit(), 0);
    EXPECT_EQ(RecordsFolder(), std::vector<std::string>{}) << "something ran";
}

struct Medium {
    const char* name;
    std::string folder;
};
void PrintTo(const Medium& m, std::ostream* out) { *out << m.name; }

class MediumTest : public ActionTest, public testing::WithParamInterface<Medium> {
protected:
    std::string MediumName() const override { return GetParam().folder; }
};

TEST_P(MediumTest, StartsTheInstallerEachTimeAndOpensTheReadMe) {
    ASSERT_TRUE(Start());
    Click(kB1);
    ASSERT_EQ(WaitForRecords(1).size(), 1u) << "the first click started nothing";
    Click(kB1);
    const std::vector<Record> installers = WaitForRecords(2);
    ASSERT_EQ(installers.size(), 2u) << "the second click started nothing";
    for (const Record& r : installers) ExpectInstallerRecord(r);

    Keys({"n"});
    const std::vector<Record> all = WaitForRecords(3);
    ASSERT_EQ(all.size(), 3u) << "the read-me was not opened";
    for (const Record& r : all)
        if (r.program != "Setup.exe") ExpectViewerRecord(r);
    CloseExpectingStarts(3);
}

// A double-click is two clicks, and each starts the installer.
TEST_F(ActionTest, DoubleClickOnB1StartsTheInstallerTwice) {
    ASSERT_TRUE(Start());
    MoveTo(kB1.left + kB1.width / 2, kB1.top + kB1.height / 2);
    EXPECT_EQ(RunToEnd({"xdotool", "click", "--repeat", "2", "--delay", "80", "1"}), 0);
    const std::vector<Record> started = WaitForRecords(2);
    ASSERT_EQ(started.size(), 2u) << "one double-click, " << started.size() << " installers";
    for (const Record& r : started) ExpectInstallerRecord(r);
    EXPECT_EQ(WaitForRecords(3, 1s).size(), 2u) << "more than two";
    CloseExpectingStarts(2);
}

std::string LongName() {
    std::string name;
    for (int level = 1; level <= 4; ++level)
        name += "level " + std::to_string(level) + " " + std::string(200, 'v') + "/";
    return name + "kit";
}

INSTANTIATE_TEST_SUITE_P(Paths, MediumTest,
                         testing::Values(Medium{"Awkward", kAwkwardName},
                                         Medium{"NewlineAndLeadingDash", "-kit\nsecond line"},
                                         Medium{"Long", LongName()}),
                         [](const auto& info) { return std::string(info.param.name); });

enum class Fault { NoInstaller, NoVelmoraFolder, InstallerIsAFolder, NoReadMe, ReadMeIsAFolder, NoViewer };
enum class Dismissal { Enter, Escape, Space, ClickOK, AltF4 };

struct Refusal {
    const char* name;
    Fault fault;
    Trigger trigger;
    Focus focus;  // the button pressed, which keeps the focus
    Dismissal dismissal;
};
void PrintTo(const Refusal& r, std::ostream* out) { *out << r.name; }

class RefusalTest : public ActionTest, public testing::WithParamInterface<Refusal> {
protected:
    std::string MediumName() const override { return kAwkwardName; }

    void Break(Fault fault) {
        switch (fault) {
            case Fault::NoInstaller: fs::remove(Installer()); break;
            case Fault::NoVelmoraFolder: fs::remove_all(medium() / "Velmora"); break;
            case Fault::InstallerIsAFolder:
                fs::remove(Installer());
                fs::create_directory(Installer());
                break;
            case Fault::NoReadMe: fs::remove(ReadMe()); break;
            case Fault::ReadMeIsAFolder:
                fs::remove(ReadMe());
                fs::create_directory(ReadMe());
                break;
            case Fault::NoViewer: UnregisterViewer(); break;
        }
    }

    // The X11 layer's tests check the box's text pixel for pixel; here a
    // path's worth of dark text must stretch across the box above its button.
    testing::AssertionResult ShowsALongLineOfText(WindowId box) const {
        const auto g = screen_.Geometry(box);
        if (!g) return testing::AssertionFailure() << "the box has gone";
        const Box text{g->x, g->y, g->width, g->height - 40};
        int left = text.x + text.width, right = text.x;
        const bool drawn = Eventually([&] {
            const Grab grab = screen_.Read(text);
            left = text.x + text.width;
            right = text.x;
            for (int y = text.y; y < text.y + text.height; ++y)
                for (int x = text.x; x < text.x + text.width; ++x) {
                    const Rgb c = grab.At(x, y);
                    if (c.r < 80 && c.g < 80 && c.b < 80) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                    }
                }
            return right - left > text.width / 2;
        });
        if (drawn) return testing::AssertionSuccess();
        return testing::AssertionFailure() << "the text spans " << left << ".." << right << " of the box at " << *g;
    }

    void Dismiss(Dismissal dismissal, WindowId box) {
        switch (dismissal) {
            case Dismissal::Enter: Keys({"Return"}); break;
            case Dismissal::Escape: Keys({"Escape"}); break;
            case Dismissal::Space: Keys({"space"}); break;
            case Dismissal::AltF4:  // a close request, with or without a window manager
                ASSERT_TRUE(TakesKeys(box));
                Keys({"alt+F4"});
                break;
            case Dismissal::ClickOK: {
                // The box's one button sits at the middle of its bottom edge.
                const auto g = screen_.Geometry(box);
                ASSERT_TRUE(g);
                ClickAtScreen(g->x + g->width / 2, g->y + g->height - 12 - 23 / 2);
                break;
            }
        }
    }
};

TEST_P(RefusalTest, SaysSoInAMessageBoxAndStartsNothing) {
    Break(GetParam().fault);
    ASSERT_TRUE(Start());
    Press(GetParam().trigger);

    const std::optional<WindowId> box = WaitForMessageBox();
    ASSERT_TRUE(box) << "no message box";
    EXPECT_EQ(screen_.NetTitle(*box), "Autorun");
    EXPECT_EQ(screen_.LegacyTitle(*box), "Autorun");
    EXPECT_FALSE(screen_.OverrideRedirect(*box)) << "the box is not left to the window manager";
    EXPECT_EQ(screen_.TransientFor(*box), window()) << "the box does not belong to the launcher's window";
    EXPECT_TRUE(TakesKeys(*box)) << "the box has no focus";
    EXPECT_TRUE(ShowsFocusOn(GetParam().focus, false)) << "the launcher's window still looks active";
    EXPECT_TRUE(ReadRecords(records()).empty()) << "something was started";
    EXPECT_TRUE(ShowsALongLineOfText(*box));

    Dismiss(GetParam().dismissal, *box);
    ASSERT_TRUE(MessageBoxGone()) << "the box stayed";
    EXPECT_FALSE(WaitForExit(0s)) << "the launcher ended with the box";
    EXPECT_TRUE(ShowsFocusOn(GetParam().focus)) << "the launcher's window did not get the focus back";
    CloseExpectingStarts(0);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, RefusalTest,
    testing::Values(Refusal{"NoInstaller", Fault::NoInstaller, {"i", {"i"}}, Focus::B1, Dismissal::Enter},
                    Refusal{"NoVelmoraFolder", Fault::NoVelmoraFolder, {"click", {}, &kB1}, Focus::B1,
                            Dismissal::Escape},
                    Refusal{"InstallerIsAFolder", Fault::InstallerIsAFolder, {"Enter", {"Return"}}, Focus::B1,
                            Dismissal::Space},
                    Refusal{"NoReadMe", Fault::NoReadMe, {"n", {"n"}}, Focus::B2, Dismissal::ClickOK},
                    Refusal{"ReadMeIsAFolder", Fault::ReadMeIsAFolder, {"click", {}, &kB2}, Focus::B2,
                            Dismissal::Enter},
                    Refusal{"NoViewer", Fault::NoViewer, {"AltN", {"alt+n"}}, Focus::B2, Dismissal::Escape},
                    Refusal{"NoInstallerClosed", Fault::NoInstaller, {"Enter", {"Return"}}, Focus::B1,
                            Dismissal::AltF4}),
    [](const auto& info) { return std::string(info.param.name); });

class SpaceKeyTest : public ActionTest, public testing::WithParamInterface<testsupport::SpaceKey> {};

// With no installer, a press of B1 shows the missing file's box. Alt+Space
// is the window menu's key: it presses nothing, so that Esc then closes the
// launcher. (A window manager may take it for its own menu, as openbox does,
// which one more Esc closes.)
TEST_P(SpaceKeyTest, PressesTheFocusedButtonUnlessWithAlt) {
    fs::remove(Installer());
    ASSERT_TRUE(Start());
    Keys({GetParam().xdotool});
    if (GetParam().presses) {
        const std::optional<WindowId> box = WaitForMessageBox();
        ASSERT_TRUE(box) << "B1 was not pressed";
        ASSERT_TRUE(TakesKeys(*box));
        Keys({"Return"});
        ASSERT_TRUE(MessageBoxGone());
        ASSERT_TRUE(ShowsFocusOn(Focus::B1)) << "the launcher's window did not get the focus back";
    } else if (WithWindowManager()) {
        Keys({"Escape"});
    }
    Keys({"Escape"});
    EXPECT_EQ(WaitForExit(), 0) << "something holds the launcher: the box of a press?";
    EXPECT_TRUE(ReadRecords(records()).empty()) << "something was started";
}

INSTANTIATE_TEST_SUITE_P(Keys, SpaceKeyTest, testing::ValuesIn(testsupport::kSpaceKeys),
                         [](const auto& info) { return std::string(info.param.name); });

class CloseTest : public ActionTest, public testing::WithParamInterface<Trigger> {};

TEST_P(CloseTest, EndsWithExitCodeZero) {
    ASSERT_TRUE(Start());
    Press(GetParam());
    EXPECT_EQ(WaitForExit(), 0);
    EXPECT_TRUE(screen_.WindowsOf(pid()).empty());
    EXPECT_TRUE(ReadRecords(records()).empty()) << "something was started";
}

INSTANTIATE_TEST_SUITE_P(Triggers, CloseTest,
                         testing::Values(Trigger{"Escape", {"Escape"}}, Trigger{"e", {"e"}},
                                         Trigger{"ShiftE", {"shift+e"}}, Trigger{"AltE", {"alt+e"}},
                                         Trigger{"ClickB3", {}, &kB3}, Trigger{"ClickClose", {}, &kClose},
                                         Trigger{"EnterOnB3", {"Tab", "Tab", "Return"}},
                                         Trigger{"EnterOnClose", {"Left", "Return"}},
                                         Trigger{"AltF4", {"alt+F4"}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
