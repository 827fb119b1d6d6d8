// The real launcher window on the stand-in platform, shown and (unless a
// test says otherwise) active, as after start-up.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "FakePlatform.h"
#include "Unit1.h"

// The settings at the end are read once, in SetUp. A derived fixture must change them in its
// constructor or before it calls this SetUp; later changes have no effect on start-up.
class LauncherTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SetUp runs for each test, but the static flag lets the classes be registered once per
        // process.
        static bool registered = false;
        if (!registered) RegisterLauncherClasses();
        registered = true;
        auto owned = std::make_unique<fake::FakePlatform>();
        // Taken before the move below, which gives ownership to the application; the fixture only
        // borrows the pointer.
        platform = owned.get();
        platform->programPath = programPath;
        platform->delimiters = delimiters;
        platform->pixelsPerInch = pixelsPerInch;
        platform->workArea = workArea;
        ASSERT_TRUE(vcl::Application->Initialize(std::move(owned)));
        vcl::Application->CreateForm(form);
        ASSERT_EQ(form->LoadError(), "");
        form->Show();
        window = platform->window;
        ASSERT_NE(window, nullptr);
        if (activated) events().Activated(true);
        // Uses up the first paint, so that a test starts with nothing pending.
        window->PaintPending();
    }

    plat::WindowEvents& events() { return form->Events(); }
    void Press(int key, unsigned modifiers = 0) {
        events().KeyDown(key, modifiers);
        events().KeyUp(key, modifiers);
    }
    void Type(char32_t ch, unsigned modifiers = 0) { events().Char(ch, modifiers); }
    // Moves the mouse to the point before pressing, as a real pointer would arrive there.
    void ClickAt(int x, int y, bool doubleClick = false) {
        events().MouseMove(x, y);
        events().MouseDown(x, y, doubleClick);
        events().MouseUp(x, y);
    }
    void AddFile(const std::string& path, bool regular = true) { platform->files[path] = regular; }
    vcl::TWinControl* Focus() const { return form->ActiveControl(); }
    // Quit must have been called with code 0; the exit code alone starts at -1.
    bool Closed() const { return platform->quit && platform->exitCode == 0; }

    std::string programPath = "/media/disc/Autorun";
    std::string delimiters = "/";
    int pixelsPerInch = 96;  // the screen's density
    bool activated = true;   // the window is made active once shown
    plat::WorkArea workArea;  // where the window opens; none told
    fake::FakePlatform* platform = nullptr;
    fake::FakeWindow* window = nullptr;
    TForm1* form = nullptr;
};
