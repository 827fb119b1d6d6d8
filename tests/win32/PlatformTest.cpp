// The services of the Win32 platform: files and paths, starting programs
// and documents, message boxes, fonts and system colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "DeviceContext.h"
#include "Text.h"
#include "TestSupport.h"
#include "Window.h"

namespace {

using testsupport::TempFolder;

class PlatformTest : public ::testing::Test {
protected:
    // googletest builds a new fixture for each test, so a font or window made in one test cannot
    // affect another.
    std::unique_ptr<plat::Platform> platform_ = plat::CreateWin32Platform();
};

// The pixel pictures of the other tests are drawn in these.
TEST_F(PlatformTest, SystemColoursAreWindowsStandard) {
    const auto Color = [this](int index) { return platform_->SysColor(plat::SysColorIndex(index)); };
    EXPECT_EQ(Color(COLOR_BTNFACE), plat::Rgb(212, 208, 200));
    EXPECT_EQ(Color(COLOR_3DLIGHT), plat::Rgb(212, 208, 200));
    EXPECT_EQ(Color(COLOR_BTNHIGHLIGHT), plat::Rgb(255, 255, 255));
    EXPECT_EQ(Color(COLOR_BTNSHADOW), plat::Rgb(128, 128, 128));
    EXPECT_EQ(Color(COLOR_3DDKSHADOW), plat::Rgb(64, 64, 64));
    EXPECT_EQ(Color(COLOR_BTNTEXT), plat::Rgb(0, 0, 0));
    EXPECT_EQ(Color(COLOR_WINDOW), plat::Rgb(255, 255, 255));
}

// CharLowerW gives the same as the table the Linux build lowers titles
// with, for every character.
TEST_F(PlatformTest, LowerCaseIsTheSharedTable) {
    int differing = 0;
    std::string listing;
    // The loop starts at the space, so control characters below U+0020 are not compared. Surrogate
    // values are not skipped.
    for (char32_t ch = 0x20; ch <= 0x10FFFF; ++ch) {
        std::string one;
        plat::AppendUtf8(ch, one);
        const std::string system = platform_->LowerCase(one), shared = plat::LowerCase(one);
        if (system == shared) continue;
        // The longest label, " U+10FFFF: ", takes 11 characters and a terminator, so 16 bytes are
        // enough.
        char code[16];
        std::snprintf(code, sizeof code, " U+%04X: ", unsigned(ch));
        // Only the first ten differences are written out, but every one is counted, so the message
        // stays readable and the total stays right.
        if (differing++ < 10) listing += code + system + " for " + shared;
    }
    EXPECT_EQ(differing, 0) << "CharLowerW differs from the table:" << listing;
    // Whole names, as the title gets them; lone surrogates come back as they were.
    for (const char* text : {"A\xC8\x98" "A", "\xC3\x8ENCEPUT", "\xC3\x84\xC3\x96\xC3\x9C", "\xED\xA0\x80Z"})
        EXPECT_EQ(platform_->LowerCase(text), plat::LowerCase(text)) << text;
}

TEST_F(PlatformTest, OpenNeedsNothing) {
    std::string error;
    EXPECT_TRUE(platform_->Open(error));
    EXPECT_EQ(error, "");
}

TEST_F(PlatformTest, FontsAreMadeOnceEachAndAsAsked) {
    // A negative height asks GDI for the height of the characters instead of that of the whole
    // cell. The two "MS Sans Serif" requests differ only in weight, so they show that weight is
    // part of what tells fonts apart.
    const plat::FontRequest normal{"MS Sans Serif", -11, false}, bold{"MS Sans Serif", -11, true};
    const plat::FontRequest arial{"Arial", -13, false};
    const plat::Font* a = platform_->GetFont(normal);
    EXPECT_EQ(platform_->GetFont(normal), a);
    EXPECT_NE(platform_->GetFont(bold), a);
    EXPECT_NE(platform_->GetFont(arial), a);
    // An equal request in a new object must give the same pointer, so the lookup has to go by the
    // fields and not by the request's address.
    EXPECT_EQ(platform_->GetFont(plat::FontRequest{"MS Sans Serif", -11, false}), a);

    for (const auto& wanted : {normal, bold, arial}) {
        SCOPED_TRACE(wanted.name + (wanted.bold ? " bold" : ""));
        LOGFONTA font{};
        // GetObjectA returns the number of bytes it stored, so a handle that is no font stops the
        // test here, before the empty fields are compared.
        ASSERT_EQ(GetObjectA(win32::GdiFont::Of(*platform_->GetFont(wanted)).handle.get(), sizeof font, &font), int(sizeof font));
        EXPECT_EQ(font.lfHeight, wanted.height);
        EXPECT_EQ(font.lfWeight, wanted.bold ? FW_BOLD : FW_NORMAL);
        // The LOGFONT keeps the face name that was asked for, even where GDI would draw with a
        // substitute, so this does not show that the font is installed.
        EXPECT_STREQ(font.lfFaceName, wanted.name.c_str());
        EXPECT_EQ(font.lfCharSet, DEFAULT_CHARSET);
    }
}

TEST_F(PlatformTest, ProgramPathIsThisProgramsFullPath) {
    const std::string path = platform_->ProgramPath();
    EXPECT_EQ(path.substr(1, 2), ":\\");
    // The expected ending has 25 characters with its backslash. A shorter path would make the
    // unsigned subtraction below wrap round, so the test stops first.
    ASSERT_GT(path.size(), 25u);
    EXPECT_EQ(path.substr(path.size() - 25), "\\win32_platform_tests.exe");
    EXPECT_TRUE(platform_->FileExists(path));
}

// How ExtractFilePath and friends use the delimiters: the folder is all up to
// the last one.
std::string FolderOf(const std::string& path, const char* delimiters) {
    // The delimiter itself stays in the folder: in "C:Autorun.exe" the last one is at index 1, so
    // two characters, "C:", are returned. A path without any gives an empty folder.
    const auto end = path.find_last_of(delimiters);
    return end == std::string::npos ? "" : path.substr(0, end + 1);
}

TEST_F(PlatformTest, PathDelimitersEndFoldersAndDrives) {
    const char* delimiters = platform_->PathDelimiters();
    EXPECT_STREQ(delimiters, "\\:");
    const struct {
        const char* path;
        const char* folder;
    } cases[] = {
        {"C:\\Kit\\Autorun.exe", "C:\\Kit\\"},
        {"C:Autorun.exe", "C:"},
        {"\\\\server\\share\\Kit\\Autorun.exe", "\\\\server\\share\\Kit\\"},
        {"D:\\Autorun.exe", "D:\\"},
        {"Autorun.exe", ""},
        {"C:\\Kit/Autorun.exe", "C:\\"},
    };
    // The slash is not among the delimiters, so "C:\\Kit/Autorun.exe" is cut after "C:\\" and not
    // after "Kit".
    for (const auto& c : cases) EXPECT_EQ(FolderOf(c.path, delimiters), c.folder) << c.path;

    const std::string program = platform_->ProgramPath();
    EXPECT_EQ(FolderOf(program, delimiters), testsupport::ProgramFolder());
}

// Names no ANSI code page holds all of: Romanian with the comma below (Ș,
// Ț), Chinese, and a character beyond the 16-bit range.
const char* const kWideNames[] = {u8"Descărcări Ștefan Țurcanu", u8"安装程序 光盘", u8"Kit 📀 5"};

TEST_F(PlatformTest, FileExistsOnlyForRegularFiles) {
    TempFolder temp;
    temp.File("Setup.exe");
    temp.File("Read Me.txt");
    temp.File(u8"café.txt");
    temp.Folder("Velmora");
    for (const char* name : kWideNames) {
        temp.Folder(name);
        temp.File(std::string(name) + "\\ReadMe.txt");
    }
    const std::string in = temp.Path() + "\\";
    const struct {
        std::string path;
        bool exists;
    } cases[] = {
        {in + "Setup.exe", true},
        {in + "Read Me.txt", true},
        {in + u8"café.txt", true},
        {in + u8"cafe\u0301.txt", false},  // the same letters composed otherwise are another name
        {in + kWideNames[0] + "\\ReadMe.txt", true},
        {in + kWideNames[1] + "\\ReadMe.txt", true},
        {in + kWideNames[2] + "\\ReadMe.txt", true},
        {in + kWideNames[0], false},
        {in + u8"Descarcari Stefan Turcanu\\ReadMe.txt", false},
        {temp.Path() + "/Read Me.txt", true},
        {in + "Velmora", false},
        {in + "Velmora\\", false},
        {temp.Path(), false},
        {in + "Missing.exe", false},
        {in + "Velmora\\Setup.exe", false},
        {in + "Setup.exe\\", false},
        {"", false},
    };
    // The quotes make the empty path visible in a failure message.
    for (const auto& c : cases) EXPECT_EQ(platform_->FileExists(c.path), c.exists) << "'" << c.path << "'";
}

// Starts things through ShellOpen and reads back what the stand-in installer
// recorded: its working folder, its own path, then its arguments.
class ShellOpenTest : public PlatformTest {
protected:
    ShellOpenTest() { SetEnvironmentVariableW(L"AUTORUN_STANDIN_RECORD", win32::Widen(record_).c_str()); }
    // A null value removes the variable, so programs started by later tests do not see it.
    ~ShellOpenTest() override { SetEnvironmentVariableW(L"AUTORUN_STANDIN_RECORD", nullptr); }

