// One program that links the stand-in platform beside the system's own
// layer, as a program that chooses its platform when it starts links each it
// may choose: neither defines anything the other does, and the class library
// runs on whichever the application object was given. Part of both layers'
// test programs.
#include <gtest/gtest.h>

#include <memory>

#include "FakePlatform.h"
#include "Forms.h"
#include "Graphics.h"

namespace {

using plat::SysColorIndex;

class PlatformChoiceTest : public ::testing::Test {
protected:
    // Nothing of the system's platform is left for the tests after this one.
    void TearDown() override { vcl::Application->Initialize(std::make_unique<fake::FakePlatform>()); }
};

TEST_F(PlatformChoiceTest, SystemColoursComeFromThePlatformTheApplicationWasGiven) {
    auto standIn = std::make_unique<fake::FakePlatform>();
    const plat::ColorRef standInFace = standIn->SysColor(SysColorIndex::ButtonFace);
    ASSERT_TRUE(vcl::Application->Initialize(std::move(standIn)));
    EXPECT_EQ(vcl::ColorToRGB(vcl::clBtnFace), standInFace);

    // The layer built for this system, which draws in the classic scheme.
    ASSERT_TRUE(vcl::Application->Initialize());
    EXPECT_EQ(vcl::ColorToRGB(vcl::clBtnFace), plat::Rgb(212, 208, 200));
    EXPECT_NE(standInFace, plat::Rgb(212, 208, 200));
}

}  // namespace
