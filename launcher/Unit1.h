// The launcher window: the product's picture, the install, information and
// exit buttons, and the small close button.
#pragma once

#include <string>

#include "B_Focus.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "StdCtrls.h"

class TForm1 : public vcl::TForm {
public:
    explicit TForm1(vcl::TComponent* owner);

    vcl::TImage* Image1 = nullptr;
    TB* B1 = nullptr;
    TB* B2 = nullptr;
    TB* B3 = nullptr;
    vcl::TButton* Button1 = nullptr;

    void FormShow(vcl::TObject* sender);
    void B1Click(vcl::TObject* sender);
    void B2Click(vcl::TObject* sender);
    void B3Click(vcl::TObject* sender);
    void Button1Click(vcl::TObject* sender);

    // Why the window description could not be read; empty when it was.
    const std::string& LoadError() const { return FLoadError; }
    const std::string& ExeDir() const { return FExeDir; }

    vcl::TNotifyEvent FindMethod(const std::string& name) override;

private:
    int OpenWithShell(const std::string& path);
    template <class T>
    void Bind(T*& field, const char* name);

    std::string FExeDir;
    std::string FLoadError;
};

extern TForm1* Form1;

// Classes and pictures the window description names.
void RegisterLauncherClasses();
