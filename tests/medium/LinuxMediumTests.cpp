// The Linux launcher from each image, mounted as the desktop mounts it and
// started as its file manager runs the autostart file.
#include "LauncherFixture.h"
#include "Media.h"

#include <sys/stat.h>
#include <unistd.h>

#include <map>

namespace medium {
namespace {

class LinuxMediumTest : public LauncherTest, public testing::WithParamInterface<FileSystem> {
protected:
    virtual bool WithoutInstaller() const { return false; }

    fs::path PrepareMedium() override {
        mounted_.emplace(GetParam(), ImageOf(Payload::Native, GetParam()), WithoutInstaller());
        // Fatal, so that no test runs without its medium.
        if (mounted_->root().empty()) [&] { FAIL() << mounted_->error(); }();
        return mounted_->root();
    }

    void TearDown() override {
        LauncherTest::TearDown();
        mounted_.reset();
    }

    // GNOME's file manager, asked to run a medium's software, finds neither an
    // executable .autorun nor autorun and runs "/bin/sh autorun.sh" in the
    // medium's root.
    testing::AssertionResult StartAsTheFileManagerDoes() {
        return Start({}, {"/bin/sh", (medium() / "autorun.sh").string()}, medium());
    }

    std::optional<MountedImage> mounted_;
};

TEST_P(LinuxMediumTest, ShowsTheBitsOfTheDesktopsDefaultMount) {
    // Which files show an execute bit, as the kernel's driver would show them.
    const std::map<FileSystem, std::map<std::string, bool>> executable = {
        {FileSystem::Iso9660,
         {{"Autorun", true}, {"autorun.sh", true}, {"ReadMe.txt", false}, {"Velmora/Setup.exe", true},
          {"autorun.inf", false}}},
        {FileSystem::Fat32,
         {{"Autorun", false}, {"autorun.sh", false}, {"ReadMe.txt", false}, {"Velmora/Setup.exe", true},
          {"Autorun.exe", true}, {"autorun.inf", false}}},
        {FileSystem::ExFat,
         {{"Autorun", true}, {"autorun.sh", true}, {"ReadMe.txt", true}, {"Velmora/Setup.exe", true},
          {"autorun.inf", true}}},
    };
    for (const auto& [file, bit] : executable.at(GetParam())) {
        struct stat info;
        ASSERT_EQ(stat((medium() / file).c_str(), &info), 0) << file;
        EXPECT_EQ((info.st_mode & 0111) != 0, bit) << file << " mode " << std::oct << (info.st_mode & 07777);
        EXPECT_EQ(access((medium() / file).c_str(), X_OK) == 0, bit) << file << ": the access check disagrees";
    }
}

TEST_P(LinuxMediumTest, TheAutostartFileShowsTheLauncherTitledAutorun) {
    ASSERT_TRUE(StartAsTheFileManagerDoes());
    EXPECT_EQ(screen_.NetTitle(window()), "Autorun");
    EXPECT_EQ(screen_.LegacyTitle(window()), "Autorun");
    Keys({"Escape"});
    EXPECT_EQ(WaitForExit(), 0);
}

TEST_P(LinuxMediumTest, InstalareVelmoraStartsTheInstallerInItsFolder) {
    ASSERT_TRUE(StartAsTheFileManagerDoes());
    Click(kB1);
    const std::vector<Record> started = WaitForRecords(1);
    ASSERT_EQ(started.size(), 1u) << "the installer was not started";
    EXPECT_EQ(started[0].program, "Setup.exe");
    EXPECT_EQ(started[0].argv, std::vector<std::string>{Installer().string()});
    EXPECT_EQ(started[0].folder, (medium() / "Velmora").string());
    Keys({"Escape"});
    EXPECT_EQ(WaitForExit(), 0);
}

// On exFAT the read-me shows an execute bit; it still opens as a document.
TEST_P(LinuxMediumTest, InformatiiOpensTheReadMeInTheViewerWorkingInTheRoot) {
    ASSERT_TRUE(StartAsTheFileManagerDoes());
    Click(kB2);
    const std::vector<Record> started = WaitForRecords(1);
    ASSERT_EQ(started.size(), 1u) << "the read-me was not opened";
    EXPECT_EQ(started[0].program, "viewer");
    EXPECT_EQ(started[0].argv, (std::vector<std::string>{started[0].argv.at(0), ReadMe().string()}));
    EXPECT_EQ(started[0].folder, medium().string());
    Keys({"Escape"});
    EXPECT_EQ(WaitForExit(), 0) << "a message box held the launcher";
}

INSTANTIATE_TEST_SUITE_P(Images, LinuxMediumTest, testing::ValuesIn(kFileSystems),
                         testing::PrintToStringParamName());

class LinuxMediumWithoutInstallerTest : public LinuxMediumTest {
protected:
    bool WithoutInstaller() const override { return true; }
};

TEST_P(LinuxMediumWithoutInstallerTest, SaysTheInstallerIsMissing) {
    ASSERT_TRUE(StartAsTheFileManagerDoes());
    Click(kB1);
    const std::optional<WindowId> box = WaitForMessageBox();
    ASSERT_TRUE(box) << "no message box";
    EXPECT_EQ(screen_.NetTitle(*box), "Autorun");
    EXPECT_TRUE(ReadRecords(records()).empty()) << "something was started";
    Keys({"Return"});
    ASSERT_TRUE(MessageBoxGone());
    Keys({"Escape"});
    EXPECT_EQ(WaitForExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Images, LinuxMediumWithoutInstallerTest, testing::ValuesIn(kFileSystems),
                         testing::PrintToStringParamName());

}  // namespace
}  // namespace medium