    std::string StandIn() const { return testsupport::ProgramFolder() + "standin_setup.exe"; }

    // A copy of the stand-in as `folder`\Setup.exe.
    std::string InstallerIn(const std::string& folder) const {
        const std::string setup = folder + "\\Setup.exe";
        // EXPECT is used because ASSERT can only stand in functions returning void; after a failed
        // copy the path is still returned and the test goes on.
        EXPECT_TRUE(testsupport::CopyProgram(StandIn(), setup)) << setup;
        return setup;
    }

    int Open(const std::string& file, const std::string& parameters, const std::string& directory) {
        plat::ShellOpenRequest request;
        request.verb = "open";
        request.file = file;
        request.parameters = parameters;
        request.directory = directory;
        return platform_->ShellOpen(request);
    }

    // Empty if the stand-in never wrote its record.
    std::vector<std::string> Recorded() const {
        const std::optional<std::string> bytes = testsupport::WaitAndRead(record_);
        if (!bytes) return {};
        std::vector<std::string> fields;
        // Each field ends with its own NUL, and the record must end with one. "A\0BC\0" is five
        // bytes: the first NUL is at 1, the second at 4, and start becomes 5, which ends the loop
        // with "A" and "BC". An empty argument is kept as an empty field.
        for (std::size_t start = 0; start < bytes->size();) {
            const std::size_t end = bytes->find('\0', start);
            fields.push_back(bytes->substr(start, end - start));
            start = end + 1;
        }
        return fields;
    }

