/* Makes a program see one fixed time of day, MAKE_MEDIUM_CLOCK (seconds since
 * 1970), so that the dates it writes into an image are the medium's date in
 * every run: exfat-fuse stamps each entry it creates with the time it was
 * created, which nothing can set afterwards. Only the wall clock is fixed;
 * the clocks that measure intervals run on. Loaded with LD_PRELOAD. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdlib.h>
#include <sys/time.h>
#include <time.h>

static int fixed(time_t* seconds) {
    const char* text = getenv("MAKE_MEDIUM_CLOCK");
    char* end = NULL;
    if (!text || !*text) return 0;
    const long long value = strtoll(text, &end, 10);
    if (*end) return 0;
    *seconds = (time_t)value;
    return 1;
}

time_t time(time_t* result) {
    time_t now;
    if (!fixed(&now)) {
        struct timespec spec;
        clock_gettime(CLOCK_REALTIME, &spec);
        now = spec.tv_sec;
    }
    if (result) *result = now;
    return now;
}

int gettimeofday(struct timeval* restrict value, void* restrict zone) {
    typedef int Call(struct timeval*, void*);
    time_t now;
    if (value && fixed(&now)) {
        value->tv_sec = now;
        value->tv_usec = 0;
        return 0;
    }
    Call* next = (Call*)dlsym(RTLD_NEXT, "gettimeofday");
    return next ? next(value, zone) : -1;
}

int clock_gettime(clockid_t clock, struct timespec* value) {
    typedef int Call(clockid_t, struct timespec*);
    time_t now;
    if (value && (clock == CLOCK_REALTIME || clock == CLOCK_REALTIME_COARSE) && fixed(&now)) {
        value->tv_sec = now;
        value->tv_nsec = 0;
        return 0;
    }
    Call* next = (Call*)dlsym(RTLD_NEXT, "clock_gettime");
    return next ? next(clock, value) : -1;
}
