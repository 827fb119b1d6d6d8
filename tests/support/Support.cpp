/*
 * Runs child processes for the end-to-end tests and reads back what they leave behind: exit codes,
 * record files, entries under /proc and JPEG images. A child is spawned from an argument vector
 * and an environment list; its Process object then owns the pid until the exit status is
 * collected, by polling or by a kill in the destructor. Records are NUL-separated fields that are
 * first split and then sorted into named members. The readers report absent or unreadable input as
 * an empty result.
 */
#include "Support.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

extern char** environ;

namespace e2e {

TempFolder::TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "autorun-e2e-XXXXXX").string();
    // mkdtemp writes the chosen name into the buffer itself. The canonical form has symbolic links
    // resolved, so it can match a working folder as a process reports it.
    if (mkdtemp(pattern.data())) path_ = fs::canonical(pattern);
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
}

std::vector<std::string> Environment(const EnvironmentChanges& changes) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry; ++entry) {
        const std::string variable = *entry;
        // Every variable named in `changes` is dropped here, even one that gets a new value below,
        // so no name appears twice. With A=0, B=2 and C=3 inherited, setting A to 1 and removing B
        // gives C=3, A=1.
        if (!changes.count(variable.substr(0, variable.find('=')))) result.push_back(variable);
    }
    for (const auto& [name, value] : changes) {
        if (value) result.push_back(name + "=" + *value);
    }
    return result;
}

namespace {

// The pointers borrow from `strings`, which must outlive them unchanged; the closing null marks
// the end of the list for the spawn call.
std::vector<char*> Pointers(const std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (const std::string& s : strings) result.push_back(const_cast<char*>(s.c_str()));
    result.push_back(nullptr);
    return result;
}

// A child ended by SIGKILL (9) gives 137.
int ExitCodeOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

}  // namespace

Process Process::Start(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                       const fs::path& stderrFile, const fs::path& folder, const fs::path& stdoutFile) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // An empty file name adds no action, so the child keeps the tests' own stream.
    for (const auto& [fd, file] : {std::pair{STDOUT_FILENO, &stdoutFile}, std::pair{STDERR_FILENO, &stderrFile}})
        if (!file->empty())
            posix_spawn_file_actions_addopen(&actions, fd, file->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // File actions run in the order added: relative output files are opened from the tests'
    // folder, before the child moves to `folder`.
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    std::vector<char*> args = Pointers(argv);
    std::vector<char*> env = Pointers(environment);
    Process process;
    pid_t pid = 0;
    // When the spawn fails, pid_ keeps its -1, which is how started() tells.
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data()) == 0) process.pid_ = pid;
    posix_spawn_file_actions_destroy(&actions);
    return process;
}

Process::~Process() { Finish(); }

// Clearing the source's pid leaves one owner, so the source's destructor doesn't kill the moved
// child.
Process::Process(Process&& other) noexcept : pid_(other.pid_), exitCode_(other.exitCode_) { other.pid_ = -1; }

Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) {
        // The child held so far must be ended first, as its pid is overwritten next.
        Finish();
        pid_ = other.pid_;
        exitCode_ = other.exitCode_;
        other.pid_ = -1;
    }
    return *this;
}

void Process::Finish() {
    // A known exit code means the child was already reaped; its pid may since belong to another
    // process and must not be signalled.
    if (pid_ <= 0 || exitCode_) return;
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
}

std::optional<int> Process::Wait(Clock::duration timeout) {
    if (pid_ <= 0 || exitCode_) return exitCode_;
    Eventually(
        [&] {
            int status = 0;
            // With WNOHANG the call returns 0 while the child runs, so the polling goes on until
            // the timeout.
            if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
            exitCode_ = ExitCodeOf(status);
            return true;
        },
        timeout);
    return exitCode_;
}

std::optional<int> RunToEnd(const std::vector<std::string>& argv) {
    Process tool = Process::Start(argv, Environment({}));
    if (!tool.started()) return std::nullopt;
    // On a timeout the result is empty, and the destructor of `tool` then kills the process.
    return tool.Wait(10s);
}

