// GIO knows the desktop's file types and its choice of application, but GIO,
// GObject and GLib cost the loader more at start-up than every other library
// of the program together, and most starts open no document. So GIO is
// loaded when a file is first opened or started, and the program does not
// even need it to start.
#include "DefaultApplication.h"

#include "LazyLibrary.h"
#include "SessionBus.h"

#include <unistd.h>
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <memory>

namespace plat::linux_desktop {

namespace {

// The few GIO calls we make, looked up in the library once it is loaded.
#define AUTORUN_GIO_FUNCTIONS(X)                                                                \
    X(g_file_new_for_path) X(g_file_get_uri) X(g_file_query_default_handler)                     \
    X(g_desktop_app_info_get_type) X(g_type_check_instance_is_a)                                 \
    X(g_desktop_app_info_launch_uris_as_manager) X(g_desktop_app_info_has_key) X(g_object_unref) \
    X(g_app_launch_context_new) X(g_app_launch_context_unsetenv) X(g_error_free) X(g_free)       \
    X(g_content_type_guess) X(g_content_type_is_a) X(g_content_type_is_unknown)

struct Gio {
    static constexpr const char* kLibrary = "libgio-2.0.so.0";
    AUTORUN_LIBRARY_FUNCTIONS(AUTORUN_GIO_FUNCTIONS)
};

// Null when GIO is missing.
const Gio* LoadGio() { return LoadedLibrary<Gio>(); }

struct ObjectUnref {
    const Gio* gio;
    void operator()(gpointer object) const {
        if (object) (gio->g_object_unref)(object);
    }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, ObjectUnref>;

struct ErrorFree {
    const Gio* gio;
    void operator()(GError* error) const {
        if (error) (gio->g_error_free)(error);
    }
};

struct Free {
    const Gio* gio;
    void operator()(char* text) const { (gio->g_free)(text); }
};

// Runs in the handler's process before it starts: the document's
// application works in the folder the request names.
void EnterFolder(gpointer folder) {
    if (folder && chdir(static_cast<const char*>(folder)) != 0) _exit(127);
}

}  // namespace

bool NameGivesNoDocumentType(const std::string& path) {
    const Gio* gio = LoadGio();
    if (!gio) return false;
    // The name alone, as GIO types a local file before it looks inside:
    // a glob that matches settles it.
    std::unique_ptr<char, Free> type((gio->g_content_type_guess)(path.c_str(), nullptr, 0, nullptr), {gio});
    if (!type) return false;
    // Scripts are kinds of application/x-executable; a Windows program's type
    // is not, and newer shared-mime-info calls it application/x-msdownload,
    // keeping this name as an alias, which GIO resolves.
    return (gio->g_content_type_is_unknown)(type.get()) ||
           (gio->g_content_type_is_a)(type.get(), "application/x-executable") ||
           (gio->g_content_type_is_a)(type.get(), "application/x-ms-dos-executable");
}

bool OpenWithDefaultApplication(const std::string& path, const std::string& folder) {
    const Gio* gio = LoadGio();
    if (!gio) return false;
    GObjectPtr<GFile> file((gio->g_file_new_for_path)(path.c_str()), {gio});
    GError* rawError = nullptr;
    GObjectPtr<GAppInfo> handler((gio->g_file_query_default_handler)(file.get(), nullptr, &rawError),
                                 {gio});
    std::unique_ptr<GError, ErrorFree> error(rawError, {gio});
    if (!handler ||
        !(gio->g_type_check_instance_is_a)(reinterpret_cast<GTypeInstance*>(handler.get()),
                                           (gio->g_desktop_app_info_get_type)()))
        return false;

    auto* desktopEntry = reinterpret_cast<GDesktopAppInfo*>(handler.get());
    std::unique_ptr<char, Free> uri((gio->g_file_get_uri)(file.get()), {gio});
    GList uris{uri.get(), nullptr, nullptr};
    // The request's folder, unless the application's entry names its own.
    const bool ownFolder = (gio->g_desktop_app_info_has_key)(desktopEntry, "Path");
    char* workIn = folder.empty() || ownFolder ? nullptr : const_cast<char*>(folder.c_str());
    // The application gets the environment we were given, not the bus
    // address set for us alone (without a bus GIO skips the launch's
    // announcement on it).
    GObjectPtr<GAppLaunchContext> context(nullptr, {gio});
    if (const char* ours = VariableOfOurOwn()) {
        context.reset((gio->g_app_launch_context_new)());
        (gio->g_app_launch_context_unsetenv)(context.get(), ours);
    }
    rawError = nullptr;
    // GIO starts the handler from its desktop entry's argument vector, with no
    // shell, through a child that ends at once: it reaps that child itself,
    // and the application is no child of ours.
    const gboolean started = (gio->g_desktop_app_info_launch_uris_as_manager)(
        desktopEntry, &uris, context.get(), GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDIN_FROM_DEV_NULL),
        EnterFolder, workIn, nullptr, nullptr, &rawError);
    error.reset(rawError);
    return started;
}

}  // namespace plat::linux_desktop