    // Must stay declared before record_, whose initialiser calls temp_.Path(); members are
    // initialised in the order of declaration.
    TempFolder temp_;
    std::string record_ = temp_.Path() + "\\record";
};

TEST_F(ShellOpenTest, StartsTheInstallerInItsFolderWhateverTheName) {
    const std::string names[] = {
        "Velmora",
        "With  two spaces",
        "semi;colon $dollar `tick` 'quote'",
        "-leading dash",
        "percent %PATH% caret^ and&amp",
        u8"café",
        kWideNames[0],
        kWideNames[1],
        kWideNames[2],
        u8"percent %PATH% Ștefan 📀",
        std::string(180, 'x'),
    };
    for (const auto& name : names) {
        const std::string folder = temp_.Folder(name);
        const std::string setup = InstallerIn(folder);
        // The launcher names the folder with its final backslash.
        for (const std::string& given : {folder, folder + "\\"}) {
            SCOPED_TRACE(given);
            // Without this, Recorded could return the record of the previous start at once, and a
            // start that failed to run would look right.
            DeleteFileW(win32::Widen(record_).c_str());
            EXPECT_GT(Open(setup, "", given), 32);
            // Both spellings of the folder must give the same record, with no final backslash and
            // no third field, since no parameters were passed.
            EXPECT_EQ(Recorded(), (std::vector<std::string>{folder, setup}));
        }
    }
}

TEST_F(ShellOpenTest, PassesParametersAsTheCommandLineRest) {
    const struct {
        const char* parameters;
        std::vector<std::string> arguments;
    } cases[] = {
        {"/S", {"/S"}},
        {"\"a b\" c", {"a b", "c"}},
        {"-x --dir=\"C:\\Program Files\\Velmora\"", {"-x", "--dir=C:\\Program Files\\Velmora"}},
    };
    const std::string folder = temp_.Folder("Velmora");
    const std::string setup = InstallerIn(folder);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.parameters);
        DeleteFileW(win32::Widen(record_).c_str());
        EXPECT_GT(Open(setup, c.parameters, folder), 32);
        std::vector<std::string> expected{folder, setup};
        expected.insert(expected.end(), c.arguments.begin(), c.arguments.end());
        EXPECT_EQ(Recorded(), expected);
    }
}

