// Where the launcher's process looks for DLLs loaded by bare name, from its
// first instruction to its end: start-up, the three actions and a message
// box. Read two ways: Wine's loader log (WINEDEBUG=+module), and DLLs
// planted beside the launcher and in its working folder under the names the
// system loads by name after start-up, Wine told to prefer them to its own,
// each writing down that it was loaded (tests/win32/PlantedDll.c).
//
// Outside the launcher's reach, and Wine's alone: what Wine's loader looks
// for through the search path it made as the process started, which nothing
// a program calls changes. Before the launcher's first instruction, while it
// binds the program's imports and starts them, that is imm32.dll, which
// Wine's user32 loads as it starts, and version.dll, which it imports; after
// it, the DLLs Wine resolves for imm32's delay-loaded imports (ole32.dll and
// with it combase.dll and rpcrt4.dll). None of them is planted. Windows takes
// all five from the system folder, as KnownDLLs.
#include "WineLauncher.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>

namespace wine {
namespace {

// Loaded by bare name after the launcher's start-up, by user32 as the first
// window is made: the display driver and the theme library.
const char* const kPlantedNames[] = {"winex11.drv", "uxtheme.dll"};
// Wine's own delay loads for imm32, through its start-up search path.
const std::set<std::string> kWinesDelayLoads{"ole32.dll", "combase.dll", "rpcrt4.dll"};

// A log line of Wine's, "pid:tid:class:channel:function message", and the
// process it is of.
struct LogLine {
    std::string pid, message;
};

std::vector<LogLine> ReadLog(const fs::path& file) {
    std::vector<LogLine> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        const std::size_t pidEnd = line.find(':');
        if (pidEnd != std::string::npos) lines.push_back({line.substr(0, pidEnd), line});
    }
    return lines;
}

// A path as the log quotes it (backslashes doubled), back as Windows gives it.
std::string Unquoted(const std::string& quoted) {
    std::string path;
    for (std::size_t i = 0; i < quoted.size(); ++i) {
        if (quoted[i] == '\\' && i + 1 < quoted.size() && quoted[i + 1] == '\\') ++i;
        path += quoted[i];
    }
    return path;
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// The folders of a search path, in lower case, without final backslashes.
std::set<std::string> Folders(const std::string& searchPath) {
    std::set<std::string> folders;
    std::size_t from = 0;
    while (from <= searchPath.size()) {
        std::size_t to = searchPath.find(';', from);
        if (to == std::string::npos) to = searchPath.size();
        std::string folder = Lower(searchPath.substr(from, to - from));
        while (folder.size() > 1 && folder.back() == '\\') folder.pop_back();
        if (!folder.empty()) folders.insert(folder);
        from = to + 1;
    }
    return folders;
}

class DllSearchTest : public WineLauncherTest {
protected:
    // A plain name: the log quotes whatever is not ASCII.
    DllSearchTest() : WineLauncherTest("Velmora kit") {}

    fs::path WorkingFolder() const { return root_.path() / "working folder"; }

    void Plant() const {
        fs::create_directories(WorkingFolder());
        for (const char* name : kPlantedNames)
            for (const fs::path& folder : {medium_, WorkingFolder()})
                fs::copy_file(Setting("AUTORUN_PLANTED_DLL"), folder / name);
    }

    std::vector<std::string> LoadedPlants() const {
        std::vector<std::string> loaded;
        for (const fs::path& folder : {medium_, WorkingFolder()})
            for (const auto& entry : fs::directory_iterator(folder))
                if (entry.path().extension() == ".loaded") loaded.push_back(entry.path().string());
        return loaded;
    }

    std::string Overrides() const {
        std::string names;
        for (std::string name : kPlantedNames) {
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dll") == 0) name.resize(name.size() - 4);
            names += (names.empty() ? "" : ",") + name;
        }
        return names + "=n,b";
    }
};

TEST_F(DllSearchTest, NothingIsLookedForBesideTheLauncherOrInItsWorkingFolder) {
    ASSERT_FALSE(Setting("AUTORUN_PLANTED_DLL").empty()) << "AUTORUN_PLANTED_DLL is not set: run through ctest";
    const fs::path program = root_.path() / "viewer" / "Viewer.exe";
    fs::create_directory(program.parent_path());
    CopyProgram(Setting("AUTORUN_STANDIN_EXE"), program);
    TextViewer viewer(program);
    ASSERT_TRUE(viewer.registered());
    Plant();

    ASSERT_TRUE(Launch(LauncherProgram().string(), {},
                       {{"WINE_RUN_DEBUG", "+pid,+module"}, {"WINE_RUN_DLL_OVERRIDES", Overrides()}},
                       WorkingFolder()));
    ASSERT_TRUE(WaitUntilShown(Centred())) << "planted DLLs loaded: " << testing::PrintToString(LoadedPlants());
    Keys({"i"});
    ASSERT_TRUE(WaitForSetup()) << "the installer was not started";
    ForgetStarts();
    Keys({"n"});
    ASSERT_TRUE(WaitForSetup()) << "the read-me was not opened";
    fs::remove(Installer());
    Keys({"i"});
    const std::optional<WindowId> box = WaitForMessageBox();
    ASSERT_TRUE(box) << "no message box";
    ASSERT_TRUE(HasKeyboardFocus(*box));
    Keys({"Return"});
    ASSERT_TRUE(MessageBoxGone());
    ASSERT_TRUE(HasKeyboardFocus(window()));
    Keys({"e"});
    ASSERT_EQ(WaitForExit(), 0);

    EXPECT_EQ(LoadedPlants(), std::vector<std::string>{});

    // The launcher's process maps its own program first; its start-up ends
    // where the loader has attached the imports (with the context of the
    // process's start, where later loads have none) and runs its entry.
    const std::vector<LogLine> log = ReadLog(root_.path() / "wine.stderr");
    const std::string exe = Lower(LauncherPath(LauncherProgram()));
    std::string pid;
    for (const LogLine& line : log) {
        const std::size_t at = line.message.find("mapping PE file L\"\\\\??\\\\");
        if (at != std::string::npos && Lower(Unquoted(line.message)).find(exe + "\"") != std::string::npos) {
            pid = line.pid;
            break;
        }
    }
    ASSERT_FALSE(pid.empty()) << "no loader log of the launcher's";
    std::size_t startUp = 0;
    for (std::size_t i = 0; i < log.size(); ++i)
        if (log[i].pid == pid && log[i].message.find("process_attach (") != std::string::npos &&
            log[i].message.find(") - END") != std::string::npos && log[i].message.find(",00000000)") == std::string::npos)
            startUp = i;
    ASSERT_GT(startUp, 0u) << "the launcher's start-up is not in the log";

    const std::set<std::string> forbidden{Lower(LauncherPath(medium_)), Lower(WindowsPath(WorkingFolder())), "."};
    const std::string lookup = "load_dll looking for L\"";
    std::set<std::string> modules;  // loaded so far, by base name
    int searches = 0;
    for (std::size_t i = 0; i < log.size(); ++i) {
        if (log[i].pid != pid) continue;
        const std::string& message = log[i].message;
        // "Loaded module L"<path>" at ...", "Found L"<path>" for L"<name>"..."
        for (const std::string loaded : {"load_dll Loaded module L\"", "load_dll Found L\""}) {
            const std::size_t at = message.find(loaded);
            if (at == std::string::npos) continue;
            const std::size_t from = at + loaded.size();
            const std::string path = Unquoted(message.substr(from, message.find('"', from) - from));
            modules.insert(Lower(path.substr(path.find_last_of('\\') + 1)));
        }
        const std::size_t at = message.find(lookup);
        if (i <= startUp || at == std::string::npos) continue;
        const std::size_t end = message.find('"', at + lookup.size());
        const std::string name = Lower(message.substr(at + lookup.size(), end - at - lookup.size()));
        const std::string where = message.substr(end + 1);
        if (where == " in (null)") {
            // Wine's start-up search path: only for a module already loaded,
            // which it finds by name, or for its own delay loads.
            EXPECT_TRUE(modules.count(name) || kWinesDelayLoads.count(name))
                << name << " looked for through the search path the process started with";
            continue;
        }
        ++searches;
        const std::string path = Unquoted(where.substr(6, where.size() - 7));  // ' in L"<path>"'
        for (const std::string& folder : Folders(path))
            EXPECT_EQ(forbidden.count(folder), 0u) << name << " looked for in " << path;
    }
    EXPECT_GT(searches, 0) << "the log shows no search after start-up";
}

}  // namespace
}  // namespace wine