std::vector<std::string> ReadFields(const fs::path& file) {
    const std::string data = ReadText(file);
    std::vector<std::string> fields;
    for (std::size_t at = 0; at < data.size();) {
        const std::size_t end = data.find('\0', at);
        // Bytes after the last NUL are dropped as an unfinished field, while an empty field
        // between two NULs is kept.
        if (end == std::string::npos) break;
        fields.push_back(data.substr(at, end - at));
        at = end + 1;
    }
    return fields;
}

std::vector<Record> ReadRecords(const fs::path& folder) {
    std::vector<Record> records;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (entry.path().extension() != ".record") continue;
        const std::vector<std::string> fields = ReadFields(entry.path());
        if (fields.size() < 6) continue;
        Record record;
        record.program = fields[0];
        record.folder = fields[1];
        record.pid = std::atoi(fields[2].c_str());
        record.parent = std::atoi(fields[3].c_str());
        record.session = std::atoi(fields[4].c_str());
        // The sixth field counts the arguments, and whatever follows them is environment. Of 9
        // fields with a count of 2, fields 6 and 7 are arguments and field 8 is a variable. The
        // minimum keeps the iterators in range if the count is too large.
        const std::size_t argc = std::min(std::size_t(std::atoi(fields[5].c_str())), fields.size() - 6);
        record.argv.assign(fields.begin() + 6, fields.begin() + 6 + std::ptrdiff_t(argc));
        record.environment.assign(fields.begin() + 6 + std::ptrdiff_t(argc), fields.end());
        records.push_back(record);
    }
    return records;
}

std::optional<ProcessState> StateOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return std::nullopt;
    // The command name in parentheses may hold spaces and parentheses itself.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream rest(line.substr(close + 1));
    ProcessState state;
    rest >> state.state >> state.parent;
    // Nine fields on from the parent come user and system time.
    std::string skipped;
    for (int i = 0; i < 9; ++i) rest >> skipped;
    long long user = 0, system = 0;
    rest >> user >> system;
    state.cpuTicks = user + system;
    return state;
}

std::vector<pid_t> ChildrenOf(pid_t parent) {
    std::vector<pid_t> children;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = std::atoi(name.c_str());
        const auto state = StateOf(pid);
        // A process can vanish between the listing and this read; it is then skipped.
        if (state && state->parent == parent) children.push_back(pid);
    }
    return children;
}

std::vector<pid_t> ZombieChildren(pid_t parent) {
    std::vector<pid_t> zombies;
    for (pid_t child : ChildrenOf(parent)) {
        const auto state = StateOf(child);
        if (state && state->state == 'Z') zombies.push_back(child);
    }
    return zombies;
}

namespace {

// `manager` must stay the first member: OnJpegError gets a pointer to it and casts that to the
// whole struct.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf escape;
};

// libjpeg requires that error_exit never returns, hence the jump back into LoadJpeg.
void OnJpegError(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->escape, 1); }

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

}  // namespace

std::optional<Picture> LoadJpeg(const fs::path& file) {
    std::unique_ptr<FILE, FileCloser> in(std::fopen(file.c_str(), "rb"));
    if (!in) return std::nullopt;
    jpeg_decompress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.manager);
    // Set after jpeg_std_error, which fills in the default handlers and would overwrite it.
    error.manager.error_exit = OnJpegError;
    Picture picture;
    // The jump target must be set before the first libjpeg call that can fail. `info` starts
    // zeroed, so destroying it is valid even if its creation failed.
    if (setjmp(error.escape)) {
        jpeg_destroy_decompress(&info);
        return std::nullopt;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, in.get());
    jpeg_read_header(&info, TRUE);
    // Reading the header picks a default output colour space, so the choice comes after it and
    // before decompression starts; it fixes three bytes a pixel.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    picture.width = int(info.output_width);
    picture.height = int(info.output_height);
    picture.rgb.resize(std::size_t(picture.width) * picture.height * 3);
    while (info.output_scanline < info.output_height) {
        // libjpeg advances output_scanline as rows are read. At width 100, row 2 starts at byte
        // 600.
        JSAMPROW row = picture.rgb.data() + std::size_t(info.output_scanline) * picture.width * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return picture;
}

void WriteFile(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary);
    out << text;
}

std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void CopyProgram(const fs::path& from, const fs::path& to) {
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    // Replaces the mode with 0755, whatever the source's was.
    fs::permissions(to, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
}

}  // namespace e2e
