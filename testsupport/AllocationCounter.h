#pragma once
// Counts the heap allocations that this executable's own code makes: malloc,
// calloc and realloc (the executable is linked with --wrap for them, which
// covers the program's code, Lua and the static C++ runtime) and the global
// operator new, which is replaced here. Code inside DLLs (Wine's or Windows'
// Direct3D, D3DX, the C runtime DLL itself) allocates through its own imports
// and is not seen.
#include <cstdint>

struct AllocationCounts {
    uint64_t malloc = 0;
    uint64_t calloc = 0;
    uint64_t realloc = 0;  // calls with a non-zero size
    uint64_t operatorNew = 0;

    uint64_t Total() const { return malloc + calloc + realloc + operatorNew; }
};

namespace AllocationCounter {
// Zeroes the counts and counts from now on, on every thread.
void Start();
// Stops counting and returns what was counted since Start.
AllocationCounts Stop();
// True when the wrapped allocation functions are the ones this executable
// calls: the link carries the --wrap options.
bool IsWired();
}  // namespace AllocationCounter
