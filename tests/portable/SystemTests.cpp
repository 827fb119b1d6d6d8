// Paths, the application title and icon, and font sizes.
#include <gtest/gtest.h>

#include "FakePlatform.h"
#include "Forms.h"
#include "System.h"

namespace {

// Gives each test a new fake platform, so the delimiters or program path set by one do not carry
// over to the next.
class SystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto owned = std::make_unique<fake::FakePlatform>();
        // The pointer is taken before the move, since Initialize takes over ownership; the tests
        // change the fake through it afterwards.
        platform = owned.get();
        ASSERT_TRUE(vcl::Application->Initialize(std::move(owned)));
    }
    fake::FakePlatform* platform = nullptr;
};

TEST_F(SystemTest, FolderPartEndsAtTheLastDelimiter) {
    // Each character of `delimiters` counts on its own: with a backslash and a colon,
    // "D:Autorun.exe" gives "D:". The delimiter stays on the folder, and a path without one gives
    // an empty folder.
    struct Case {
        const char* delimiters;
        const char* path;
        const char* folder;
    } cases[] = {
        {"/", "/media/disc/Autorun", "/media/disc/"},
        {"/", "/Autorun", "/"},
        {"/", "Autorun", ""},
        {"/", "/media/disc/", "/media/disc/"},
        {"\\:", "D:\\Autorun.exe", "D:\\"},
        {"\\:", "D:Autorun.exe", "D:"},
        {"\\:", "\\\\server\\share\\disk 1\\Autorun.exe", "\\\\server\\share\\disk 1\\"},
        {"\\:", "Autorun.exe", ""},
    };
    for (const Case& c : cases) {
        platform->delimiters = c.delimiters;
        EXPECT_EQ(vcl::ExtractFilePath(c.path), c.folder) << c.path;
    }
}

// The folder goes first, so the dot in "disc.d" cuts nothing. The first letter stays as it is and
// the rest become lower case.
TEST_F(SystemTest, TitleIsTheProgramNameCutAtTheFirstDot) {
    // Some literals are split because a hex escape takes in every hex digit after it: "\x98A"
    // would be read as one number.
    struct Case {
        const char* path;
        const char* title;
    } cases[] = {
        {"/media/disc/Autorun", "Autorun"},
        {"/media/disc/AUTORUN.EXE", "Autorun"},
        {"/media/disc.d/setup.v5.exe", "setup"},
        {"/media/disc/Pornire Velmora", "Pornire velmora"},
        {"/media/disc/\xC8\x98TART", "\xC8\x98tart"},
        // Every letter after the first, not only ASCII ones: AȘA, ÎNCEPUT, ÄÖÜ.
        {"/media/disc/A\xC8\x98" "A.RUN", "A\xC8\x99" "a"},
        {"/media/disc/\xC3\x8ENCEPUT", "\xC3\x8E" "nceput"},
        {"/media/disc/\xC3\x84\xC3\x96\xC3\x9C.sh", "\xC3\x84\xC3\xB6\xC3\xBC"},
    };
    for (const Case& c : cases) {
        platform->programPath = c.path;
        EXPECT_EQ(vcl::Application->Title(), c.title) << c.path;
    }
}

TEST_F(SystemTest, FailingToOpenTheDisplayFailsInitialization) {
    auto owned = std::make_unique<fake::FakePlatform>();
    owned->openFails = true;
    // Only this call's output is captured, and it is compared whole, so a further line would fail
    // the test.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(vcl::Application->Initialize(std::move(owned)));
    std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed, "Autorun: cannot open display\n");
}

// Points are pixels * 72 / 96, rounded: 11 gives 8.25, so 8, and back 10.67, so 11. The height is
// negative throughout.
TEST(Fonts, PointSizesMatchPixelHeightsAt96Dpi) {
    struct Case {
        int height, points;
    } cases[] = {{-11, 8}, {-12, 9}, {-13, 10}, {-16, 12}, {-8, 6}};
    for (const Case& c : cases) {
        vcl::TFont font;
        font.SetHeight(c.height);
        EXPECT_EQ(font.Size(), c.points) << c.height;
        font.SetSize(c.points);
        EXPECT_EQ(font.Height(), c.height) << c.points;
    }
}

TEST(Fonts, GrowingAndShrinkingByAPointRestoresTheHeight) {
    vcl::TFont font;
    int changes = 0;
    font.OnChange = [&] { ++changes; };
    font.SetSize(font.Size() + 1);
    EXPECT_EQ(font.Height(), -12);
    font.SetSize(font.Size() - 1);
    EXPECT_EQ(font.Height(), -11);
    EXPECT_EQ(changes, 2);
    // Setting what the font already has must not call OnChange, so the count stays at 2.
    font.SetBold(false);
    font.SetColor(font.Color());
    EXPECT_EQ(changes, 2);
}

}  // namespace
