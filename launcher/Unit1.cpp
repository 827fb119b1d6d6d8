/*
 * Builds the launcher's window from a description linked into the program and answers its buttons.
 * The classes and the picture must be registered before the form is constructed, because the
 * constructor reads the description and then binds the fields to its components. FormShow records
 * the program's folder, which the file-opening handlers build their paths on.
 */
#include "Unit1.h"

#include "Dialogs.h"
#include "Resources.h"
#include "ShellApi.h"
#include "System.h"

using namespace vcl;

extern const unsigned char kUnit1Dfm[];
extern const std::size_t kUnit1DfmSize;

TForm1* Form1 = nullptr;

void RegisterLauncherClasses() {
    RegisterClass<TImage>("TImage");
    RegisterClass<TButton>("TButton");
    RegisterClass<TB>("TB");
    res::Blob splash = res::SplashPicture();
    RegisterPicture({"Splash", splash.data, splash.size});
}

TForm1::TForm1(TComponent* owner) : TForm(owner) {
    std::string description(reinterpret_cast<const char*>(kUnit1Dfm), kUnit1DfmSize);
    // A failed read leaves the component fields null, so the caller must check LoadError before
    // showing the form.
    if (!ReadDescription(description, FLoadError)) return;
    Bind(Image1, "Image1");
    Bind(B1, "B1");
    Bind(B2, "B2");
    Bind(B3, "B3");
    Bind(Button1, "Button1");
    // Its caption is a symbol; a screen reader says what it does.
    if (Button1) Button1->SetAccessibleName("Close");
}

template <class T>
void TForm1::Bind(T*& field, const char* name) {
    // Null for a missing component and for one of another type alike; only the first failure is
    // kept as the error.
    field = dynamic_cast<T*>(FindComponent(name));
    if (!field && FLoadError.empty()) FLoadError = std::string("the window has no ") + name;
}

TNotifyEvent TForm1::FindMethod(const std::string& name) {
    static const struct {
        const char* name;
        void (TForm1::*method)(TObject*);
    } methods[] = {
        {"FormShow", &TForm1::FormShow},
        {"B1Click", &TForm1::B1Click},
        {"B2Click", &TForm1::B2Click},
        {"B3Click", &TForm1::B3Click},
        {"Button1Click", &TForm1::Button1Click},
    };
    for (const auto& entry : methods) {
        // The returned handler holds this form's pointer, so it must not be called once the form
        // is gone.
        if (name == entry.name) return [this, method = entry.method](TObject* sender) { (this->*method)(sender); };
    }
    return nullptr;
}

void TForm1::FormShow(TObject*) {
    if (B1->CanFocus()) B1->SetFocus();
    FExeDir = ExtractFilePath(Application->ExeName());
}

int TForm1::OpenWithShell(const std::string& path) {
    return ShellExecute(Handle(), "open", path, "", ExtractFilePath(path), SW_SHOWNORMAL);
}

void TForm1::B1Click(TObject*) {
    std::string path = FExeDir + "Velmora" + PathDelim() + "Setup.exe";
    if (FileExists(path))
        OpenWithShell(path);
    else
        ShowMessage("Missing file: " + path);
}

void TForm1::B2Click(TObject*) {
    // FExeDir ends in a delimiter or is empty, so the name is joined directly.
    std::string path = FExeDir + "ReadMe.txt";
    if (!FileExists(path)) {
        ShowMessage("Missing file: " + path);
        return;
    }
    // ShellExecute reports success with a value above 32.
    if (OpenWithShell(path) <= 32) ShowMessage("Can not open this file:" + path);
}

void TForm1::B3Click(TObject*) { Close(); }

void TForm1::Button1Click(TObject*) { Close(); }
