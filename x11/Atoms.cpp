/*
 * Fetches the program's X11 atoms from the server in one call and files each in its member of
 * Atoms. One table pairs names with members, so the order of its rows is free.
 */
#include "Atoms.h"

#include <cstddef>
#include <iterator>

namespace plat::x11 {

namespace {

// Each slot's atom, by its name on the server.
constexpr struct {
    const char* name;
    Atom Atoms::*slot;
} kAtomNames[] = {
    {"WM_PROTOCOLS", &Atoms::wmProtocols},
    {"WM_DELETE_WINDOW", &Atoms::wmDeleteWindow},
    {"_MOTIF_WM_HINTS", &Atoms::motifWmHints},
    {"_NET_WM_NAME", &Atoms::netWmName},
    {"UTF8_STRING", &Atoms::utf8String},
    {"_NET_WM_ICON", &Atoms::netWmIcon},
    {"_NET_WM_WINDOW_TYPE", &Atoms::netWmWindowType},
    {"_NET_WM_WINDOW_TYPE_DIALOG", &Atoms::netWmWindowTypeDialog},
    {"_NET_WM_STATE", &Atoms::netWmState},
    {"_NET_WM_STATE_MODAL", &Atoms::netWmStateModal},
    {"_NET_ACTIVE_WINDOW", &Atoms::netActiveWindow},
    {"_NET_SUPPORTING_WM_CHECK", &Atoms::netSupportingWmCheck},
    {"_NET_WM_PID", &Atoms::netWmPid},
    {"_NET_FRAME_EXTENTS", &Atoms::netFrameExtents},
    {"_NET_REQUEST_FRAME_EXTENTS", &Atoms::netRequestFrameExtents},
    {"_NET_WORKAREA", &Atoms::netWorkarea},
    {"_NET_CURRENT_DESKTOP", &Atoms::netCurrentDesktop},
    {"AT_SPI_BUS", &Atoms::atSpiBus},
    {"_AUTORUN_EVERY_ICON", &Atoms::everyIcon},
    {"WM_LOCALE_NAME", &Atoms::wmLocaleName},
};
// Compares sizes only: 20 rows need a struct of exactly 20 atoms. Atoms can therefore hold nothing
// but Atom members, and each needs a row of its own.
static_assert(std::size(kAtomNames) * sizeof(Atom) == sizeof(Atoms), "an atom without a name");

}  // namespace

Atoms InternAtoms(Display* display) {
    constexpr std::size_t count = std::size(kAtomNames);
    char* names[count];
    Atom atoms[count];
    // XInternAtoms takes its names as non-const pointers, hence the cast.
    for (std::size_t i = 0; i < count; ++i) names[i] = const_cast<char*>(kAtomNames[i].name);
    // False makes the server create the names it does not know yet, instead of answering None for
    // them.
    XInternAtoms(display, names, int(count), False, atoms);
    Atoms interned{};
    for (std::size_t i = 0; i < count; ++i) interned.*kAtomNames[i].slot = atoms[i];
    return interned;
}

}  // namespace plat::x11
