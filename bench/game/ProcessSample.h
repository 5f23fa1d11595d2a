#pragma once
// What the process holds at one moment: memory and handles, for the
// benchmarks that look for leaks.
//
// Wine 8 leaves PrivateUsage at 0 and GetProcessHandleCount at 0, so besides
// them the same quantities are taken the ways that work there too: committed
// private memory by walking the address space, the process's handles from
// the system's handle list, and, when the Unix side is visible through Z:,
// the anonymous resident memory and the open file descriptors of the process
// (where the OpenGL driver's allocations show). A quantity that cannot be
// read is -1.
struct MemorySample {
    double privateUsage = 0;      // PROCESS_MEMORY_COUNTERS_EX::PrivateUsage
    double handleCount = 0;       // GetProcessHandleCount
    double privateCommitted = 0;  // MEM_PRIVATE, MEM_COMMIT regions
    double listedHandles = -1;    // this process's entries in the system handle list
    double unixAnonymous = -1;    // RssAnon of /proc/self/status, bytes
    double unixDescriptors = -1;  // entries of /proc/self/fd
};

MemorySample SampleProcess();
