// Documents by the desktop's types: which names are a document's, and opening
// one with the application the desktop registers for its type.
#pragma once

#include <string>

namespace plat::linux_desktop {

// True when the name of the file at `path` gives it no document type by the
// desktop's MIME globs, as GIO reads them: no glob matches it, or the one
// that does names a program's type (an executable or a script, a Windows
// program). Nothing is read but the name, so a link counts by its own name,
// not its target's. False for a document's name, and when GIO is not
// installed, since then no name can be told apart from a document's.
bool NameGivesNoDocumentType(const std::string& path);

// True once the application was started with `path`, working in `folder`
// (unless its desktop entry names a folder of its own; "" keeps ours); false
// when none is registered, it could not be started, or GIO is not installed.
bool OpenWithDefaultApplication(const std::string& path, const std::string& folder);

}  // namespace plat::linux_desktop
