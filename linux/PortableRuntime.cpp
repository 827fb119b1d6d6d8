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
