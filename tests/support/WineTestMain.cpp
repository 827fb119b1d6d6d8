// The main of every GoogleTest program of the Windows build, in place of
// GoogleTest's own.
//
// On Windows GoogleTest keeps its per-thread values in a registry that starts
// a watcher thread the first time the main thread uses one (a SCOPED_TRACE, a
// failure). Wine 8 on i386 crashes its own loader with SIGSEGV when a process
// ends while a thread of it is still starting, so a short test that had passed
// could fail at its exit. The watcher is started here, first, and the tests
// run once it has started: a thread that has reached its attach callbacks is
// past Wine's start-up.
#include <gtest/gtest.h>
#include <windows.h>

namespace {

volatile LONG threadsAttached = 0;

void NTAPI CountThreadAttach(PVOID, DWORD reason, PVOID) {
    if (reason == DLL_THREAD_ATTACH) InterlockedIncrement(&threadsAttached);
}

}  // namespace

// The loader calls the program's TLS callbacks for every thread that starts.
extern "C" __attribute__((section(".CRT$XLB"), used)) const PIMAGE_TLS_CALLBACK autorunCountThreadAttach =
    CountThreadAttach;

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    { SCOPED_TRACE("starts GoogleTest's thread watcher"); }
    // Bounded, should a later GoogleTest start no thread.
    const DWORD start = GetTickCount();
    while (threadsAttached == 0 && GetTickCount() - start < 10000) Sleep(1);
    return RUN_ALL_TESTS();
}
