/*
 * Gathers its arguments into one plat::ShellOpenRequest, passes that to ShellOpen on the object
 * Sys() gives, and returns the result to the caller unchanged.
 */
#include "ShellApi.h"

#include "System.h"

namespace vcl {

int ShellExecute(const plat::Window* owner, const std::string& verb, const std::string& file,
                 const std::string& parameters, const std::string& directory, int showMode) {
    plat::ShellOpenRequest request;
    request.owner = owner;
    request.verb = verb;
    request.file = file;
    request.parameters = parameters;
    request.directory = directory;
    request.showMode = showMode;
    return Sys().ShellOpen(request);
}

}  // namespace vcl
