// Shared libraries the program does not link but opens when it first needs
// them, so that it starts on systems without them and pays for them only
// when used. A library's functions are a table of its own:
//
//   #define GIO_FUNCTIONS(X) X(g_file_new_for_path) X(g_object_unref)
//   struct Gio {
//       static constexpr const char* kLibrary = "libgio-2.0.so.0";
//       AUTORUN_LIBRARY_FUNCTIONS(GIO_FUNCTIONS)
//   };
//   if (const Gio* gio = LoadedLibrary<Gio>()) gio->g_object_unref(object);
#pragma once

namespace plat::linux_desktop {

// Opens `soname` for the rest of the process (the GLib these libraries set
// up cannot be unloaded); null where it cannot be opened.
void* OpenLibrary(const char* soname);
// The address of `name` in `library`, or null.
void* FindSymbol(void* library, const char* name);

// `Table`'s functions from its library, opened and looked up on the first
// call; null, then and later, where the library or any of them is missing.
template <class Table>
const Table* LoadedLibrary() {
    static const Table* const loaded = [] {
        static Table table;
        return table.Resolve(OpenLibrary(Table::kLibrary)) ? &table : nullptr;
    }();
    return loaded;
}

}  // namespace plat::linux_desktop

// In a table: for each function that LIST(X) names, X(function), a member of
// the function's own type, and Resolve(library), which looks them all up.
#define AUTORUN_LIBRARY_FUNCTIONS(LIST) \
    LIST(AUTORUN_LIBRARY_DECLARE_)      \
    bool Resolve(void* library) {       \
        bool complete = library != nullptr; \
        LIST(AUTORUN_LIBRARY_RESOLVE_)  \
        return complete;                \
    }
#define AUTORUN_LIBRARY_DECLARE_(name) decltype(&::name) name = nullptr;
#define AUTORUN_LIBRARY_RESOLVE_(name)                                                                            \
    complete = complete &&                                                                                         \
               (name = reinterpret_cast<decltype(&::name)>(::plat::linux_desktop::FindSymbol(library, #name))) != \
                   nullptr;
