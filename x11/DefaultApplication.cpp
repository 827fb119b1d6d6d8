// GIO knows the desktop's choice of application, but GIO, GObject and GLib
// cost the loader more at start-up than every other library of the program
// together, and most starts open no document. So GIO is loaded when the
// first document is opened, and the program does not even need it to start.
#include "DefaultApplication.h"

#include <dlfcn.h>
#include <unistd.h>
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <memory>

namespace plat::x11 {

namespace {

// The few GIO calls we make, looked up in the library once it is loaded.
struct Gio {
    decltype(&g_file_new_for_path) fileNewForPath;
    decltype(&g_file_get_uri) fileGetUri;
    decltype(&g_file_query_default_handler) queryDefaultHandler;
    decltype(&g_desktop_app_info_get_type) desktopAppInfoType;
    decltype(&g_type_check_instance_is_a) instanceIsA;
    decltype(&g_desktop_app_info_launch_uris_as_manager) launchUris;
    decltype(&g_desktop_app_info_has_key) hasKey;
    decltype(&g_object_unref) objectUnref;
    decltype(&g_error_free) errorFree;
    decltype(&g_free) free;
};

template <typename Function>
bool Resolve(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

// Null when GIO is missing. The library stays loaded for the rest of the
// process: GLib cannot be unloaded once its type system has been set up.
const Gio* LoadGio() {
    static const std::unique_ptr<const Gio> loaded = []() -> std::unique_ptr<const Gio> {
        void* library = dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!library) return nullptr;
        auto gio = std::make_unique<Gio>();
        const bool complete =
            Resolve(library, "g_file_new_for_path", gio->fileNewForPath) &&
            Resolve(library, "g_file_get_uri", gio->fileGetUri) &&
            Resolve(library, "g_file_query_default_handler", gio->queryDefaultHandler) &&
            Resolve(library, "g_desktop_app_info_get_type", gio->desktopAppInfoType) &&
            Resolve(library, "g_type_check_instance_is_a", gio->instanceIsA) &&
            Resolve(library, "g_desktop_app_info_launch_uris_as_manager", gio->launchUris) &&
            Resolve(library, "g_desktop_app_info_has_key", gio->hasKey) &&
            Resolve(library, "g_object_unref", gio->objectUnref) &&
            Resolve(library, "g_error_free", gio->errorFree) && Resolve(library, "g_free", gio->free);
        if (!complete) return nullptr;
        return gio;
    }();
    return loaded.get();
}

struct ObjectUnref {
    const Gio* gio;
    void operator()(gpointer object) const {
        if (object) gio->objectUnref(object);
    }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, ObjectUnref>;

struct ErrorFree {
    const Gio* gio;
    void operator()(GError* error) const {
        if (error) gio->errorFree(error);
    }
};

struct Free {
    const Gio* gio;
    void operator()(char* text) const { gio->free(text); }
};

// Runs in the handler's process before it starts: the document's
// application works in the folder the request names.
void EnterFolder(gpointer folder) {
    if (folder && chdir(static_cast<const char*>(folder)) != 0) _exit(127);
}

}  // namespace

bool OpenWithDefaultApplication(const std::string& path, const std::string& folder) {
    const Gio* gio = LoadGio();
    if (!gio) return false;
    GObjectPtr<GFile> file(gio->fileNewForPath(path.c_str()), {gio});
    GError* rawError = nullptr;
    GObjectPtr<GAppInfo> handler(gio->queryDefaultHandler(file.get(), nullptr, &rawError), {gio});
    std::unique_ptr<GError, ErrorFree> error(rawError, {gio});
    if (!handler ||
        !gio->instanceIsA(reinterpret_cast<GTypeInstance*>(handler.get()), gio->desktopAppInfoType()))
        return false;

    auto* desktopEntry = reinterpret_cast<GDesktopAppInfo*>(handler.get());
    std::unique_ptr<char, Free> uri(gio->fileGetUri(file.get()), {gio});
    GList uris{uri.get(), nullptr, nullptr};
    // The request's folder, unless the application's entry names its own.
    const bool ownFolder = gio->hasKey(desktopEntry, "Path");
    char* workIn = folder.empty() || ownFolder ? nullptr : const_cast<char*>(folder.c_str());
    rawError = nullptr;
    // GIO starts the handler from its desktop entry's argument vector, with no shell.
    const gboolean started = gio->launchUris(
        desktopEntry, &uris, nullptr, GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDIN_FROM_DEV_NULL),
        EnterFolder, workIn, nullptr, nullptr, &rawError);
    error.reset(rawError);
    return started;
}

}  // namespace plat::x11
