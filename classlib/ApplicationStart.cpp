#include "Forms.h"

namespace vcl {

bool TApplication::Initialize() { return Initialize(plat::CreatePlatform()); }

}  // namespace vcl
