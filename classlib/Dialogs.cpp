/*
 * Passes a message text to the application's own message box.
 */
#include "Dialogs.h"

#include "Forms.h"

namespace vcl {

void ShowMessage(const std::string& text) { Application->MessageBox(text); }

}  // namespace vcl
