// Started from a disc or a stick, the program's own file is not yet in
// memory, and the dynamic loader and the first calls fault its pages in one
// at a time, each where the code happens to go: on a CD drive every jump is
// a seek of a tenth of a second. So before any of its code runs, the program
// has its own file read once, from the first page not yet in memory to the
// end of what start-up uses, in order, and every later fault finds its page
// in memory. The linker puts the program's data right after its headers
// (cmake/ColdStart.cmake): what the loader touches before this runs is the
// start of the file, which the kernel has read in order, and this reading
// continues where that ended, so the drive serves it all in one pass. The
// unwind tables at the end are left to be read if an exception ever needs
// them. When the file is in memory already (a second start, a hard disk),
// nothing is read.
#include <elf.h>
#include <fcntl.h>  // readahead
#include <link.h>
#include <sys/auxv.h>
#include <sys/mman.h>  // mincore
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

// The program's own ELF header, where the linker put it in memory.
extern "C" const ElfW(Ehdr) __ehdr_start;

namespace {

// The most the kernel reads ahead at once: a CD drive's or a stick's
// read_ahead_kb, and FUSE's.
constexpr std::size_t kChunk = 128 * 1024;

// Writable, so that it lies with the program's data, which the loader has
// read already, and not among its constants, which this reading is for.
char ownFile[] = "/proc/self/exe";

struct Extent {
    ElfW(Addr) bias = 0;
    const ElfW(Phdr)* headers = nullptr;
    int count = 0;
    off_t end = 0;  // the end of what start-up reads
};

Extent OwnImage() {
    Extent image;
    const auto* base = reinterpret_cast<const unsigned char*>(&__ehdr_start);
    image.headers = reinterpret_cast<const ElfW(Phdr)*>(base + __ehdr_start.e_phoff);
    image.count = __ehdr_start.e_phnum;
    off_t unwindTables = -1;
    for (int i = 0; i < image.count; ++i) {
        const ElfW(Phdr)& h = image.headers[i];
        if (h.p_type == PT_LOAD && h.p_offset == 0) image.bias = ElfW(Addr)(base) - h.p_vaddr;
        if (h.p_type == PT_LOAD && off_t(h.p_offset + h.p_filesz) > image.end) image.end = off_t(h.p_offset + h.p_filesz);
        if (h.p_type == PT_GNU_EH_FRAME) unwindTables = off_t(h.p_offset);
    }
    if (unwindTables > 0 && unwindTables < image.end) image.end = unwindTables;
    return image;
}

// The first byte of the file below `image.end` whose page is not in memory,
// or image.end when all of them are. (For a file the process neither owns
// nor may write, the kernel tells only which pages this process has mapped;
// the reading then finds the others in memory and asks the drive for none.)
off_t FirstMissing(const Extent& image) {
    const long page = sysconf(_SC_PAGESIZE);
    off_t first = image.end;
    for (int i = 0; i < image.count; ++i) {
        const ElfW(Phdr)& h = image.headers[i];
        if (h.p_type != PT_LOAD || h.p_filesz == 0) continue;
        const off_t from = off_t(h.p_offset) & ~off_t(page - 1);
        const off_t to = off_t(h.p_offset + h.p_filesz) < image.end ? off_t(h.p_offset + h.p_filesz) : image.end;
        if (from >= to || from >= first) continue;
        const ElfW(Addr) start = (image.bias + h.p_vaddr) & ~ElfW(Addr)(page - 1);
        unsigned char resident[256];
        for (off_t at = from; at < to && at < first;) {
            const std::size_t pages = std::size_t((to - at + page - 1) / page) < sizeof resident
                                          ? std::size_t((to - at + page - 1) / page)
                                          : sizeof resident;
            void* address = reinterpret_cast<void*>(start + ElfW(Addr)(at - from));
            if (mincore(address, pages * std::size_t(page), resident) != 0) return from < first ? from : first;
            for (std::size_t p = 0; p < pages; ++p) {
                if (!(resident[p] & 1)) {
                    const off_t missing = at + off_t(p) * page;
                    if (missing < first) first = missing;
                    break;
                }
            }
            at += off_t(pages) * page;
        }
    }
    return first;
}

// Asks for [from, end) in order, a readahead window at a time, and waits
// for it; false when the file could not be read. Read through the page
// cache instead, the pages would also set off the kernel's own readahead,
// which runs on past the end.
bool ReadInOrder(int fd, off_t from, off_t end) {
    for (off_t at = from; at < end; at += off_t(kChunk)) {
        const std::size_t want = std::size_t(end - at) < kChunk ? std::size_t(end - at) : kChunk;
        if (readahead(fd, at, want) != 0) return false;
    }
    // The requests are served in order: once the last page is in, all are.
    char last;
    return pread(fd, &last, 1, end - 1) == 1;
}

// Before the libraries' constructors, which may already call into the
// program: the earliest an executable's own code can run.
void ReadOwnFile(int, char** argv, char**) {
    const Extent image = OwnImage();
    const off_t from = FirstMissing(image);
    if (from >= image.end) return;
    // Started through the dynamic loader by name (a FAT stick, where the
    // program has no execute bit), the kernel ran the loader: /proc/self/exe
    // names the loader, which opened this program by argv[0].
    const bool throughTheLoader = getauxval(AT_BASE) == 0;
    const char* path = throughTheLoader ? (argv ? argv[0] : nullptr) : ownFile;
    if (!path) return;
    // Not held up by whatever else a name might be (a FIFO); only a regular
    // file is read.
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return;
    struct stat info;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) ReadInOrder(fd, from, image.end);
    close(fd);
}

__attribute__((section(".preinit_array"), used)) void (*const kReadOwnFile)(int, char**, char**) = ReadOwnFile;

}  // namespace
