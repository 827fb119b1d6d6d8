#include "Forms.h"

namespace vcl {

// The layer built for this system; a program that links others passes the
// one it chooses to Initialize itself.
bool TApplication::Initialize() {
#ifdef _WIN32
    return Initialize(plat::CreateWin32Platform());
#else
    return Initialize(plat::CreateX11Platform());
#endif
}

}  // namespace vcl
