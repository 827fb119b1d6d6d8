// What scripts/make-medium writes: the files Windows and Linux desktops read
// at a medium's root, and the images' file systems and names.
#include "Media.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace medium {
namespace {

// Compares the files make-medium puts at a medium's root byte for byte with texts spelled out here
// or with the files they were made from, then reads the images back with isoinfo, fatlabel,
// exfatlabel and fsck. TreeOf and ImageOf give the medium made from a payload; an empty tree path
// means that the script failed and is ruled out before any file is read. The test of the UTF-16
// form runs the script itself, as it needs another label.
TEST(MediumLayout, AutorunInfIsInTheFormWindowsReads) {
    const fs::path tree = TreeOf(Payload::Native);
    ASSERT_FALSE(tree.empty()) << "scripts/make-medium failed";
    EXPECT_EQ(ReadText(tree / "autorun.inf"),
              "[autorun]\r\nopen=Autorun.exe\r\nicon=Autorun.exe,0\r\nlabel=Velmora 5\r\naction=Velmora 5\r\n");
}

TEST(MediumLayout, ALabelBeyondAsciiMakesAutorunInfUtf16WithItsByteOrderMark) {
    const TempFolder work;
    WritePayload(Payload::Native, work.path() / "payload");
    // The bytes C8 98 are the UTF-8 form of the letter that ends the label. Only the tree is read
    // here, so the images are left out.
    ASSERT_TRUE(MakeMedium({"--no-images", "--label", "Velmora 5 \xC8\x98"}, work.path() / "payload",
                           work.path() / "out"));
    std::string expected("\xFF\xFE", 2);
    for (const char* line : {"[autorun]", "open=Autorun.exe", "icon=Autorun.exe,0", "label=Velmora 5 ",
                             "action=Velmora 5 "}) {
        // Little-endian UTF-16 puts the low byte first, so an ASCII character is followed by a
        // zero: [ becomes 5B 00.
        for (const char* c = line; *c; ++c) expected += std::string{*c, '\0'};
        if (line[0] == 'l' || line[0] == 'a') expected += std::string("\x18\x02", 2);  // U+0218, Ș
        // The length is passed because the text holds zero bytes; without it the string would end
        // after the carriage return.
        expected += std::string("\r\0\n\0", 4);
    }
    EXPECT_EQ(ReadText(work.path() / "out" / "medium" / "autorun.inf"), expected);
}

TEST(MediumLayout, TheRootHoldsBothLaunchersTheAutostartFileAndTheVolumeInfo) {
    const fs::path tree = TreeOf(Payload::Native);
    ASSERT_FALSE(tree.empty()) << "scripts/make-medium failed";
    EXPECT_EQ(ReadText(tree / "Autorun"), ReadText(AUTORUN_PROGRAM));
    EXPECT_EQ(ReadText(tree / "Autorun.exe"), ReadText(std::getenv("AUTORUN_EXE")));
    EXPECT_EQ(ReadText(tree / "Velmora" / "Setup.exe"), ReadText(RECORDER_PROGRAM));
    EXPECT_EQ(ReadText(tree / "ReadMe.txt"), "Velmora 5\r\n");
    EXPECT_EQ(ReadText(tree / "autorun.sh").rfind("#!/bin/sh\n", 0), 0u);
    for (const char* program : {"Autorun", "autorun.sh"}) {
        struct stat info;
        ASSERT_EQ(stat((tree / program).c_str(), &info), 0);
        // The mask drops the file type, so that 0100755 compares as 0755.
        EXPECT_EQ(info.st_mode & 0777, 0755u) << program;
    }
    EXPECT_EQ(ReadText(tree / ".xdg-volume-info"), "[Volume Info]\nName=Velmora 5\nIconFile=.VolumeIcon.ico\n");
    EXPECT_EQ(ReadText(tree / ".VolumeIcon.ico"), ReadText(MAIN_ICON));
}

TEST(MediumImages, TheDiscHasJolietAndRockRidgeAndItsVolumeId) {
    const fs::path iso = ImageOf(Payload::Native, FileSystem::Iso9660);
    const auto descriptor = OutputOf({"isoinfo", "-d", "-i", iso.string()});
    ASSERT_TRUE(descriptor) << "isoinfo cannot read " << iso;
    for (const char* line : {"Volume id: VELMORA_5", "Joliet with UCS level 3 found",
                             "Rock Ridge signatures version 1 found"})
        EXPECT_NE(descriptor->find(line), std::string::npos) << line << " not in:\n" << *descriptor;
    // The names Windows sees, case and length kept.
    const auto joliet = OutputOf({"isoinfo", "-J", "-f", "-i", iso.string()});
    ASSERT_TRUE(joliet);
    // The line end is part of the search, so a longer name or one with a version behind it does
    // not pass.
    for (const char* name : {"/Autorun.exe\n", "/autorun.inf\n", "/ReadMe.txt\n", "/Velmora/Setup.exe\n"})
        EXPECT_NE(joliet->find(name), std::string::npos) << name << " not in:\n" << *joliet;
}

TEST(MediumImages, TheSticksCarryTheirLabels) {
    const auto fat = OutputOf({"fatlabel", ImageOf(Payload::Native, FileSystem::Fat32).string()});
    ASSERT_TRUE(fat);
    EXPECT_EQ(*fat, "VELMORA 5\n");
    const auto exfat = OutputOf({"exfatlabel", ImageOf(Payload::Native, FileSystem::ExFat).string()});
    ASSERT_TRUE(exfat);
    EXPECT_NE(exfat->find("label: Velmora 5\n"), std::string::npos) << *exfat;
    // The file systems check clean.
    EXPECT_TRUE(OutputOf({"fsck.fat", "-n", ImageOf(Payload::Native, FileSystem::Fat32).string()}));
    EXPECT_TRUE(OutputOf({"fsck.exfat", "-n", ImageOf(Payload::Native, FileSystem::ExFat).string()}));
}

}  // namespace
}  // namespace medium
