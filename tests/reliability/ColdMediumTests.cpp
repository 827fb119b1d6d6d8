// The launcher started from a medium just inserted: served by the drive
// model of the benchmarks (bench/medium/medium.cpp, a FUSE file system that
// writes down every request), freshly mounted, so that nothing of the
// program is in memory and it reads its own file ahead before it runs. Each
// way a desktop starts it from there, the window is titled after the
// program, the installer is started from the program's real folder, and
// nothing on the medium but the program itself is looked at before a
// button asks for it.
#include "Fixture.h"
#include "Mounts.h"

#include <sys/mount.h>

#include <csignal>
#include <fstream>
#include <limits>
#include <sstream>

namespace rel {
namespace {

// The dynamic loader that autorun.sh runs the launcher through where the
// medium shows no execute bits (the program's own PT_INTERP).
constexpr const char* kLoader = "/lib64/ld-linux-x86-64.so.2";

// The drive model serving `disc` as a USB stick at `mount` (its files
// shown as a desktop mounts FAT when `showexec`), writing down each request
// in `log` and making `ready` once mounted.
std::vector<std::string> DriveModel(const fs::path& disc, const fs::path& mount, const fs::path& log,
                                    const fs::path& ready, bool showexec) {
    std::vector<std::string> argv = {COLD_MEDIUM, "--usb", "--log", log.string(), "--ready", ready.string()};
    if (showexec) argv.push_back("--showexec");
    argv.push_back(disc.string());
    argv.push_back(mount.string());
    return argv;
}

enum class Way {
    Directly,              // a file manager's double-click, or autorun.sh with the bit there
    ThroughALink,          // a link elsewhere to the program on the medium
    ThroughTheLoader,      // autorun.sh on a FAT stick: no execute bit, the loader by a relative name
    ThroughTheLoaderByLink,  // the loader given a link elsewhere, by its full name
};

struct ColdStart {
    const char* name;
    Way way;
    bool showexec;  // the medium shown as a desktop mounts FAT: execute bits only on .exe
};
void PrintTo(const ColdStart& c, std::ostream* out) { *out << c.name; }

class ColdMediumTest : public ReliabilityTest, public testing::WithParamInterface<ColdStart> {
protected:
    // The prepared medium stays where it was made and is served from there;
    // what the launcher sees is the drive model's mount of it.
    fs::path PrepareMedium() override {
        const fs::path disc = LauncherTest::PrepareMedium();
        if (!PrivateMounts()) {
            ADD_FAILURE() << "a FUSE mount needs root and a mount namespace of the tests' own";
            return disc;
        }
        mount_ = root_.path() / "mounted";
        log_ = root_.path() / "medium.log";
        const fs::path ready = root_.path() / "medium.ready";
        fs::create_directories(mount_);
        model_ = Process::Start(DriveModel(disc, mount_, log_, ready, GetParam().showexec), Environment({}),
                                root_.path() / "medium.stderr");
        if (!model_.started() || !Eventually([&] { return fs::exists(ready); }, 10s)) {
            ADD_FAILURE() << "the drive model did not mount: " << ReadText(root_.path() / "medium.stderr");
            return disc;
        }
        return mount_;
    }

    void TearDown() override {
        ReliabilityTest::TearDown();  // the launcher and what it started end first
        if (model_.started()) {
            kill(model_.pid(), SIGTERM);  // it unmounts, then ends
            model_.Wait(5s);
            model_ = Process();
        }
        if (!mount_.empty()) umount2(mount_.c_str(), MNT_DETACH);
    }

    // Names the launcher had the medium look up, or folders it listed, other
    // than its own file, so far.
    std::vector<std::string> OthersLookedAt() const {
        std::vector<std::string> others;
        std::ifstream log(log_);
        std::string line;
        while (std::getline(log, line)) {
            std::istringstream fields(line);
            std::string at, what, path;
            fields >> at >> what >> path;
            if ((what == "name" || what == "list") && path != "/Autorun") others.push_back(what + " " + path);
        }
        return others;
    }

