#include "Media.h"

#include <sys/mount.h>

#include <cstdlib>
#include <map>

namespace medium {

const char* NameOf(FileSystem fileSystem) {
    switch (fileSystem) {
        case FileSystem::Iso9660: return "Iso9660";
        case FileSystem::Fat32: return "Fat32";
        case FileSystem::ExFat: return "ExFat";
    }
    return "?";
}

namespace {

std::string Setting(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

const char* ImageName(FileSystem fileSystem) {
    switch (fileSystem) {
        case FileSystem::Iso9660: return "Velmora5.iso";
        case FileSystem::Fat32: return "Velmora5-fat32.img";
        case FileSystem::ExFat: return "Velmora5-exfat.img";
    }
    return "";
}

// Runs `argv` to its end within `timeout`; true if it ended with 0.
bool Succeeds(const std::vector<std::string>& argv, const EnvironmentChanges& env = {}, Clock::duration timeout = 20s) {
    Process process = Process::Start(argv, Environment(env));
    return process.started() && process.Wait(timeout) == 0;
}

// The output folder of `payload`'s medium, made on first use; empty if
// making it failed.
fs::path MadeFor(Payload payload) {
    static const TempFolder media;
    static std::map<Payload, fs::path> made;
    auto found = made.find(payload);
    if (found == made.end()) {
        const fs::path folder = media.path() / std::to_string(int(payload));
        WritePayload(payload, folder / "payload");
        const bool ok = MakeMedium({}, folder / "payload", folder / "out");
        found = made.emplace(payload, ok ? folder / "out" : fs::path()).first;
    }
    return found->second;
}

}  // namespace

// The payload a product team would hand over, with stand-ins for its files.
void WritePayload(Payload payload, const fs::path& folder) {
    fs::create_directories(folder / "Velmora");
    WriteFile(folder / "ReadMe.txt", "Velmora 5\r\n");
    if (payload == Payload::Native) CopyProgram(RECORDER_PROGRAM, folder / "Velmora" / "Setup.exe");
    if (payload == Payload::Windows) CopyProgram(Setting("AUTORUN_STANDIN_EXE"), folder / "Velmora" / "Setup.exe");
}

bool MakeMedium(const std::vector<std::string>& options, const fs::path& payload, const fs::path& output) {
    std::vector<std::string> argv{MAKE_MEDIUM, "--linux", AUTORUN_PROGRAM, "--windows", Setting("AUTORUN_EXE")};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(payload.string());
    argv.push_back(output.string());
    return Succeeds(argv, {}, 120s);
}

fs::path ImageOf(Payload payload, FileSystem fileSystem) {
    const fs::path made = MadeFor(payload);
    return made.empty() ? fs::path() : made / ImageName(fileSystem);
}

fs::path TreeOf(Payload payload) {
    const fs::path made = MadeFor(payload);
    return made.empty() ? fs::path() : made / "medium";
}

std::string Lowered(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return text;
}

std::optional<std::string> OutputOf(const std::vector<std::string>& argv) {
    const TempFolder scratch;
    const fs::path output = scratch.path() / "output";
    // The shell only redirects; the tool's arguments stay arguments.
    std::vector<std::string> command{"sh", "-c", "out=$1; shift; exec \"$@\" >\"$out\"", "sh", output.string()};
    command.insert(command.end(), argv.begin(), argv.end());
    if (!Succeeds(command)) return std::nullopt;
    return ReadText(output);
}

MountedImage::MountedImage(FileSystem fileSystem, const fs::path& image) {
    const std::string mounts = Setting("AUTORUN_MEDIUM_MOUNTS");
    if (mounts.empty()) {
        error_ = "AUTORUN_MEDIUM_MOUNTS is not set: run through in-private-mounts.sh";
        return;
    }
    if (image.empty() || !fs::exists(image)) {
        error_ = "no image " + image.string() + ": scripts/make-medium failed";
        return;
    }
    static int count = 0;
    folder_ = fs::path(mounts) / (std::string(NameOf(fileSystem)) + "-" + std::to_string(++count));
    fs::create_directories(folder_);

    switch (fileSystem) {
        case FileSystem::Iso9660: {
            const fs::path raw = NewPoint("raw"), disc = NewPoint("disc");
            if (Mount({"fuseiso", image.string(), raw.string()}, raw) &&
                Mount({"bindfs", "-r", raw.string(), disc.string()}, disc))
                root_ = disc;
            break;
        }
        case FileSystem::Fat32: {
            const fs::path raw = NewPoint("raw"), plain = NewPoint("stick"), executable = NewPoint("executable");
            // fusefat talks on stdout; a shell only redirects it, the paths stay arguments.
            if (Mount({"sh", "-c", "exec fusefat -o ro \"$0\" \"$1\" >/dev/null", image.string(), raw.string()},
                      raw) &&
                Mount({"bindfs", "-r", "-p", "0644:a+D", raw.string(), plain.string()}, plain) &&
                Mount({"bindfs", "-r", "-p", "0755", raw.string(), executable.string()}, executable) &&
                BindExecutables(plain, executable))
                root_ = plain;
            break;
        }
        case FileSystem::ExFat: {
            const fs::path stick = NewPoint("stick");
            if (Mount({"mount.exfat-fuse", "-o", "ro,fmask=0022,dmask=0022", image.string(), stick.string()}, stick,
                      {{"LD_PRELOAD", FUSEBLK_ON_FILE}}))
                root_ = stick;
            break;
        }
    }
}

fs::path MountedImage::NewPoint(const char* name) {
    const fs::path point = folder_ / name;
    fs::create_directories(point);
    return point;
}

bool MountedImage::Mount(const std::vector<std::string>& argv, const fs::path& point, const EnvironmentChanges& env) {
    if (!Succeeds(argv, env)) {
        error_ = argv[0] + " could not mount " + point.string();
        return false;
    }
    mounts_.push_back(point);
    return true;
}

// showexec: the files named .exe, .com or .bat show the bits of the
// executable view, each bound over its place in the plain one.
bool MountedImage::BindExecutables(const fs::path& plain, const fs::path& executable) {
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(executable, error); it != fs::recursive_directory_iterator();
         it.increment(error)) {
        const std::string extension = Lowered(it->path().extension().string());
        if (!it->is_regular_file() || (extension != ".exe" && extension != ".com" && extension != ".bat")) continue;
        const fs::path target = plain / fs::relative(it->path(), executable);
        if (mount(it->path().c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            error_ = "cannot bind " + target.string();
            return false;
        }
        mounts_.push_back(target);
        mount(nullptr, target.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr);
    }
    return !error;
}

MountedImage::~MountedImage() {
    for (auto it = mounts_.rbegin(); it != mounts_.rend(); ++it)
        if (umount2(it->c_str(), 0) != 0) umount2(it->c_str(), MNT_DETACH);
    std::error_code ignored;
    if (!folder_.empty()) fs::remove_all(folder_, ignored);
}

}  // namespace medium
