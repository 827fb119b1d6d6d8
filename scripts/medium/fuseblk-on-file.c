/* Lets exfat-fuse mount an image file. It always asks the kernel for a
 * "fuseblk" mount, which takes only a block device; where there is no exfat
 * driver and no loop device (containers, CI), a plain "fuse" mount of the
 * image serves the same: exfat-fuse reads the file itself either way. Loaded
 * with LD_PRELOAD into mount.exfat-fuse only. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/stat.h>

typedef int MountCall(const char*, const char*, const char*, unsigned long, const void*);

int mount(const char* source, const char* target, const char* type, unsigned long flags, const void* data) {
    MountCall* next = (MountCall*)dlsym(RTLD_NEXT, "mount");
    struct stat image;
    if (!next) {
        errno = ENOSYS;
        return -1;
    }
    if (!type || strcmp(type, "fuseblk") != 0 || !source || stat(source, &image) != 0 || !S_ISREG(image.st_mode))
        return next(source, target, type, flags, data);

    /* The same options but the block size, which only fuseblk takes. */
    char options[4096] = "";
    size_t used = 0;
    for (const char* option = data ? (const char*)data : ""; *option;) {
        const size_t length = strcspn(option, ",");
        if (strncmp(option, "blksize=", 8) != 0) {
            if (used + length + 2 > sizeof options) {
                errno = E2BIG;
                return -1;
            }
            if (used) options[used++] = ',';
            memcpy(options + used, option, length);
            used += length;
            options[used] = '\0';
        }
        option += length;
        if (*option) ++option;
    }
    return next(source, target, "fuse", flags, options);
}