// Given a "%", the shell would expand it; the full path cannot go to it as is.
TEST_F(ShellOpenTest, StartsAnInstallerInAPercentFolderFromElsewhere) {
    const std::string setup = InstallerIn(temp_.Folder("percent %PATH%"));
    const std::string elsewhere = temp_.Folder("elsewhere");
    EXPECT_GT(Open(setup, "\"%PATH%\"", elsewhere), 32);
    std::vector<std::string> recorded = Recorded();
    // Stops before recorded[1] is used if the record is missing or short.
    ASSERT_EQ(recorded.size(), 3u);
    // The program may have been started by its short path, and would then report that one; the
    // long form is what can be compared with setup.
    wchar_t longPath[MAX_PATH] = {};
    GetLongPathNameW(win32::Widen(recorded[1]).c_str(), longPath, MAX_PATH);
    recorded[1] = win32::Narrow(longPath);
    EXPECT_EQ(recorded, (std::vector<std::string>{elsewhere, setup, "%PATH%"}));
}

TEST_F(ShellOpenTest, LeavesOurCurrentFolderAsItWas) {
    char before[MAX_PATH] = {}, after[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, before);
    const std::string folder = temp_.Folder("Velmora");
    EXPECT_GT(Open(InstallerIn(folder), "", folder), 32);
    EXPECT_FALSE(Recorded().empty());
    GetCurrentDirectoryA(MAX_PATH, after);
    EXPECT_STREQ(after, before);
}

TEST_F(ShellOpenTest, MissingFolderOrProgramIsAnErrorBelowThirtyThree) {
    // The folder itself is missing here, so one exact code is expected.
    EXPECT_EQ(Open(temp_.Path() + "\\Velmora\\Setup.exe", "", temp_.Path() + "\\Velmora"), ERROR_PATH_NOT_FOUND);
}

TEST_F(ShellOpenTest, MissingProgramIsAnErrorBelowThirtyThree) {
    // The folder exists and only the program is missing. The exact code is left open: anything
    // from 0 to 32 counts as an error, as with ShellExecute.
    const int result = Open(temp_.Path() + "\\Velmora\\Setup.exe", "", temp_.Path());
    EXPECT_LE(result, 32);
    EXPECT_GE(result, 0);
}

// Documents open in the program registered for their type, as ReadMe.txt
// opens in the editor; the stand-in plays the editor for a type of our own.
class DocumentTypeTest : public ShellOpenTest {
protected:
    static constexpr const char* kType = ".autorun-test-document";
    static constexpr const char* kProgId = "AutorunTest.Document";

    DocumentTypeTest() {
        SetValue(kType, kProgId);
        // The extension's key names the program identifier, and the command under that identifier
        // is what the shell runs, with the document's path in place of %1. The quotes keep a path
        // with spaces in one argument.
        SetValue(std::string(kProgId) + "\\shell\\open\\command", "\"" + StandIn() + "\" \"%1\"");
    }
    ~DocumentTypeTest() override {
        RegDeleteTreeA(HKEY_CLASSES_ROOT, kType);
        RegDeleteTreeA(HKEY_CLASSES_ROOT, kProgId);
    }

    // Wine reads types from the machine's classes only, not the user's.
    static void SetValue(const std::string& key, const std::string& value) {
        // A null value name sets the key's default value, and the size counts the terminating NUL,
        // as REG_SZ requires. A failed assertion leaves only this function, so the constructor
        // carries on.
        ASSERT_EQ(RegSetKeyValueA(HKEY_CLASSES_ROOT, key.c_str(), nullptr, REG_SZ, value.c_str(),
                                  DWORD(value.size() + 1)),
                  ERROR_SUCCESS);
    }
};

TEST_F(DocumentTypeTest, OpensInTheRegisteredProgramWithTheFullPath) {
    const std::string folder = temp_.Folder("Velmora Kit");
    const std::string document = temp_.File("Velmora Kit\\Read Me.autorun-test-document");
    EXPECT_GT(Open(document, "", folder), 32);
    EXPECT_EQ(Recorded(), (std::vector<std::string>{folder, StandIn(), document}));
}

// What the message box looked like, seen from a hook when it was activated.
struct SeenBox {
    bool seen = false;
    RECT frame{};
    std::string caption;
    HWND owner = nullptr;
    std::vector<std::string> texts;  // of its children
    int buttons = 0;
    bool icon = false;
};
// Hook and enumeration callbacks are plain functions, so they find their result here. It is null
// except while the message box test runs; LookAtChild does not check it and relies on WatchForBox
// having done so.
SeenBox* seenBox = nullptr;

