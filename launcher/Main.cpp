// The launcher's entry: set up the application, create the window from its
// description and run until it closes.
#include <cstdio>

#include "Forms.h"
#include "Resources.h"
#include "Unit1.h"

int main() {
    RegisterLauncherClasses();
    if (!vcl::Application->Initialize()) return 1;
    res::Blob icon = res::MainIcon();
    vcl::Application->SetIcon(icon.data, icon.size);
    vcl::Application->CreateForm(Form1);
    if (!Form1->LoadError().empty()) {
        std::fprintf(stderr, "%s: cannot read the window: %s\n", vcl::Application->Title().c_str(),
                     Form1->LoadError().c_str());
        return 1;
    }
    return vcl::Application->Run();
}
