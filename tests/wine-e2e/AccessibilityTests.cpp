// The Windows launcher as a screen reader reads it under Wine: a client in a
// process of its own (AccessibilityClient.exe) walks the window's Active
// Accessibility objects, follows the focus events and presses the buttons.
#include <algorithm>
#include <sstream>

#include "WineLauncher.h"

namespace wine {
namespace {

using Fields = std::vector<std::string>;

// The complete lines of a client's report, split at its tabs.
std::vector<Fields> ReadReport(const fs::path& file) {
    std::vector<Fields> lines;
    std::istringstream text(ReadText(file));
    std::string line;
    while (std::getline(text, line)) {
        if (text.eof()) break;  // no newline yet: still being written
        Fields fields{""};
        for (char c : line) {
            if (c == '\t') fields.emplace_back();
            else fields.back() += c;
        }
        lines.push_back(fields);
    }
    return lines;
}

// A state as the client writes it.
std::string Hex(unsigned long value) {
    std::ostringstream out;
    out << "0x" << std::hex << value;
    return out.str();
}

constexpr long kPushButton = 43, kClientArea = 10;  // ROLE_SYSTEM_PUSHBUTTON, ROLE_SYSTEM_CLIENT
constexpr unsigned long kFocused = 0x4, kDefault = 0x100, kFocusable = 0x100000;

class AccessibilityTest : public WineLauncherTest {
protected:
    void SetUp() override {
        WineLauncherTest::SetUp();
        ASSERT_FALSE(Setting("AUTORUN_ACCESSIBILITY_CLIENT_EXE").empty())
            << "AUTORUN_ACCESSIBILITY_CLIENT_EXE is not set: run through ctest";
    }

    fs::path NextReport() { return root_.path() / ("client-" + std::to_string(++reports_) + ".report"); }

    WineProgram StartClient(const fs::path& report, const Fields& command) {
        Fields arguments{WindowsPath(report)};
        arguments.insert(arguments.end(), command.begin(), command.end());
        return WineProgram::Start(Setting("AUTORUN_ACCESSIBILITY_CLIENT_EXE"), {}, root_.path() / "client.stderr",
                                  {}, arguments);
    }

    // Runs a client command to its end; its report, or a failure.
    testing::AssertionResult Ask(const Fields& command, std::vector<Fields>& report) {
        const fs::path file = NextReport();
        WineProgram client = StartClient(file, command);
        const std::optional<int> code = client.Wait(60s);
        if (code != 0) {
            return testing::AssertionFailure() << "the client's " << command.front() << " ended with "
                                               << (code ? std::to_string(*code) : "no exit") << ": "
                                               << ReadText(root_.path() / "client.stderr");
        }
        report = ReadReport(file);
        if (report.empty() || report.back() != Fields{"end"})
            return testing::AssertionFailure() << "the report of " << command.front() << " is cut short";
        report.pop_back();
        return testing::AssertionSuccess();
    }

    // The focus events of the launcher's children that `watcher` has
    // reported in `file` so far, as "child-id name". Once the events are all
    // in, `checked` also expects each to come from a push button of the
    // client area.
    std::vector<std::string> ChildFocus(const fs::path& file, bool checked = false) const {
        std::vector<std::string> seen;
        for (const Fields& line : ReadReport(file)) {
            // focus TITLE CLASS OBJECT CHILD ROLE NAME
            if (line.size() != 7 || line[0] != "focus" || line[1] != "Autorun" || line[4] == "0") continue;
            if (checked) {
                EXPECT_EQ(line[3], "-4") << "not the client area's (OBJID_CLIENT)";
                EXPECT_EQ(line[5], std::to_string(kPushButton)) << line[6];
            }
            seen.push_back(line[4] + " " + line[6]);
        }
        return seen;
    }

    std::string Location(const Control& control) const {
        return std::to_string(client().x + control.left) + " " + std::to_string(client().y + control.top) + " " +
               std::to_string(control.width) + " " + std::to_string(control.height);
    }

    // A client that reports every focus event (or with `command`, what else
    // it hooks) to `file`, once its hook is set.
    testing::AssertionResult Watch(const fs::path& file, WineProgram& watcher, const Fields& command = {"focus"}) {
        watcher = StartClient(file, command);
        if (!Eventually([&] { return !ReadReport(file).empty(); }, 60s))
            return testing::AssertionFailure() << "the client set no hook: "
                                               << ReadText(root_.path() / "client.stderr");
        if (ReadReport(file).front() != Fields{"ready"}) return testing::AssertionFailure() << "no hook";
        return testing::AssertionSuccess();
    }

    // The keys a keyboard hook has reported to `file` so far: "down|up VK kept|passed".
    static std::vector<std::string> HookedKeys(const fs::path& file) {
        std::vector<std::string> keys;
        for (const Fields& line : ReadReport(file)) {
            if (line.size() == 4 && line[0] == "key") keys.push_back(line[1] + " " + line[2] + " " + line[3]);
        }
        return keys;
    }

