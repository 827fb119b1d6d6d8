// The end-to-end fixture with what every reliability check asks of the
// launcher between its ordeals: that it still answers, and that what it
// draws is one consistent state.
#pragma once

#include "LauncherFixture.h"
#include "XTools.h"

#include <optional>
#include <string>

namespace rel {

using namespace e2e;

// True when the tests drive the Windows build under Wine (run-on-wine.sh).
bool OnWine();

class ReliabilityTest : public LauncherTest {
protected:
    // On Wine, the medium's launcher runs the Windows build beside it.
    void SetUp() override;

    // The one control drawn with the focus, or nothing when none or several
    // are, or when a button is drawn neither way.
    std::optional<Focus> ShownFocus(std::string* seen = nullptr) const;
    // Every button at its stored bounds with nothing drawn round it, and
    // exactly one control in the active focus colours, now; else what is not.
    bool DrawnAtRest(std::string* why = nullptr) const;
    // Moves the pointer away and waits for DrawnAtRest.
    testing::AssertionResult AtRest();
    // Tab moves the highlight on to the next tab stop, seen on the screen.
    testing::AssertionResult Answers();
    // Waits until the launcher has used no processor time for a while: it
    // has then handled every event sent so far.
    void Settle() const;
    // Dismisses the launcher's message boxes with Return; how many there were.
    int DismissMessageBoxes();
    bool MessageBoxUp() const { return screen_.WindowsOf(pid()).size() > 1; }

    Input input_;
};

}  // namespace rel
