// Stands in for the installer: writes the folder it was started in, its own
// path and its arguments after the program name (NUL-terminated each) to
// the file named by AUTORUN_STANDIN_RECORD.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    char recordPath[MAX_PATH];
    if (!GetEnvironmentVariableA("AUTORUN_STANDIN_RECORD", recordPath, MAX_PATH)) return 2;
    std::string record(MAX_PATH, '\0');
    record.resize(GetCurrentDirectoryA(MAX_PATH, record.data()));
    record += '\0';
    char self[MAX_PATH] = {};
    record += std::string(self, GetModuleFileNameA(nullptr, self, MAX_PATH));
    record += '\0';
    for (int i = 1; i < __argc; ++i) {
        record += __argv[i];
        record += '\0';
    }
    // Written aside and renamed, so the waiting test never reads half a record.
    const std::string partial = std::string(recordPath) + ".partial";
    std::FILE* file = std::fopen(partial.c_str(), "wb");
    if (!file) return 3;
    const bool written = std::fwrite(record.data(), 1, record.size(), file) == record.size();
    if (std::fclose(file) != 0 || !written) return 4;
    return MoveFileExA(partial.c_str(), recordPath, MOVEFILE_REPLACE_EXISTING) ? 0 : 5;
}
