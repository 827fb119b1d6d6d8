#include <gtest/gtest.h>

#include "FakePlatform.h"
#include "Unit1.h"

TEST(Launcher, Smoke) {
    auto platform = std::make_unique<fake::FakePlatform>();
    fake::FakePlatform* fp = platform.get();
    RegisterLauncherClasses();
    ASSERT_TRUE(vcl::Application->Initialize(std::move(platform)));
    TForm1 form(nullptr);
    ASSERT_EQ(form.LoadError(), "");
    form.Show();
    ASSERT_NE(fp->window, nullptr);
}