BOOL CALLBACK LookAtChild(HWND child, LPARAM) {
    char name[32] = {};
    wchar_t text[256] = {};
    GetClassNameA(child, name, sizeof name);
    // Text beyond 255 characters is cut off, so a text to be compared whole must be shorter.
    GetWindowTextW(child, text, 256);
    // The box is not on screen yet: its own style says what will show.
    if (!(GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE)) return TRUE;
    if (_stricmp(name, "Button") == 0) ++seenBox->buttons;
    // The low bits of a static control's style are a number and not flags: SS_CENTER is 1 and
    // SS_ICON is 3, so testing the bits without the mask and comparison would take centred text
    // for an icon. The control must also hold an icon to count.
    if (_stricmp(name, "Static") == 0 && (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON &&
        SendMessageW(child, STM_GETICON, 0, 0)) {
        seenBox->icon = true;
    }
    if (text[0]) seenBox->texts.push_back(win32::Narrow(text));
    return TRUE;
}

LRESULT CALLBACK WatchForBox(int code, WPARAM wParam, LPARAM lParam) {
    // Only the first dialog is recorded; seen keeps later activations from overwriting it.
    if (code == HCBT_ACTIVATE && seenBox && !seenBox->seen) {
        const HWND box = reinterpret_cast<HWND>(wParam);
        char name[32] = {};
        wchar_t caption[256] = {};
        GetClassNameA(box, name, sizeof name);
        // "#32770" is the window class of system dialogs, message boxes among them; other windows
        // are passed over.
        if (std::strcmp(name, "#32770") == 0) {
            seenBox->seen = true;
            GetWindowRect(box, &seenBox->frame);
            GetWindowTextW(box, caption, 256);
            seenBox->caption = win32::Narrow(caption);
            seenBox->owner = GetWindow(box, GW_OWNER);
            EnumChildWindows(box, LookAtChild, 0);
            // Posted and not sent, so that OK is pressed once the box runs its message loop, after
            // this hook has returned. Without it the box would wait for a user and the test would
            // hang.
            PostMessageW(box, WM_COMMAND, IDOK, 0);
        }
    }
    // Passing on the next hook's answer lets the activation go ahead; a nonzero result would
    // prevent it.
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(PlatformTest, MessageBoxIsCentredOnTheScreenWithOnlyTextAndOk) {
    // Declared before the window, so it is destroyed after it.
    testsupport::NoEvents events;
    plat::WindowParams params;
    params.clientWidth = 200;
    params.clientHeight = 100;
    auto owner = platform_->CreateWindow(params, events);
    const HWND ownerHwnd = static_cast<win32::Win32Window&>(*owner).Handle();
    owner->Show();
    // Away from the centre, so that centring on the owner would show.
    SetWindowPos(ownerHwnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);

    SeenBox seen;
    seenBox = &seen;
    // Limited to this thread, so dialogs of other programs are not seen, and no module handle is
    // needed for a procedure in this process.
    HHOOK hook = SetWindowsHookExW(WH_CBT, WatchForBox, nullptr, GetCurrentThreadId());
    const std::string text = std::string("Missing file: C:\\") + kWideNames[0] + "\\" + kWideNames[1] + "\\" +
                             kWideNames[2] + "\\Velmora\\Setup.exe";
    // Returns only after the hook has closed the box, so seen is complete from here on.
    platform_->MessageBox(owner.get(), u8"Autorun ăȘ", text);
    UnhookWindowsHookEx(hook);
    // Cleared before the assertions, which may leave the test early while seen is a local about to
    // go.
    seenBox = nullptr;

    ASSERT_TRUE(seen.seen);
    EXPECT_EQ(seen.caption, u8"Autorun ăȘ");
    EXPECT_EQ(seen.owner, ownerHwnd);
    EXPECT_EQ(seen.buttons, 1);
    EXPECT_FALSE(seen.icon);
    // The order of the child windows is not part of the check; sorted, "Missing file" comes before
    // "OK".
    std::sort(seen.texts.begin(), seen.texts.end());
    EXPECT_EQ(seen.texts, (std::vector<std::string>{text, "OK"}));
    // The work area leaves out the taskbar, so its centre can differ from that of the whole
    // screen.
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // Halving whole pixels can lose one: a box 301 wide in a work area of 1024 runs from 361 to
    // 662, whose middle comes out as 511 and not 512.
    EXPECT_NEAR((seen.frame.left + seen.frame.right) / 2, (work.left + work.right) / 2, 1);
    EXPECT_NEAR((seen.frame.top + seen.frame.bottom) / 2, (work.top + work.bottom) / 2, 1);
}

}  // namespace
