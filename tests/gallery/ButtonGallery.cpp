// Shows the colour button in each of its drawing states side by side, so the
// pixels of both builds can be compared. The buttons are no tab stops:
// nothing ever takes the focus, so every state stays as set here.
#include <memory>

#include "ColorBtn.h"
#include "Forms.h"

namespace {

class TGallery : public vcl::TForm {
public:
    explicit TGallery(vcl::TComponent* owner) : TForm(owner) {
        std::string error;
        ReadDescription(
            "object Gallery: TGallery\n"
            "  BorderStyle = bsNone\n"
            "  Position = poScreenCenter\n"
            "  ClientWidth = 492\n"
            "  ClientHeight = 100\n"
            "  Color = clBtnFace\n"
            "end\n",
            error);
        Add(0, 0, "Normal");
        MakeActive(Add(1, 0, "Active"));
        Press(Add(2, 0, "Pressed"));
        Add(3, 0, "Disabled")->SetEnabled(false);
        TColorBtn* activePressed = Add(0, 1, "Active pressed");
        MakeActive(activePressed);
        Press(activePressed);
        MakeActive(WithFocusColours(Add(1, 1, "Focused"), vcl::clActiveCaption, vcl::clCaptionText));
        MakeActive(WithFocusColours(Add(2, 1, "Inactive"), vcl::clInactiveCaption, vcl::clInactiveCaptionText));
        TColorBtn* enlarged = Add(3, 1, "Enlarged");
        enlarged->SetBounds(enlarged->Left() - 2, enlarged->Top() - 1, 114, 27);
        enlarged->Font().SetSize(9);
    }

private:
    // Column c, row r of a grid of 110 by 25 buttons 4 pixels apart, as on
    // the launcher.
    TColorBtn* Add(int column, int row, const char* caption) {
        TColorBtn* button = Adopt(std::make_unique<TColorBtn>(this));
        button->SetParent(this);
        button->SetBounds(8 + column * 120, 20 + row * 40, 110, 25);
        button->SetCaption(caption);
        button->SetTabStop(false);
        return button;
    }

    static void MakeActive(TColorBtn* button) {
        button->Perform(vcl::CM_FOCUSCHANGED, 0, reinterpret_cast<std::intptr_t>(button));
    }
    static void Press(TColorBtn* button) { button->Perform(vcl::WM_KEYDOWN, plat::VK_SPACE); }
    // The launcher's buttons take these colours with the focus.
    static TColorBtn* WithFocusColours(TColorBtn* button, vcl::TColor face, vcl::TColor text) {
        button->SetColor(face);
        button->Font().SetColor(text);
        button->Font().SetBold(true);
        return button;
    }
};

TGallery* Gallery = nullptr;

}  // namespace

int main() {
    if (!vcl::Application->Initialize()) return 1;
    vcl::Application->CreateForm(Gallery);
    return vcl::Application->Run();
}
