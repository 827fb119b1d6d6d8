// Media that fight back: links, read-only folders, files that are folders,
// dangling, unreadable or not executable, files that vanish as they are
// started, and folder names a program may choke on. Each ends one clear way,
// starts nothing else and leaves the window usable.
#include "Fixture.h"
#include "Mounts.h"

#include <atomic>
#include <climits>
#include <cstdio>
#include <thread>

namespace rel {
namespace {

enum class Break {
    None,
    ProgramThroughLink,  // the medium's Autorun links to a program on another medium
    MediumThroughLink,   // the medium's folder is a link to the real one
    ReadOnly,
    NoInstaller,
    NoReadMe,
    InstallerNotExecutable,
    InstallerUnreadable,
    ReadMeUnreadable,
    InstallerDangling,
    ReadMeDangling,
    InstallerLinksToAFolder,
    InstallerLinksToItself,
    InstallerBeyondPathMax,  // the program's own path fits, the installer's does not
};

enum class Outcome {
    Installer,        // started, from the program's real folder
    ReadMe,           // opened with the viewer
    Report,           // a message box, nothing started
    ViewerOrNothing,  // the viewer gets the installer, or nothing at all happens
    OpensOrReports,   // the viewer gets the read-me, or a message box says it cannot
};

struct Hostile {
    const char* name;
    Break fault;
    const char* key;  // "i" installs, "n" opens the read-me
    Outcome outcome;
    std::string medium = "kit";
};
void PrintTo(const Hostile& h, std::ostream* out) { *out << h.name; }

// Folder names of about `total` bytes in all, each as long as a name may be.
std::string NestedName(std::size_t total) {
    std::string name;
    for (int level = 1; name.size() + 255 < total; ++level) {
        std::string part = "level" + std::to_string(level) + "-";
        part.resize(254, 'x');
        name += part + "/";
    }
    return name + std::string(total - name.size(), 'k');
}

const char* const kInvalidUtf8 = "kit \xff\xfe \xc3\x28 \xed\xa0\x80 \xf8\x88\x80\x80\x80 end";

class HostileMediumTest : public ReliabilityTest, public testing::WithParamInterface<Hostile> {
protected:
    std::string MediumName() const override { return GetParam().medium; }

    void TearDown() override {
        ReliabilityTest::TearDown();
        readOnly_.reset();
        // Paths past PATH_MAX defeat remove_all: bring the medium back first.
        if (!deep_.empty()) {
            fs::remove(medium());
            fs::rename(deep_, medium());
        }
    }

    void Make(Break fault) {
        const fs::path installer = Installer(), readMe = ReadMe();
        switch (fault) {
            case Break::None: break;
            case Break::ProgramThroughLink: {
                // The real program lies elsewhere, with its own installer; the
                // medium's installer beside the link is a decoy.
                const fs::path real = root_.path() / "real";
                fs::create_directories(real / "Velmora");
                fs::rename(medium() / "Autorun", real / "Autorun");
                CopyProgram(RECORDER_PROGRAM, real / "Velmora" / "Setup.exe");
                WriteFile(real / "ReadMe.txt", "elsewhere\n");
                fs::create_symlink(real / "Autorun", medium() / "Autorun");
                break;
            }
            case Break::MediumThroughLink: {
                const fs::path real = root_.path() / "real kit";
                fs::rename(medium(), real);
                fs::create_directory_symlink(real, medium());
                break;
            }
            case Break::ReadOnly:
                readOnly_.emplace(medium());
                ASSERT_TRUE(readOnly_->effective()) << "the medium could not be made read-only here";
                break;
            case Break::NoInstaller: fs::remove(installer); break;
            case Break::NoReadMe: fs::remove(readMe); break;
            case Break::InstallerNotExecutable: fs::permissions(installer, fs::perms(0644)); break;
            case Break::InstallerUnreadable: fs::permissions(installer, fs::perms::none); break;
            case Break::ReadMeUnreadable: fs::permissions(readMe, fs::perms::none); break;
            case Break::InstallerDangling:
                fs::remove(installer);
                fs::create_symlink(medium() / "Velmora" / "gone.exe", installer);
                break;
            case Break::ReadMeDangling:
                fs::remove(readMe);
                fs::create_symlink(medium() / "gone.txt", readMe);
                break;
            case Break::InstallerLinksToAFolder:
                fs::remove(installer);
                fs::create_directory_symlink(medium(), installer);
                break;
            case Break::InstallerLinksToItself:
                fs::remove(installer);
                fs::create_symlink(installer, installer);
                break;
            case Break::InstallerBeyondPathMax: {
                // Moved under folders long enough that the installer's path
                // passes PATH_MAX while the program's does not; the medium's
                // old place links there.
                const std::string tail = "/Velmora/Setup.exe";
                const std::size_t wanted = PATH_MAX + 2 - tail.size();
                const fs::path base = root_.path() / "deep";
                deep_ = base / NestedName(wanted - base.string().size() - 1);
                ASSERT_EQ(deep_.string().size(), wanted);
                fs::create_directories(deep_.parent_path());
                fs::rename(medium(), deep_);
                fs::create_directory_symlink(deep_, medium());
                break;
            }
        }
    }

