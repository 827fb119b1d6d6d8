// The launcher's action button: shows where the keyboard focus is by its
// colours and a bold caption, and grows a little while the pointer is over it.
#pragma once

#include "ColorBtn.h"

// How the button shows the keyboard focus.
enum TVisualState { vsNormal, vsFocused, vsFocusedInactive };

class TB : public TColorBtn {
public:
    explicit TB(vcl::TComponent* owner);

    bool Enlarged() const { return FEnlarged; }

    void Loaded() override;
    // Takes the focus first, so a click by accelerator or Enter also shows
    // where the action came from.
    void Click() override;
    void Dispatch(vcl::TMessage& message) override;

protected:
    // The focus arriving while the window is inactive shows the inactive
    // look at once: the button gets the focus itself only when the window
    // becomes active.
    void DoEnter() override;
    void DoExit() override;

private:
    void ShowState(TVisualState state);

    void WMSetFocus(vcl::TMessage& message);
    void WMKillFocus(vcl::TMessage& message);
    void CMMouseEnter(vcl::TMessage& message);
    void CMMouseLeave(vcl::TMessage& message);

    bool FEnlarged = false;
};