    // Presses the named button through the client; the HRESULT it got.
    std::string Press(const std::string& name) {
        std::vector<Fields> report;
        EXPECT_TRUE(Ask({"press", name}, report));
        if (report.size() != 1 || report[0].size() != 3) return "no answer";
        return report[0][2];
    }

private:
    int reports_ = 0;
};

TEST_F(AccessibilityTest, TheClientReadsTheWindowAndItsFourButtons) {
    ASSERT_TRUE(Start());
    std::vector<Fields> report;
    ASSERT_TRUE(Ask({"tree"}, report));
    ASSERT_EQ(report.size(), 5u) << "the window and four children";

    // window ROLE NAME STATE COUNT LOCATION FOCUS FIRST LAST
    EXPECT_EQ(report[0], (Fields{"window", std::to_string(kClientArea), "Autorun", Hex(kFocusable), "4",
                                 Location({"window", 0, 0, kWindowWidth, kWindowHeight}), "1", "1", "4"}));

    struct Expected {
        const Control& control;
        const char* name;
        unsigned long state;
        const char* shortcut;
        const char* description;
        const char *next, *previous, *left, *right;
    };
    // B1 has the start-up focus, and with it Enter.
    const Expected children[] = {
        {kB1, "Instalare Velmora", kFocusable | kFocused | kDefault, "Alt+I", "Instalare program Velmora vs.5",
         "2", "-", "-", "2"},
        {kB2, "Informatii", kFocusable, "Alt+N", "Informatii", "3", "1", "1", "3"},
        {kB3, "Exit", kFocusable, "Alt+E", "Iesire", "4", "2", "2", "-"},
        {kClose, "Close", kFocusable, "", "", "-", "3", "2", "-"},
    };
    for (std::size_t i = 0; i < 4; ++i) {
        const Expected& e = children[i];
        const std::string id = std::to_string(i + 1);
        // child ID ROLE NAME STATE SHORTCUT ACTION LOCATION DESCRIPTION NEXT PREVIOUS LEFT RIGHT HIT
        EXPECT_EQ(report[i + 1], (Fields{"child", id, std::to_string(kPushButton), e.name, Hex(e.state), e.shortcut,
                                         "Press", Location(e.control), e.description, e.next, e.previous, e.left,
                                         e.right, id}));
    }
}

TEST_F(AccessibilityTest, FocusEventsFollowTheStartUpFocusAndATabRound) {
    const fs::path file = NextReport();
    WineProgram watcher;
    ASSERT_TRUE(Watch(file, watcher));

    ASSERT_TRUE(Start());
    ASSERT_TRUE(Eventually([&] { return !ChildFocus(file).empty(); }, 20s)) << "no focus event at start-up";
    EXPECT_EQ(ChildFocus(file, true), std::vector<std::string>{"1 Instalare Velmora"});

    Keys({"Tab", "Tab", "Tab", "Left"});
    const std::vector<std::string> round{"1 Instalare Velmora", "2 Informatii", "3 Exit", "1 Instalare Velmora",
                                         "4 Close"};
    EXPECT_TRUE(Eventually([&] { return ChildFocus(file).size() >= round.size(); }, 20s));
    EXPECT_EQ(ChildFocus(file, true), round);
}

TEST_F(AccessibilityTest, PressingInstalareVelmoraStartsSetupInItsOwnFolder) {
    ASSERT_TRUE(Start());
    EXPECT_EQ(Press("Instalare Velmora"), "0x0");
    const auto setup = WaitForSetup();
    ASSERT_TRUE(setup) << "Setup.exe was not started";
    EXPECT_EQ(setup->folder, WindowsPath(medium_ / "Velmora"));
    EXPECT_EQ(setup->program, WindowsPath(Installer()));
    EXPECT_TRUE(StillRunning());
    EXPECT_TRUE(MessageBoxGone());
}

// The message box is the system's own dialog, with the system's objects.
TEST_F(AccessibilityTest, TheMessageBoxOfAPressReadsItsTextAndHoldsOffOtherPresses) {
    fs::remove(ReadMe());
    const fs::path focus = NextReport();
    WineProgram watcher;
    ASSERT_TRUE(Watch(focus, watcher));
    ASSERT_TRUE(Start());
    EXPECT_EQ(Press("Informatii"), "0x0");
    const auto box = WaitForMessageBox();
    ASSERT_TRUE(box) << "no message box";

    std::vector<Fields> report;
    ASSERT_TRUE(Ask({"messagebox"}, report));
    ASSERT_FALSE(report.empty());
    EXPECT_EQ(report[0].at(2), "Autorun");
    std::vector<std::string> names;
    std::string seen;
    for (const Fields& line : report) {
        if (line.at(0) != "box-child") continue;
        names.push_back(line.at(2));
        seen += " [" + line.at(1) + " " + line.at(2) + "]";
    }
    // Wine's objects read the text as a caption, dropping its "&" (the medium's
    // name has one); Windows' keep it, as the box shows it.
    const std::string text = "Missing file: " + LauncherPath(ReadMe());
    std::string asCaption = text;
    asCaption.erase(std::remove(asCaption.begin(), asCaption.end(), '&'), asCaption.end());
    EXPECT_TRUE(std::find(names.begin(), names.end(), text) != names.end() ||
                std::find(names.begin(), names.end(), asCaption) != names.end())
        << seen;
    EXPECT_NE(std::find(names.begin(), names.end(), "OK"), names.end()) << seen;

    // No more than a click can while the box holds the window's input.
    EXPECT_EQ(Press("Exit"), "0x80004005");  // E_FAIL
    EXPECT_TRUE(StillRunning());

    ASSERT_TRUE(HasKeyboardFocus(*box));
    Keys({"Return"});
    EXPECT_TRUE(MessageBoxGone());
    // The press focused Informatii; it is said again, once, when the focus
    // comes back from the box.
    const std::vector<std::string> said{"1 Instalare Velmora", "2 Informatii", "2 Informatii"};
    EXPECT_TRUE(Eventually([&] { return ChildFocus(focus).size() >= said.size(); }, 20s));
    ASSERT_TRUE(HasKeyboardFocus(window()));
    EXPECT_EQ(ChildFocus(focus, true), said);
    EXPECT_EQ(Press("Exit"), "0x0");
    EXPECT_EQ(WaitForExit(), 0);
}

// Windows' screen readers take the keys of their commands with a keyboard
// hook of their own, before any window sees them: the launcher's keys are
// its window's alone, and one a reader keeps never reaches it.
TEST_F(AccessibilityTest, KeysAreTheWindowsOwnAndOneAReadersHookKeepsNeverReachesIt) {
    fs::remove(ReadMe());
    const fs::path keys = NextReport();
    WineProgram reader;
    ASSERT_TRUE(Watch(keys, reader, {"keyboard", "d"}));  // VK_RETURN
    ASSERT_TRUE(Start());
    Keys({"Tab"});
    ASSERT_TRUE(ShowsFocusOn(Focus::B2));
    // Enter on Informatii would bring up the box, which would then take the
    // Tab after it.
    Keys({"Return", "Tab"});
    ASSERT_TRUE(ShowsFocusOn(Focus::B3));
    EXPECT_TRUE(MessageBoxGone());
    const std::vector<std::string> seen = HookedKeys(keys);
    const std::vector<std::string> expected{"down 0x9 passed", "up 0x9 passed", "down 0xd kept", "up 0xd kept",
                                            "down 0x9 passed", "up 0x9 passed"};
    EXPECT_TRUE(std::search(seen.begin(), seen.end(), expected.begin(), expected.end()) != seen.end())
        << testing::PrintToString(seen);

    reader = WineProgram();
    Keys({"shift+Tab"});
    ASSERT_TRUE(ShowsFocusOn(Focus::B2));
    Keys({"Return"});
    const auto box = WaitForMessageBox();
    ASSERT_TRUE(box) << "Enter without the hook brought up no box";
    ASSERT_TRUE(HasKeyboardFocus(*box));
    Keys({"Return"});
    EXPECT_TRUE(MessageBoxGone());
}

// A screen reader started while the launcher runs, after it has been used
// for a while (a box came and went, the focus moved), is the first to ask
// for its objects: it reads them as they are then, and hears what follows.
TEST_F(AccessibilityTest, AClientThatComesLateReadsTheTreeAsItIsAndHearsWhatFollows) {
    fs::remove(ReadMe());
    ASSERT_TRUE(Start());
    Keys({"Tab", "Return"});
    const auto box = WaitForMessageBox();
    ASSERT_TRUE(box) << "no message box";
    ASSERT_TRUE(HasKeyboardFocus(*box));
    Keys({"Return"});
    ASSERT_TRUE(MessageBoxGone());
    ASSERT_TRUE(HasKeyboardFocus(window()));
    Keys({"Tab"});
    ASSERT_TRUE(ShowsFocusOn(Focus::B3));

    std::vector<Fields> report;
    ASSERT_TRUE(Ask({"tree"}, report));
    ASSERT_EQ(report.size(), 5u) << "the window and four children";
    EXPECT_EQ(report[0].at(6), "3") << "the focus, on Exit";
    EXPECT_EQ(report[3].at(3), "Exit");
    EXPECT_EQ(report[3].at(4), Hex(kFocusable | kFocused | kDefault));

    const fs::path focus = NextReport();
    WineProgram watcher;
    ASSERT_TRUE(Watch(focus, watcher));
    Keys({"Tab"});
    EXPECT_TRUE(Eventually([&] { return !ChildFocus(focus).empty(); }, 20s));
    EXPECT_EQ(ChildFocus(focus, true), std::vector<std::string>{"1 Instalare Velmora"});
}

}  // namespace
}  // namespace wine
