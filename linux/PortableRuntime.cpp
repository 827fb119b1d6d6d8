// The unwinder of the compiler we build with, linked into the program with
// the rest of the C++ run-time, finds unwind tables through
// _dl_find_object, which glibc has only since 2.35; distributions we support
// ship older ones (RHEL 9: 2.34), whose loader would refuse the program. So
// the program brings its own, over dl_iterate_phdr, which every glibc has.
// The unwinder reads the object's mapping and its unwind-table header.
#include <dlfcn.h>
#include <link.h>

#include <cstdint>

namespace {

struct Search {
    std::uintptr_t address;
    dl_find_object* result;
};

int FindContainingObject(dl_phdr_info* info, std::size_t, void* data) {
    auto* search = static_cast<Search*>(data);
    std::uintptr_t start = UINTPTR_MAX, end = 0;
    void* unwindTables = nullptr;
    bool inside = false;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        const std::uintptr_t begin = info->dlpi_addr + header.p_vaddr;
        if (header.p_type == PT_LOAD) {
            if (begin < start) start = begin;
            if (begin + header.p_memsz > end) end = begin + header.p_memsz;
            if (search->address >= begin && search->address < begin + header.p_memsz) inside = true;
        } else if (header.p_type == PT_GNU_EH_FRAME) {
            unwindTables = reinterpret_cast<void*>(begin);
        }
    }
    if (!inside) return 0;
    *search->result = dl_find_object{};
    search->result->dlfo_map_start = reinterpret_cast<void*>(start);
    search->result->dlfo_map_end = reinterpret_cast<void*>(end);
    search->result->dlfo_eh_frame = unwindTables;
    return 1;
}

}  // namespace

extern "C" int _dl_find_object(void* address, dl_find_object* result) noexcept {
    Search search{reinterpret_cast<std::uintptr_t>(address), result};
    return dl_iterate_phdr(FindContainingObject, &search) ? 0 : -1;
}

// An exception nothing catches ends the program. The run-time's own handler
// would first name its type, through the whole C++ demangler linked in for
// it (about 45 KiB, read from the medium at every start); this one says what
// the exception says, and ends the program the same way.
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace __gnu_cxx {
void __verbose_terminate_handler() {
    static bool terminating = false;
    if (!terminating) {
        terminating = true;
        std::fputs("terminate called", stderr);
        if (std::exception_ptr thrown = std::current_exception()) {
            try {
                std::rethrow_exception(thrown);
            } catch (const std::exception& e) {
                std::fprintf(stderr, " after an exception: %s", e.what());
            } catch (...) {
                std::fputs(" after an exception", stderr);
            }
        }
        std::fputc('\n', stderr);
    }
    std::abort();
}
}  // namespace __gnu_cxx
