// scripts/make-medium as a product team uses it: labels in each file
// system's own rules, a checked payload, sizes for the disc, the files each
// platform sees, reproducible output, signing, and its options. Everything is
// read back by the file systems' own tools (isoinfo, blkid, fatlabel,
// mattrib, exfatlabel, fsck) and by osslsigncode.
#include "Media.h"
#include "Text.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

namespace medium {
namespace {

// Runs make-medium on good and spoilt payloads and judges it by its exit code, its messages and
// what the file systems' own tools find in the output. Work keeps the payload and the output
// folder side by side; a test may alter the payload before Make() runs the script on both. A first
// run that fails must leave no output folder, and a later one must leave the existing output as it
// was. Exit code 1 is expected for a run that cannot be done and 2 for wrong arguments. Listing,
// InfText and TreeDump give text to compare.
const char* const kImages[] = {"Velmora5.iso", "Velmora5-fat32.img", "Velmora5-exfat.img"};

// What OUTPUT holds, names only; empty if it does not exist.
std::vector<std::string> Listing(const fs::path& folder) {
    std::vector<std::string> names;
    // With an error code to fill, opening a missing folder gives an empty range instead of an
    // exception, so a failure message can list an output that was never made.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const auto& name : names) text += name + " ";
    return text;
}

// autorun.inf as text: UTF-16 with its byte order mark, or ASCII.
std::string InfText(const fs::path& inf) {
    const std::string bytes = ReadText(inf);
    if (bytes.rfind("\xFF\xFE", 0) != 0) return bytes;
    std::string utf8;
    for (std::size_t at = 2; at + 1 < bytes.size(); at += 2) {
        // The low byte comes first: 18 02 gives 0x0218. The casts keep bytes from 0x80 up from
        // turning negative where char is signed.
        unsigned unit = uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8;
        if (unit >= 0xD800 && unit < 0xDC00 && at + 3 < bytes.size()) {
            at += 2;
            // A high and a low surrogate make one character: D83D DE00 gives 0x10000 + (0x3D <<
            // 10) + 0x200 = 0x1F600. The step of two above and the loop's own carry the position
            // past both.
            unit = 0x10000 + ((unit - 0xD800) << 10) + ((uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8) - 0xDC00);
        }
        plat::AppendUtf8(char32_t(unit), utf8);
    }
    return utf8;
}

// A payload in a temporary folder, with OUTPUT beside it.
class Work {
public:
    // this-> is needed because the parameter hides the method of the same name. The folder is a
    // member and so exists before this body runs.
    explicit Work(Payload payload = Payload::Native) { WritePayload(payload, this->payload()); }
    fs::path payload() const { return folder_.path() / "payload"; }
    fs::path output() const { return folder_.path() / "out"; }
    fs::path path() const { return folder_.path(); }
    // The options go first and the two folders last, as the command line wants them, so a caller
    // names only what differs. The options are taken by value because the folders are appended to
    // them.
    Ran Make(std::vector<std::string> options = {}, const EnvironmentChanges& changes = {}) const {
        options.push_back(payload().string());
        options.push_back(output().string());
        return RunMakeMediumWithLaunchers(options, changes);
    }

private:
    TempFolder folder_;
};

// ---------------------------------------------------------------------------
// Labels.

struct LabelCase {
    // Becomes part of the test's name, where only letters, digits and underscores may stand.
    const char* name;
    const char* label;
    const char* iso;     // ISO 9660: d-characters, 32
    const char* joliet;  // the label, 16 UTF-16 units
    const char* fat;     // the OEM set, upper case, 11 bytes
    const char* exfat;   // the label, 11 UTF-16 units
};
void PrintTo(const LabelCase& c, std::ostream* out) { *out << c.name; }

// Each row gives one label and what the four fields keep of it. In the second, the space, dash and
// space after the 5 become three underscores on the ISO side and the text is cut at 32 characters;
// Joliet stops after 16 and exFAT after 11, and FAT has a hyphen for the dash and stops at 11 too.
// Romanian letters lose only their marks in ISO and FAT, as Ș becomes S, while Cyrillic ones
// become underscores there.
const LabelCase kLabels[] = {
    {"Ascii", "Velmora 5", "VELMORA_5", "Velmora 5", "VELMORA 5", "Velmora 5"},
    {"RomanianWithDash", u8"Velmora 5 — Salarizare și resurse umane", "VELMORA_5___SALARIZARE_SI_RESURS",
     u8"Velmora 5 — Sala", "VELMORA 5 -", u8"Velmora 5 —"},
    {"OnlyDiacritics", u8"ȘȚĂÎÂ", "STAIA", u8"ȘȚĂÎÂ", "STAIA", u8"ȘȚĂÎÂ"},
    {"DiacriticsAndDigit", u8"Ședință 5", "SEDINTA_5", u8"Ședință 5", "SEDINTA 5", u8"Ședință 5"},
    {"Cyrillic", u8"Велмора 5", "________5", u8"Велмора 5", "_______ 5", u8"Велмора 5"},
    {"FortyCharacters", u8"Velmora 5 Salarizare și resurse umane 40", "VELMORA_5_SALARIZARE_SI_RESURSE_",
     "Velmora 5 Salari", "VELMORA 5 S", "Velmora 5 S"},
};
// The same results are expected in both: in the POSIX locale bytes beyond ASCII are no characters,
// so a script that leaned on the caller's locale could cut or convert the labels differently.
const char* const kLocales[] = {"C.UTF-8", "POSIX"};

class MediumLabelTest : public testing::TestWithParam<std::tuple<LabelCase, const char*>> {};

TEST_P(MediumLabelTest, EachImageCarriesTheLabelInItsOwnRules) {
    const auto& [c, locale] = GetParam();
    const Work work;
    const Ran ran = work.Make({"--label", c.label}, {{"LC_ALL", locale}, {"LANG", std::nullopt}});
    ASSERT_EQ(ran.exit, 0) << ran.err;
    const fs::path out = work.output();

    const auto descriptor = OutputOf({"isoinfo", "-d", "-i", (out / "Velmora5.iso").string()});
    ASSERT_TRUE(descriptor);
    EXPECT_NE(descriptor->find(std::string("Volume id: ") + c.iso + "\n"), std::string::npos) << *descriptor;
    // What udisks and so the desktops read: the Joliet name, followed by the
    // rest of the ISO 9660 one where that one is longer.
    const auto disc = OutputOf({"blkid", "-p", "-s", "LABEL", "-o", "value", (out / "Velmora5.iso").string()});
    ASSERT_TRUE(disc);
    EXPECT_EQ(disc->rfind(c.joliet, 0), 0u) << *disc;

    const auto fat = OutputOf({"fatlabel", (out / "Velmora5-fat32.img").string()});
    ASSERT_TRUE(fat);
    EXPECT_EQ(*fat, std::string(c.fat) + "\n");
    const auto exfat = OutputOf({"exfatlabel", (out / "Velmora5-exfat.img").string()});
    ASSERT_TRUE(exfat);
    EXPECT_NE(exfat->find(std::string("label: ") + c.exfat + "\n"), std::string::npos) << *exfat;

    // The two text files keep the whole label; only the images' own fields cut it. The 40
    // character one stands here in full, where exFAT holds its first 11.
    EXPECT_EQ(InfText(out / "medium" / "autorun.inf"),
              std::string("[autorun]\r\nopen=Autorun.exe\r\nicon=Autorun.exe,0\r\nlabel=") + c.label +
                  "\r\naction=" + c.label + "\r\n");
    EXPECT_EQ(ReadText(out / "medium" / ".xdg-volume-info"),
              std::string("[Volume Info]\nName=") + c.label + "\nIconFile=.VolumeIcon.ico\n");
}

INSTANTIATE_TEST_SUITE_P(Labels, MediumLabelTest, testing::Combine(testing::ValuesIn(kLabels), testing::ValuesIn(kLocales)),
                         [](const testing::TestParamInfo<std::tuple<LabelCase, const char*>>& info) {
                             // A std::string so that the comparison is of text and not of
                             // pointers. The locale's own name could not be used, as a dot or a
                             // hyphen is not allowed in a test's name.
                             const std::string locale = std::get<1>(info.param);
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    (locale == "POSIX" ? "Posix" : "CUtf8");
                         });

TEST(MediumLabels, ALabelThatCannotBeWrittenIsRefusedByNameBeforeAnythingIsMade) {
    // Nothing, only blanks, a line break or tab inside, and a UTF-8 lead byte with no byte after
    // it. A line break would otherwise split the label's line in autorun.inf.
    for (const char* label : {"", "   ", "Velmora\n5", "Velmora\t5", "\xC8"}) {
        const Work work;
        const Ran ran = work.Make({"--label", label});
        EXPECT_EQ(ran.exit, 1) << "label " << testing::PrintToString(std::string(label));
        EXPECT_NE(ran.err.find("the label"), std::string::npos) << ran.err;
        EXPECT_FALSE(fs::exists(work.output())) << Joined(Listing(work.output()));
    }
    const Work work;
    const Ran ran = work.Make({"--label", "Velmora\n5"});
    EXPECT_NE(ran.err.find("'Velmora\\n5'"), std::string::npos) << "the message names the label: " << ran.err;
}

// ---------------------------------------------------------------------------
// The payload.

struct PayloadMistake {
    const char* name;
    void (*make)(const fs::path& payload);
    const char* message;  // found on stderr, after "make-medium: " and the payload's path
};
// The test names are made from this output through PrintToStringParamName, so the names must be
// distinct and hold no blanks or signs.
void PrintTo(const PayloadMistake& m, std::ostream* out) { *out << m.name; }

// Each row makes one mistake and gives the message it must bring. Where something has the wrong
// name, the path in the message is the one found, not the one wanted: for a lower case installer
// it ends in setup.exe.
const PayloadMistake kMistakes[] = {
    {"NoInstaller", [](const fs::path& p) { fs::remove(p / "Velmora" / "Setup.exe"); },
     "/Velmora/Setup.exe: no installer"},
    {"InstallerInLowerCase",
     [](const fs::path& p) { fs::rename(p / "Velmora" / "Setup.exe", p / "Velmora" / "setup.exe"); },
     "/Velmora/setup.exe: the installer must be named Setup.exe, in that case"},
    {"FolderInLowerCase", [](const fs::path& p) { fs::rename(p / "Velmora", p / "velmora"); },
     "/velmora: the installer's folder must be named Velmora, in that case"},
    {"LinuxInstallerNotExecutable",
     [](const fs::path& p) { fs::permissions(p / "Velmora" / "Setup.exe", fs::perms::owner_read | fs::perms::owner_write); },
     "/Velmora/Setup.exe: a Linux program without its execute bit"},
    {"InstallerALinkToNothing",
     [](const fs::path& p) {
         // A link cannot be made where a file already stands, so the installer is removed first.
         fs::remove(p / "Velmora" / "Setup.exe");
         fs::create_symlink("/nowhere/Setup.exe", p / "Velmora" / "Setup.exe");
     },
     "/Velmora/Setup.exe: a link to /nowhere/Setup.exe, which is missing"},
    {"ALoopOfFolders", [](const fs::path& p) { fs::create_directory_symlink("..", p / "Velmora" / "again"); },
     "/Velmora/again: a link to a folder that holds it (a loop)"},
    {"NoReadMe", [](const fs::path& p) { fs::remove(p / "ReadMe.txt"); }, "/ReadMe.txt: no read-me"},
    {"AnAutorunInfOfItsOwn", [](const fs::path& p) { WriteFile(p / "Autorun.inf", "[autorun]\r\n"); },
     "/Autorun.inf: make-medium writes Autorun.inf itself"},
    {"NamesThatDifferInCase",
     [](const fs::path& p) {
         // Needs a build disk that tells case apart; elsewhere the second write would replace the
         // first and leave nothing to refuse.
         WriteFile(p / "Velmora" / "data.cab", "1");
         WriteFile(p / "Velmora" / "Data.cab", "2");
     },
     "/Velmora/Data.cab: Data.cab and data.cab differ only in case"},
    {"ANameWindowsCannotHold", [](const fs::path& p) { WriteFile(p / "Velmora" / "a:b.txt", "1"); },
     "/Velmora/a:b.txt: Windows allows none of"},
};

class MediumPayloadTest : public testing::TestWithParam<PayloadMistake> {};

TEST_P(MediumPayloadTest, IsRefusedWithItsMessageAndNothingMade) {
    const Work work;
    GetParam().make(work.payload());
    const Ran ran = work.Make();
    EXPECT_EQ(ran.exit, 1);
    EXPECT_NE(ran.err.find("make-medium: " + work.payload().string() + GetParam().message), std::string::npos)
        << ran.err;
    EXPECT_FALSE(fs::exists(work.output())) << Joined(Listing(work.output()));
}

INSTANTIATE_TEST_SUITE_P(Mistakes, MediumPayloadTest, testing::ValuesIn(kMistakes), testing::PrintToStringParamName());

TEST(MediumPayload, LinksAreFollowedAndNeverStoredAsLinks) {
    const Work work;
    // The installer moves out of the payload and comes back twice, as a link to the file and
    // inside a link to its folder, so both kinds of link are followed to something outside the
    // payload.
    const fs::path real = work.path() / "built" / "Setup.exe";
    fs::create_directories(real.parent_path());
    fs::rename(work.payload() / "Velmora" / "Setup.exe", real);
    fs::create_symlink(real, work.payload() / "Velmora" / "Setup.exe");
    fs::create_directory_symlink(real.parent_path(), work.payload() / "Velmora" / "tools");
    const Ran ran = work.Make();
    ASSERT_EQ(ran.exit, 0) << ran.err;
    // is_symlink looks at the entry itself. The comparisons of content below would pass through a
    // link as well, so they cannot show this.
    for (const char* path : {"Velmora/Setup.exe", "Velmora/tools", "Velmora/tools/Setup.exe"})
        EXPECT_FALSE(fs::is_symlink(work.output() / "medium" / path)) << path;
    EXPECT_EQ(ReadText(work.output() / "medium" / "Velmora" / "Setup.exe"), ReadText(real));
    EXPECT_EQ(ReadText(work.output() / "medium" / "Velmora" / "tools" / "Setup.exe"), ReadText(real));
    // Rock Ridge stores no link, and every tree holds the whole file.
    const auto rock = OutputOf({"isoinfo", "-R", "-l", "-i", (work.output() / "Velmora5.iso").string()});
    ASSERT_TRUE(rock);
    // The long listing begins a link's line with the letter l, so a line break followed by l would
    // give one away.
    EXPECT_EQ(rock->find("\nl"), std::string::npos) << *rock;
    const std::string size = std::to_string(fs::file_size(real));
    for (const char* tree : {"-R", "-J"}) {
        const auto listing = OutputOf({"isoinfo", tree, "-l", "-i", (work.output() / "Velmora5.iso").string()});
        ASSERT_TRUE(listing);
        EXPECT_NE(listing->find(" " + size + " "), std::string::npos) << tree << ":\n" << *listing;
    }
}

// ---------------------------------------------------------------------------
// Sizes.

constexpr std::uintmax_t kMB = 1000 * 1000;

TEST(MediumSizes, ASparsePayloadIsSizedByItsFilesAndTheDiscNamed) {
    const Work work;
    const fs::path data = work.payload() / "Velmora" / "data.bin";
    // 750 MB that take no room on the build machine's disk.
    { std::ofstream(data.string()).flush(); }
    fs::resize_file(data, 750 * kMB);
    const Ran ran = work.Make();
    ASSERT_EQ(ran.exit, 0) << ran.err;
    EXPECT_NE(ran.out.find("fits a DVD (4.7 GB)"), std::string::npos) << ran.out;
    for (const char* image : kImages) {
        const auto size = fs::file_size(work.output() / image);
        EXPECT_GE(size, 750 * kMB) << image;
        // Allows a twentieth more and 16 MB on top: 750 + 37.5 + 16 = 803.5 MB. Together with the
        // lower bound this shows that the image is sized for the hole as for real data, without
        // much waste.
        EXPECT_LE(size, 750 * kMB + 750 * kMB / 20 + 16 * kMB) << image << ": far more than its files";
    }
    EXPECT_TRUE(OutputOf({"fsck.fat", "-n", (work.output() / "Velmora5-fat32.img").string()}));
    EXPECT_TRUE(OutputOf({"fsck.exfat", "-n", (work.output() / "Velmora5-exfat.img").string()}));
    const auto files = OutputOf({"mdir", "-i", (work.output() / "Velmora5-fat32.img").string(), "::/Velmora"});
    ASSERT_TRUE(files);
    EXPECT_NE(files->find(" 750000000 "), std::string::npos) << *files;
}

TEST(MediumSizes, ASmallPayloadFitsACd) {
    const Work work;
    const Ran ran = work.Make();
    ASSERT_EQ(ran.exit, 0) << ran.err;
    EXPECT_NE(ran.out.find("fits a CD (700 MB)"), std::string::npos) << ran.out;
}

TEST(MediumSizes, APayloadLargerThanAnyDiscIsRefusedBeforeAnythingIsMade) {
    const Work work;
    // 27.3 GB in seven sparse files under FAT32's 4 GiB.
    for (int i = 0; i < 7; ++i) {
        const fs::path part = work.payload() / "Velmora" / ("part" + std::to_string(i) + ".bin");
        { std::ofstream(part.string()).flush(); }
        // Each part has 3900000000 bytes, below the 4294967296 at which a single file is refused,
        // so only the sum can be the reason.
        fs::resize_file(part, 3900 * kMB);
    }
    const Ran ran = work.Make();
    EXPECT_EQ(ran.exit, 1);
    EXPECT_NE(ran.err.find("more than a BD (25 GB) holds"), std::string::npos) << ran.err;
    EXPECT_FALSE(fs::exists(work.output())) << Joined(Listing(work.output()));
}

TEST(MediumSizes, AFileOfFourGibibytesIsRefused) {
    const Work work;
    const fs::path big = work.payload() / "Velmora" / "big.bin";
    { std::ofstream(big.string()).flush(); }
    // The cast comes before the shift because 4 << 30 does not fit in a 32-bit int. The result,
    // 4294967296 bytes or 4.29 GB, is the smallest size refused, as FAT32 ends one byte below it.
    fs::resize_file(big, std::uintmax_t(4) << 30);
    const Ran ran = work.Make();
    EXPECT_EQ(ran.exit, 1);
    EXPECT_NE(ran.err.find(big.string() + ": 4.29 GB; FAT32 and the disc's ISO 9660 hold no file of 4 GiB or more"),
              std::string::npos)
        << ran.err;
    EXPECT_FALSE(fs::exists(work.output()));
}

// ---------------------------------------------------------------------------
// What each platform sees.

const char* const kLinuxFiles[] = {"Autorun", "autorun.sh", ".xdg-volume-info", ".VolumeIcon.ico"};

TEST(MediumHiddenFiles, TheDiscsJolietTreeLeavesTheLinuxFilesOutAndRockRidgeKeepsThem) {
    const fs::path iso = ImageOf(Payload::Native, FileSystem::Iso9660);
    const auto joliet = OutputOf({"isoinfo", "-J", "-f", "-i", iso.string()});
    const auto rock = OutputOf({"isoinfo", "-R", "-f", "-i", iso.string()});
    ASSERT_TRUE(joliet && rock);
    for (const char* name : kLinuxFiles) {
        // The slash and the line end hold the name on both sides; without the line end Autorun
        // would be found in /Autorun.exe, which the Joliet tree does have.
        EXPECT_EQ(joliet->find("/" + std::string(name) + "\n"), std::string::npos) << name << " in:\n" << *joliet;
        EXPECT_NE(rock->find("/" + std::string(name) + "\n"), std::string::npos) << name << " not in:\n" << *rock;
    }
    for (const char* name : {"/Autorun.exe\n", "/autorun.inf\n", "/ReadMe.txt\n", "/Velmora/Setup.exe\n"})
        EXPECT_NE(joliet->find(name), std::string::npos) << name << " not in:\n" << *joliet;
}

TEST(MediumHiddenFiles, TheSticksMarkTheLinuxFilesAndAutorunInfHidden) {
    const fs::path fat = ImageOf(Payload::Native, FileSystem::Fat32);
    const std::map<std::string, unsigned> exfat = ExFatRootAttributes(ImageOf(Payload::Native, FileSystem::ExFat));
    ASSERT_FALSE(exfat.empty()) << "the exFAT image's root could not be read";
    std::vector<std::string> hidden(std::begin(kLinuxFiles), std::end(kLinuxFiles));
    hidden.push_back("autorun.inf");
    for (const char* name : {"Autorun", "autorun.sh", ".xdg-volume-info", ".VolumeIcon.ico", "autorun.inf",
                             "Autorun.exe", "ReadMe.txt", "Velmora"}) {
        const bool shouldHide = std::find(hidden.begin(), hidden.end(), name) != hidden.end();
        // mattrib prints the attribute letters before the name: "  A  H  ::/x".
        const auto attributes = OutputOf({"mattrib", "-i", fat.string(), std::string("::/") + name});
        ASSERT_TRUE(attributes) << name;
        const std::string letters = attributes->substr(0, attributes->find("::/"));
        EXPECT_EQ(letters.find('H') != std::string::npos, shouldHide) << "FAT32 " << name << ": " << *attributes;
        ASSERT_TRUE(exfat.count(name)) << "exFAT has no " << name;
        // 0x02 is the hidden bit of the attributes. The check before it matters because at()
        // throws for a name that is missing.
        EXPECT_EQ((exfat.at(name) & 0x02) != 0, shouldHide) << "exFAT " << name;
    }
    // The hidden entries' checksums were made anew: the file system checks clean.
    EXPECT_TRUE(OutputOf({"fsck.exfat", "-n", ImageOf(Payload::Native, FileSystem::ExFat).string()}));
}

// ---------------------------------------------------------------------------
// Reproducible.

// Every file of the tree with its mode, time and content.
std::string TreeDump(const fs::path& tree) {
    std::vector<std::string> lines;
    for (const auto& entry : fs::recursive_directory_iterator(tree)) {
        struct stat info;
        // lstat describes a link itself, so a link in place of a file would show in the mode.
        lstat(entry.path().c_str(), &info);
        std::string line = fs::relative(entry.path(), tree).string() + " " + std::to_string(info.st_mode) + " " +
                           std::to_string(info.st_mtime);
        if (entry.is_regular_file()) line += " " + ReadText(entry.path());
        lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    return Joined(lines);
}

TEST(MediumReproducible, TwoRunsInTwoFoldersGiveTheSameBytes) {
    const Work first, second;
    const EnvironmentChanges date{{"SOURCE_DATE_EPOCH", "1700000000"}};
    const std::vector<std::string> label{"--label", u8"Velmora 5 — Salarizare"};
    ASSERT_EQ(first.Make(label, date).exit, 0);
    // A second apart at the least, so that a clock would show.
    std::this_thread::sleep_for(1100ms);
    ASSERT_EQ(second.Make(label, date).exit, 0);
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both dumps, launchers and all, on
    // a difference.
    EXPECT_TRUE(TreeDump(first.output() / "medium") == TreeDump(second.output() / "medium"))
        << "the medium trees differ";
    for (const char* image : kImages)
        EXPECT_TRUE(ReadText(first.output() / image) == ReadText(second.output() / image)) << image << " differs";
    struct stat info;
    ASSERT_EQ(stat((first.output() / "medium" / "Autorun").c_str(), &info), 0);
    // Equal trees could still both carry some other time; this ties them to the date given.
    EXPECT_EQ(info.st_mtime, 1700000000);
}

TEST(MediumReproducible, TheDateIsTheLastCommitsByDefault) {
    // %ct is the committer's time in seconds since 1970. git ends it with a line break, which is
    // why one is added to the file's time below.
    const auto commit = OutputOf({"git", "-C", SOURCE_ROOT, "log", "-1", "--format=%ct"});
    ASSERT_TRUE(commit) << "no commit to read in " << SOURCE_ROOT;
    const Work work;
    // The variable is taken out of the environment, as a value set there would be used in place of
    // the commit's time.
    ASSERT_EQ(work.Make({"--no-images"}, {{"SOURCE_DATE_EPOCH", std::nullopt}}).exit, 0);
    for (const char* file : {"Autorun", "Autorun.exe", "autorun.inf", "Velmora/Setup.exe"}) {
        struct stat info;
        ASSERT_EQ(stat((work.output() / "medium" / file).c_str(), &info), 0);
        EXPECT_EQ(std::to_string(info.st_mtime) + "\n", *commit) << file;
    }
}

// ---------------------------------------------------------------------------
// Signing.

// A code-signing certificate of the test's own, its key and both in a PFX
// whose password is in a file, and tools in front of osslsigncode and
// openssl that write down how they were started.
class MediumSigningTest : public testing::Test {
protected:
    void SetUp() override {
        const fs::path key = keys_.path() / "key.pem";
        // The certificate is signed with its own key, so it can later serve as the root that the
        // signature is verified against. The key has no passphrase, so nothing here asks for one.
        ASSERT_EQ(RunTool({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key.string(), "-out",
                           certificate_.string(), "-days", "30", "-subj", "/CN=Velmora Test Signing", "-addext",
                           "extendedKeyUsage=codeSigning"})
                      .exit,
                  0);
        WriteFile(password_, std::string(kPassword) + "\n");
        ASSERT_EQ(RunTool({"openssl", "pkcs12", "-export", "-inkey", key.string(), "-in", certificate_.string(),
                           "-out", pfx_.string(), "-passout", "file:" + password_.string()})
                      .exit,
                  0);
        const fs::path wrappers = keys_.path() / "bin";
        fs::create_directories(wrappers);
        for (const char* tool : {"osslsigncode", "openssl"}) {
            // Looked up while PATH does not yet hold the wrappers. A wrapper starts the real tool
            // by this path; by bare name it would find itself and never end.
            const auto real = OutputOf({"sh", "-c", std::string("command -v ") + tool});
            ASSERT_TRUE(real) << tool << " not found";
            // Writes down its own path and arguments on one line, then becomes the real tool. The
            // quoted $@ passes each argument on unsplit, so the tool runs as if called directly.
            WriteFile(wrappers / tool, "#!/bin/sh\nprintf '%s\\n' \"$0 $*\" >>\"" + calls_.string() + "\"\nexec " +
                                           real->substr(0, real->find('\n')) + " \"$@\"\n");
            fs::permissions(wrappers / tool, fs::perms::owner_all);
        }
        path_ = wrappers.string() + ":" + std::getenv("PATH");
    }

    static constexpr const char* kPassword = "Velmora-5 kit/pass";
    // Must stay ahead of the paths below: members are initialised in the order declared, and those
    // are built from this one.
    TempFolder keys_;
    fs::path certificate_ = keys_.path() / "certificate.pem", pfx_ = keys_.path() / "signing.pfx",
             password_ = keys_.path() / "password", calls_ = keys_.path() / "calls";
    std::string path_;
};

TEST_F(MediumSigningTest, SignsAutorunExeSoThatItVerifiesAgainstTheCertificate) {
    const Work work;
    const Ran ran = work.Make({"--no-images", "--sign", pfx_.string(), "--sign-password-file", password_.string()},
                              {{"PATH", path_}});
    ASSERT_EQ(ran.exit, 0) << ran.err;
    const fs::path exe = work.output() / "medium" / "Autorun.exe";
    const Ran verified = RunTool({"osslsigncode", "verify", "-CAfile", certificate_.string(), "-in", exe.string()});
    EXPECT_EQ(verified.exit, 0) << verified.out << verified.err;
    EXPECT_NE(verified.out.find("Signature verification: ok"), std::string::npos) << verified.out;
    EXPECT_NE(ReadText(exe), ReadText(std::getenv("AUTORUN_EXE")));
    // The password on no command line and in no message.
    const std::string calls = ReadText(calls_);
    // Shows that the wrappers were used; an empty record would hold no password either and prove
    // nothing.
    EXPECT_NE(calls.find("osslsigncode sign"), std::string::npos) << calls;
    EXPECT_EQ(calls.find(kPassword), std::string::npos) << calls;
    EXPECT_EQ((ran.out + ran.err).find(kPassword), std::string::npos);
}

TEST_F(MediumSigningTest, AWrongPasswordFailsAndLeavesNothing) {
    const Work work;
    const fs::path wrong = keys_.path() / "wrong";
    // The file exists and can be read, so the run gets as far as signing and fails there, not at
    // the options.
    WriteFile(wrong, "not it\n");
    const Ran ran = work.Make({"--sign", pfx_.string(), "--sign-password-file", wrong.string()}, {{"PATH", path_}});
    EXPECT_EQ(ran.exit, 1);
    EXPECT_NE(ran.err.find("make-medium: signing with " + pfx_.string() + " failed"), std::string::npos) << ran.err;
    EXPECT_FALSE(fs::exists(work.output())) << Joined(Listing(work.output()));
}

TEST_F(MediumSigningTest, AFailedRunLeavesTheLastMediumAsItWas) {
    const Work work;
    ASSERT_EQ(work.Make().exit, 0);
    const std::string before = TreeDump(work.output());
    const Ran ran = work.Make({"--sign", pfx_.string(), "--sign-password-file", keys_.path() / "missing"},
                              {{"PATH", path_}});
    EXPECT_EQ(ran.exit, 1);
    // Everything is in order but the time stamp, so this run fails later than the one above. The
    // other label would show if anything of it reached the output.
    const Ran late = work.Make({"--label", "Other", "--sign", pfx_.string(), "--timestamp", "http://127.0.0.1:9/",
                                "--sign-password-file", password_.string()},
                               {{"PATH", path_}});
    EXPECT_EQ(late.exit, 1) << "a time-stamping service that does not answer";
    EXPECT_TRUE(TreeDump(work.output()) == before) << "OUTPUT changed: " << Joined(Listing(work.output()));
}

// ---------------------------------------------------------------------------
// Options and folders.

TEST(MediumOptions, HelpGoesToStandardOutput) {
    const Ran ran = RunMakeMedium({"--help"});
    EXPECT_EQ(ran.exit, 0);
    EXPECT_EQ(ran.out.rfind("usage: make-medium", 0), 0u) << ran.out;
    EXPECT_NE(ran.out.find("--sign-password-file"), std::string::npos);
    EXPECT_EQ(ran.err, "");
}

TEST(MediumOptions, MistakesAreUsageErrors) {
    // In turn: an option without its value, twice, an unknown option, one folder too few, one too
    // many, and a time stamp asked for without signing.
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{"--label"}, {"payload", "out", "--name"}, {"--bogus", "a", "b"},
                                               {"only-one"}, {"a", "b", "c"}, {"--timestamp", "http://x", "a", "b"}}) {
        const Ran ran = RunMakeMedium(arguments);
        EXPECT_EQ(ran.exit, 2) << Joined(arguments);
        EXPECT_EQ(ran.err.rfind("usage: make-medium", 0), 0u) << ran.err;
    }
}

TEST(MediumOptions, DoubleDashEndsTheOptionsAndRelativePathsWorkFromAnyFolder) {
    const Work work;
    // With a dash in front the folders would be taken for options if -- did not end those. Make()
    // cannot test this, as it passes full paths.
    fs::rename(work.payload(), work.path() / "-payload");
    const Ran ran = RunTool({MAKE_MEDIUM, "--linux", AUTORUN_PROGRAM, "--windows", std::getenv("AUTORUN_EXE"),
                             "--no-images", "--", "-payload", "-out"},
                            {}, work.path());
    ASSERT_EQ(ran.exit, 0) << ran.err;
    EXPECT_TRUE(fs::exists(work.path() / "-out" / "medium" / "Velmora" / "Setup.exe"));
}

// Without --linux and --windows the launchers are built in the launcher's own
// repository, wherever make-medium is started from; cmake here only writes
// down where it ran.
TEST(MediumOptions, TheDefaultBuildRunsInTheRepositoryFromAnyFolder) {
    const Work work;
    const fs::path bin = work.path() / "bin", calls = work.path() / "cmake.calls";
    fs::create_directories(bin);
    WriteFile(bin / "cmake", "#!/bin/sh\nprintf '%s|%s\\n' \"$PWD\" \"$*\" >>\"" + calls.string() + "\"\n");
    fs::permissions(bin / "cmake", fs::perms::owner_all);
    // The exit code is left unchecked: this cmake builds nothing, and what counts is the record of
    // its calls.
    RunTool({MAKE_MEDIUM, "--no-images", "payload", "out"},
            {{"PATH", bin.string() + ":" + std::getenv("PATH")}}, work.path());
    const std::string root = fs::canonical(SOURCE_ROOT).string();
    // Four calls in this order: configure and build for Linux, then the same for Windows, each as
    // folder, bar and arguments. The folder is the repository although the script was started in
    // the temporary one.
    EXPECT_EQ(ReadText(calls), root + "|--preset linux\n" + root + "|--build --preset linux --target Autorun -j " +
                                   std::to_string(std::thread::hardware_concurrency()) + "\n" + root +
                                   "|--preset windows\n" + root + "|--build --preset windows --target Autorun -j " +
                                   std::to_string(std::thread::hardware_concurrency()) + "\n");
}

}  // namespace
}  // namespace medium
