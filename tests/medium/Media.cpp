/*
 * Builds the payloads and images the medium tests use, runs the tools they need and mounts the
 * images for them. ImageOf and TreeOf go through MadeFor, which writes a payload and has
 * make-medium turn it into a medium once per payload, then answers from its cache. The image path
 * goes to a MountedImage, which stacks FUSE and bind mounts until the permission bits are right
 * and records each one so that its destructor can undo them. Failures travel as empty paths,
 * non-zero exits or an error text rather than as test assertions.
 */
#include "Media.h"

#include <sys/mount.h>

#include <cstdlib>
#include <map>

namespace medium {

// The names become folder names and, through PrintTo, parts of test names, so they must stay plain
// letters and digits.
const char* NameOf(FileSystem fileSystem) {
    switch (fileSystem) {
        case FileSystem::Iso9660: return "Iso9660";
        case FileSystem::Fat32: return "Fat32";
        case FileSystem::ExFat: return "ExFat";
    }
    return "?";
}

namespace {

// An unset variable and an empty one look the same to the callers; building a std::string from the
// null that getenv returns would be undefined.
std::string Setting(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// These must match the file names make-medium writes into its output folder, since ImageOf only
// joins them to that folder.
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
    // Static, so that the images last as long as the cached paths that point into it.
    static const TempFolder media;
    static std::map<Payload, fs::path> made;
    auto found = made.find(payload);
    if (found == made.end()) {
        const fs::path folder = media.path() / std::to_string(int(payload));
        WritePayload(payload, folder / "payload");
        const bool ok = MakeMedium({}, folder / "payload", folder / "out");
        // A failure is cached too, as an empty path, so later tests fail at once instead of
        // running make-medium again.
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
    if (payload == Payload::Windows) {
        // Built once per test program; without it the payload has no
        // installer and make-medium refuses it, which fails the tests.
        static const TempFolder built;
        static const bool made = RunTool({"makensis", "-V2", "-DOUTFILE=" + (built.path() / "Setup.exe").string(),
                                          INSTALLER_NSI})
                                     .exit == 0;
        // copy_file refuses to overwrite an existing file, so each call needs a folder that does
        // not hold a Setup.exe yet.
        if (made) fs::copy_file(built.path() / "Setup.exe", folder / "Velmora" / "Setup.exe");
    }
}

bool MakeMedium(const std::vector<std::string>& options, const fs::path& payload, const fs::path& output) {
    std::vector<std::string> arguments = options;
    arguments.push_back(payload.string());
    arguments.push_back(output.string());
    return RunMakeMediumWithLaunchers(arguments).exit == 0;
}

Ran RunTool(const std::vector<std::string>& argv, const EnvironmentChanges& changes, const fs::path& folder,
            Clock::duration timeout) {
    const TempFolder scratch;
    const fs::path out = scratch.path() / "stdout", err = scratch.path() / "stderr";
    Process process = Process::Start(argv, Environment(changes), err, folder, out);
    Ran ran;
    if (!process.started()) return ran;
    // A run that outlasts its timeout gets the same -1 as one that never started, but what it
    // wrote so far is still read below.
    ran.exit = process.Wait(timeout).value_or(-1);
    ran.out = fs::exists(out) ? ReadText(out) : "";
    ran.err = fs::exists(err) ? ReadText(err) : "";
    return ran;
}

Ran RunMakeMedium(const std::vector<std::string>& arguments, const EnvironmentChanges& changes,
                  const fs::path& folder) {
    std::vector<std::string> argv{MAKE_MEDIUM};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return RunTool(argv, changes, folder, 300s);
}

Ran RunMakeMediumWithLaunchers(const std::vector<std::string>& arguments, const EnvironmentChanges& changes) {
    // An unset AUTORUN_EXE still passes an empty argument after --windows, so the arguments that
    // follow keep their places.
    std::vector<std::string> all{"--linux", AUTORUN_PROGRAM, "--windows", Setting("AUTORUN_EXE")};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return RunMakeMedium(all, changes);
}

std::map<std::string, unsigned> ExFatRootAttributes(const fs::path& image) {
    std::map<std::string, unsigned> found;
    const std::string bytes = ReadText(image);
    // Reads a little-endian number: bytes 78 56 34 12 give 0x12345678. Past the end of the image
    // it gives 0, which also ends the cluster walk below.
    auto u32 = [&](std::size_t at) {
        return at + 4 > bytes.size() ? 0u
                                     : unsigned(uint8_t(bytes[at])) | unsigned(uint8_t(bytes[at + 1])) << 8 |
                                           unsigned(uint8_t(bytes[at + 2])) << 16 |
                                           unsigned(uint8_t(bytes[at + 3])) << 24;
    };
    // The size check covers the fixed header offsets read directly below, up to byte 109.
    if (bytes.size() < 512 || bytes.compare(3, 8, "EXFAT   ") != 0) return found;
    // Both sizes are stored as powers of two: 9 gives sectors of 512 bytes, and a further 3 gives
    // clusters of 4096.
    const std::size_t sector = std::size_t(1) << uint8_t(bytes[108]);
    const std::size_t cluster = sector << uint8_t(bytes[109]);
    const std::size_t fat = u32(80) * sector, heap = u32(88) * sector;
    // The root folder's clusters, in the order the FAT chains them.
    std::string root;
    // Clusters are numbered from 2, so with 4096-byte clusters number 5 starts 12288 bytes into
    // the heap. Values from 0xFFFFFFF7 up mark a bad cluster or the chain's end, and the 64 MiB
    // cap stops a chain that loops back over its own data.
    for (unsigned number = u32(96); number >= 2 && number < 0xFFFFFFF7u && root.size() < (64u << 20);
         number = u32(fat + std::size_t(number) * 4))
        root += bytes.substr(heap + (number - 2) * cluster, cluster);
    // A file takes a set of 32-byte entries: 0x85, a stream entry, then name entries. The bound of
    // 64 keeps the first two readable, and a type of 0 ends the folder. Other types, such as the
    // volume label or deleted entries, are stepped over singly.
    for (std::size_t at = 0; at + 64 <= root.size() && root[at] != 0;) {
        if (uint8_t(root[at]) != 0x85) {
            at += 32;
            continue;
        }
        const unsigned secondaries = uint8_t(root[at + 1]);
        const unsigned attributes = unsigned(uint8_t(root[at + 4])) | unsigned(uint8_t(root[at + 5])) << 8;
        const unsigned length = uint8_t(root[at + 32 + 3]);
        std::u16string name;
        // Entry 1 is the stream entry, so the name starts at entry 2, with 15 UTF-16 units in
        // each.
        for (unsigned entry = 2; entry <= secondaries && at + 32 * entry + 32 <= root.size(); ++entry)
            for (std::size_t c = 2; c < 32; c += 2)
                name += char16_t(uint8_t(root[at + 32 * entry + c]) | uint8_t(root[at + 32 * entry + c + 1]) << 8);
        // Cuts the padding: a name of 20 characters fills two entries, 30 units, and is cut to 20.
        // The min keeps a set that runs past the folder's end from being padded with nulls.
        name.resize(std::min<std::size_t>(name.size(), length));
        std::string ascii;
        for (char16_t c : name) ascii += c < 0x80 ? char(c) : '?';
        found[ascii] = attributes;
        // Skips the whole set; with three secondaries that is 128 bytes.
        at += 32 * (secondaries + 1);
    }
    return found;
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
    const Ran ran = RunTool(argv, {{"LC_ALL", "C.UTF-8"}}, {}, 60s);
    if (ran.exit != 0) return std::nullopt;
    return ran.out;
}

// Failures return normally instead of throwing, so the destructor still runs and undoes the mounts
// made before the failure.
MountedImage::MountedImage(FileSystem fileSystem, const fs::path& image, bool withoutInstaller) {
    const std::string mounts = Setting("AUTORUN_MEDIUM_MOUNTS");
    if (mounts.empty()) {
        error_ = "AUTORUN_MEDIUM_MOUNTS is not set: run through in-private-mounts.sh";
        return;
    }
    if (image.empty() || !fs::exists(image)) {
        error_ = "no image " + image.string() + ": scripts/make-medium failed";
        return;
    }
    // The counter gives every mount its own folder, such as Fat32-3, even when tests mount the
    // same image again.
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
            // Three views of one image: raw as fusefat shows it, plain with files 0644 and folders
            // 0755 (a+D adds execute for folders), and executable with 0755 throughout. The last
            // one supplies the files BindExecutables lays over plain.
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
            // A mask of 0022 taken from 0777 leaves 0755.
            if (Mount({"mount.exfat-fuse", "-o", "ro,fmask=0022,dmask=0022", image.string(), stick.string()}, stick,
                      {{"LD_PRELOAD", FUSEBLK_ON_FILE}}))
                root_ = stick;
            break;
        }
    }
    if (withoutInstaller && !root_.empty()) {
        // Binding an empty folder over Velmora hides its content without writing to the read-only
        // medium.
        const fs::path empty = NewPoint("empty"), installerFolder = root_ / "Velmora";
        if (mount(empty.c_str(), installerFolder.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            error_ = "cannot hide " + installerFolder.string();
            root_.clear();
            return;
        }
        mounts_.push_back(installerFolder);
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
    // Recorded only after success, so the destructor does not try to unmount a point that never
    // was mounted.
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
        // For example, executable/Velmora/Setup.exe is bound over plain/Velmora/Setup.exe.
        const fs::path target = plain / fs::relative(it->path(), executable);
        if (mount(it->path().c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            error_ = "cannot bind " + target.string();
            return false;
        }
        mounts_.push_back(target);
        // Linux ignores MS_RDONLY on the call that creates a bind mount, so making it read-only
        // takes this second remount.
        mount(nullptr, target.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr);
    }
    return !error;
}

// Unmounts in reverse, because later mounts sit on earlier ones and a covered or busy one refuses.
// MNT_DETACH then takes a busy mount out of the tree at once. The folder goes last, so that
// remove_all meets empty mount points rather than the medium's files.
MountedImage::~MountedImage() {
    for (auto it = mounts_.rbegin(); it != mounts_.rend(); ++it)
        if (umount2(it->c_str(), 0) != 0) umount2(it->c_str(), MNT_DETACH);
    std::error_code ignored;
    if (!folder_.empty()) fs::remove_all(folder_, ignored);
}

}  // namespace medium
