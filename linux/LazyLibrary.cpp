/*
 * Opens shared libraries at run time and looks up their functions.
 */
#include "LazyLibrary.h"

#include <dlfcn.h>

namespace plat::linux_desktop {

// RTLD_NOW makes an unresolved function fail here, not at its first call.
void* OpenLibrary(const char* soname) { return dlopen(soname, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE); }

void* FindSymbol(void* library, const char* name) { return dlsym(library, name); }

}  // namespace plat::linux_desktop
