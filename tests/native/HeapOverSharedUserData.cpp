// Preloaded (LD_PRELOAD) into Wine's loader by a Windows test: grows the
// process's heap, the brk area, over the page at 0x7ffe0000 where Wine maps
// the shared user data that every Windows process reads. The kernel puts the
// heap of a program linked at a fixed address, as Wine's loader is, at a
// random place in the gigabyte above it, so without Wine's preloader a start
// now and then finds its heap on that page; this makes every start do so.
//
// Each process it is loaded into appends one line to the file that
// HEAP_OVER_SHARED_USER_DATA_LOG names: where its heap was, and whether the
// kernel let it grow over the page ("grown") or not ("refused": the range is
// taken, as Wine's preloader takes it before anything else is mapped).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr uintptr_t kPastSharedUserData = 0x7ffe2000;

__attribute__((constructor)) void GrowHeapOverSharedUserData()
{
    const uintptr_t heapEnd = reinterpret_cast<uintptr_t>(sbrk(0));
    // Only a heap below the page can be grown over it; a heap above it
    // (a shell's, say) is left alone.
    if (heapEnd >= kPastSharedUserData)
        return;
    const bool grown = sbrk(static_cast<intptr_t>(kPastSharedUserData - heapEnd)) !=
                       reinterpret_cast<void*>(-1);
    const char* logPath = std::getenv("HEAP_OVER_SHARED_USER_DATA_LOG");
    if (FILE* log = logPath ? std::fopen(logPath, "a") : nullptr) {
        std::fprintf(log, "heap at %#lx: %s\n", static_cast<unsigned long>(heapEnd),
                     grown ? "grown" : "refused");
        std::fclose(log);
    }
}

}  // namespace