    // Where the program really is: FExeDir must be that.
    fs::path RealFolder() const {
        char path[PATH_MAX];
        return realpath((medium() / "Autorun").c_str(), path) ? fs::path(path).parent_path() : fs::path();
    }

    std::optional<ReadOnlyFolder> readOnly_;
    fs::path deep_;
};

TEST_P(HostileMediumTest, EndsOneClearWayAndStaysUsable) {
    const Hostile& h = GetParam();
    Make(h.fault);
    if (HasFatalFailure()) return;
    const fs::path real = RealFolder();
    ASSERT_TRUE(Start());
    Keys({h.key});

    switch (h.outcome) {
        case Outcome::Installer: {
            const std::vector<Record> started = WaitForRecords(1);
            ASSERT_EQ(started.size(), 1u) << "nothing started";
            EXPECT_EQ(started[0].program, "Setup.exe");
            EXPECT_EQ(started[0].argv, std::vector<std::string>{(real / "Velmora" / "Setup.exe").string()});
            break;
        }
        case Outcome::ReadMe: {
            const std::vector<Record> started = WaitForRecords(1);
            ASSERT_EQ(started.size(), 1u) << "nothing started";
            EXPECT_EQ(started[0].program, "viewer");
            EXPECT_EQ(started[0].argv.size(), 2u);
            if (started[0].argv.size() == 2) {
                EXPECT_EQ(started[0].argv[1], (real / "ReadMe.txt").string());
            }
            break;
        }
        case Outcome::Report:
            EXPECT_TRUE(WaitForMessageBox()) << "no message box";
            EXPECT_EQ(DismissMessageBoxes(), 1);
            break;
        case Outcome::ViewerOrNothing:
        case Outcome::OpensOrReports: {
            const bool reports = h.outcome == Outcome::OpensOrReports;
            bool boxShown = false;
            Eventually([&] { return (boxShown = MessageBoxUp()) || !ReadRecords(records()).empty(); }, 2s);
            for (const Record& r : ReadRecords(records())) EXPECT_EQ(r.program, "viewer");
            if (boxShown) {
                EXPECT_TRUE(reports) << "a failed installer start is never reported";
                EXPECT_EQ(DismissMessageBoxes(), 1);
            }
            break;
        }
    }
    const std::size_t expected = h.outcome == Outcome::Report ? 0 : ReadRecords(records()).size();
    EXPECT_LE(expected, 1u);
    EXPECT_EQ(WaitForRecords(expected + 1, 1s).size(), expected) << "more was started";
    EXPECT_FALSE(MessageBoxUp());

    EXPECT_TRUE(AtRest());
    EXPECT_TRUE(Answers());
    Keys({"Escape"});
    EXPECT_EQ(WaitForExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Media, HostileMediumTest,
    testing::Values(
        Hostile{"ProgramThroughLink", Break::ProgramThroughLink, "i", Outcome::Installer},
        Hostile{"ProgramThroughLinkReadMe", Break::ProgramThroughLink, "n", Outcome::ReadMe},
        Hostile{"MediumThroughLink", Break::MediumThroughLink, "i", Outcome::Installer},
        Hostile{"ReadOnly", Break::ReadOnly, "i", Outcome::Installer},
        Hostile{"ReadOnlyReadMe", Break::ReadOnly, "n", Outcome::ReadMe},
        Hostile{"InstallerNotExecutable", Break::InstallerNotExecutable, "i", Outcome::ViewerOrNothing},
        Hostile{"InstallerUnreadable", Break::InstallerUnreadable, "i", Outcome::ViewerOrNothing},
        Hostile{"ReadMeUnreadable", Break::ReadMeUnreadable, "n", Outcome::OpensOrReports},
        Hostile{"InstallerDangling", Break::InstallerDangling, "i", Outcome::Report},
        Hostile{"ReadMeDangling", Break::ReadMeDangling, "n", Outcome::Report},
        Hostile{"InstallerLinksToAFolder", Break::InstallerLinksToAFolder, "i", Outcome::Report},
        Hostile{"InstallerLinksToItself", Break::InstallerLinksToItself, "i", Outcome::Report},
        Hostile{"NewlinesNoInstaller", Break::NoInstaller, "i", Outcome::Report, "kit\nline two\n"},
        Hostile{"LeadingDashNoReadMe", Break::NoReadMe, "n", Outcome::Report, "-kit/--readme"},
        Hostile{"InvalidUtf8", Break::None, "i", Outcome::Installer, kInvalidUtf8},
        Hostile{"InvalidUtf8ReadMe", Break::None, "n", Outcome::ReadMe, kInvalidUtf8},
        Hostile{"InvalidUtf8NoInstaller", Break::NoInstaller, "i", Outcome::Report, kInvalidUtf8},
        Hostile{"NearPathMax", Break::None, "i", Outcome::Installer, NestedName(4000)},
        Hostile{"NearPathMaxReadMe", Break::None, "n", Outcome::ReadMe, NestedName(4000)},
        Hostile{"NearPathMaxNoInstaller", Break::NoInstaller, "i", Outcome::Report, NestedName(4000)},
        Hostile{"InstallerBeyondPathMax", Break::InstallerBeyondPathMax, "i", Outcome::Report},
        Hostile{"ReadMeJustWithinPathMax", Break::InstallerBeyondPathMax, "n", Outcome::ReadMe}),
    [](const auto& info) { return std::string(info.param.name); });

// The file removed and put back, over and over, while it is being started:
// each press may start it, report it missing or find nothing to open.
struct Race {
    const char* name;
    const char* key;
    bool installer;
};
void PrintTo(const Race& r, std::ostream* out) { *out << r.name; }

class VanishingFileTest : public ReliabilityTest, public testing::WithParamInterface<Race> {};

TEST_P(VanishingFileTest, NeitherCrashesNorHangs) {
    constexpr int kPresses = 40;
    const fs::path file = GetParam().installer ? Installer() : ReadMe();
    const fs::path spare = root_.path() / "spare";
    fs::copy_file(file, spare);
    ASSERT_TRUE(Start());

    std::atomic<bool> stop{false};
    std::atomic<int> flips{0};
    std::thread racer([&] {
        std::error_code ignored;
        while (!stop) {
            fs::remove(file, ignored);
            fs::copy_file(spare, file, ignored);
            ++flips;
        }
    });
    int reports = 0;
    for (int i = 0; i < kPresses; ++i) {
        input_.Tap(GetParam().key);
        input_.Sync();
        std::this_thread::sleep_for(30ms);
        if (MessageBoxUp()) reports += DismissMessageBoxes();
    }
    stop = true;
    racer.join();
    reports += DismissMessageBoxes();

    EXPECT_FALSE(WaitForExit(0s)) << "the launcher ended";
    const std::size_t started = ReadRecords(records()).size();
    std::printf("%s: %d presses, %zu started, %d reported, %d removals\n", GetParam().name, kPresses, started,
                reports, flips.load());
    EXPECT_LE(started + std::size_t(reports), std::size_t(kPresses));
    EXPECT_TRUE(AtRest());
    EXPECT_TRUE(Answers());
}

INSTANTIATE_TEST_SUITE_P(Races, VanishingFileTest,
                         testing::Values(Race{"Installer", "i", true}, Race{"ReadMe", "n", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rel
