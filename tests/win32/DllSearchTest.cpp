// The DLL search as the launcher's entry narrows it, seen from a probe in a
// folder of its own started in a working folder of its own: a DLL planted
// beside it and one in the working folder, each writing down that it was
// loaded, and a program of the system's name planted in the working folder
// for SearchPath to find.
#include <gtest/gtest.h>

#include "TestSupport.h"

namespace {

struct SearchCase {
    const char* name;
    const wchar_t* mode;  // the probe's
    bool besideLoaded, workingLoaded;
    int result;  // the probe's exit code
};
void PrintTo(const SearchCase& c, std::ostream* out) { *out << c.name; }

class DllSearchTest : public ::testing::TestWithParam<SearchCase> {};

bool Exists(const std::string& path) { return GetFileAttributesW(win32::Widen(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

TEST_P(DllSearchTest, PlantedDllsLoadOnlyWhereTheSearchStillLooks) {
    const testsupport::TempFolder temp;
    const std::string app = temp.Folder("app"), work = temp.Folder("work");
    const std::string built = testsupport::ProgramFolder();
    ASSERT_TRUE(testsupport::CopyProgram(built + "dll_search_probe.exe", app + "\\probe.exe"));
    ASSERT_TRUE(testsupport::CopyProgram(built + "planted.dll", app + "\\beside.dll"));
    ASSERT_TRUE(testsupport::CopyProgram(built + "planted.dll", work + "\\working.dll"));
    ASSERT_TRUE(testsupport::CopyProgram(built + "dll_search_probe.exe", work + "\\regedit.exe"));

    const std::wstring probe = win32::Widen(app + "\\probe.exe");
    std::wstring commandLine = L"\"" + probe + L"\" " + GetParam().mode + L" beside.dll working.dll";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(probe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               win32::Widen(work).c_str(), &startup, &process));
    testsupport::Handle thread(process.hThread), child(process.hProcess);
    ASSERT_EQ(WaitForSingleObject(child.get(), 60000), WAIT_OBJECT_0);
    DWORD result = 0;
    GetExitCodeProcess(child.get(), &result);

    EXPECT_EQ(Exists(app + "\\beside.dll.loaded"), GetParam().besideLoaded) << "the DLL beside the program";
    EXPECT_EQ(Exists(work + "\\working.dll.loaded"), GetParam().workingLoaded) << "the DLL in the working folder";
    EXPECT_EQ(int(result), GetParam().result)
        << "1: SearchPath looks in the working folder first; 2: safe search mode could be switched off again";
}

INSTANTIATE_TEST_SUITE_P(
    Modes, DllSearchTest,
    ::testing::Values(
        // What the planted files do to a program that takes no step.
        SearchCase{"Unchanged", L"unchanged", true, true, 1 | 2},
        SearchCase{"SystemFolderOnly", L"narrowed", false, false, 0},
        // The program's folder stays first: that Windows can take out only
        // the working folder.
        SearchCase{"WithoutSetDefaultDllDirectories", L"fallback", true, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