    // The command and working folder that start the launcher the way asked.
    std::pair<std::vector<std::string>, fs::path> Command() const {
        const fs::path program = medium() / "Autorun";
        const fs::path link = root_.path() / "elsewhere" / "Autorun";
        if (GetParam().way == Way::ThroughALink || GetParam().way == Way::ThroughTheLoaderByLink) {
            fs::create_directories(link.parent_path());
            fs::create_symlink(program, link);
        }
        switch (GetParam().way) {
            case Way::Directly: return {{program.string()}, {}};
            case Way::ThroughALink: return {{link.string()}, {}};
            case Way::ThroughTheLoader: return {{kLoader, "./Autorun"}, medium()};
            case Way::ThroughTheLoaderByLink: return {{kLoader, link.string()}, {}};
        }
        return {};
    }

    fs::path mount_, log_;
    Process model_;
};

TEST_P(ColdMediumTest, FindsItsOwnFolderKeepsItsTitleAndLooksAtNothingElse) {
    if (HasFailure()) return;
    if (GetParam().showexec) {
        ASSERT_EQ(fs::status(medium() / "Autorun").permissions() & fs::perms::owner_exec, fs::perms::none)
            << "the FAT view shows the launcher executable";
    }
    const auto [command, folder] = Command();
    ASSERT_TRUE(Start({}, command, folder));
    EXPECT_EQ(screen_.NetTitle(window()), "Autorun");
    EXPECT_EQ(screen_.LegacyTitle(window()), "Autorun");
    EXPECT_EQ(OthersLookedAt(), std::vector<std::string>{}) << "looked at the medium before a button asked";

    Keys({"i"});
    const std::vector<Record> started = WaitForRecords(1);
    ASSERT_EQ(started.size(), 1u) << "the installer was not started";
    EXPECT_EQ(started[0].program, "Setup.exe");
    // The program's real folder: the medium, not the link's or the loader's.
    const fs::path real = fs::canonical(mount_);
    EXPECT_EQ(started[0].argv, std::vector<std::string>{(real / "Velmora" / "Setup.exe").string()});
    EXPECT_EQ(started[0].folder, (real / "Velmora").string());
    Keys({"Escape"});
    EXPECT_EQ(WaitForExit(), 0);
}

// The drive model's mount must not outlive it, however it ends: told to stop
// (SIGTERM, what the bench sends), or when whatever started it dies first.
class DriveModelTest : public testing::Test {
protected:
    bool Mounted() const {
        std::ifstream mounts("/proc/self/mounts");
        std::string device, point;
        while (mounts >> device >> point) {
            if (point == mount_.string()) return true;
            mounts.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
        }
        return false;
    }

    // Starts the model itself, or through a shell that waits for it, so
    // that the shell is what started it.
    Process StartModel(bool underAShell) {
        fs::create_directories(disc_);
        fs::create_directories(mount_);
        fs::remove(ready_);
        std::vector<std::string> argv = DriveModel(disc_, mount_, root_.path() / "medium.log", ready_, false);
        if (underAShell) argv.insert(argv.begin(), {"/bin/sh", "-c", "\"$0\" \"$@\" & wait"});
        Process started = Process::Start(argv, Environment({}));
        EXPECT_TRUE(Eventually([&] { return fs::exists(ready_); }, 10s)) << "the drive model did not mount";
        EXPECT_TRUE(Mounted());
        return started;
    }

    void TearDown() override {
        if (Mounted()) umount2(mount_.c_str(), MNT_DETACH);
    }

    TempFolder root_;
    fs::path disc_ = root_.path() / "disc", mount_ = root_.path() / "mounted", ready_ = root_.path() / "ready";
};

TEST_F(DriveModelTest, LeavesNothingMountedWhenStoppedOrOrphaned) {
    ASSERT_TRUE(PrivateMounts()) << "a FUSE mount needs root and a mount namespace of the tests' own";
    {
        Process model = StartModel(false);
        kill(model.pid(), SIGTERM);
        EXPECT_EQ(model.Wait(5s), 0) << "the model did not end when told to";
        EXPECT_FALSE(Mounted()) << "stopped, it left its mount";
    }
    {
        Process shell = StartModel(true);
        kill(shell.pid(), SIGKILL);
        shell.Wait(5s);
        EXPECT_TRUE(Eventually([&] { return !Mounted(); }, 5s)) << "orphaned, it left its mount";
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, ColdMediumTest,
                         testing::Values(ColdStart{"Directly", Way::Directly, false},
                                         ColdStart{"ThroughALink", Way::ThroughALink, false},
                                         ColdStart{"ThroughTheLoaderFromFat", Way::ThroughTheLoader, true},
                                         ColdStart{"ThroughTheLoaderByALink", Way::ThroughTheLoaderByLink, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rel
