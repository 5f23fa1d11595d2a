/*
 * Takes a snapshot of the memory and handles the current process holds, by several independent
 * routes. SampleProcess asks the process API for two figures, then calls one helper for each
 * remaining field, and the helpers return plain doubles so that two samples can be subtracted.
 * Only ListedHandles keeps anything from one call to the next: its query buffer and the function
 * it looked up.
 */
#include "bench/game/ProcessSample.h"

#include <windows.h>

#include <psapi.h>
#include <winternl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

double PrivateCommittedBytes()
{
    double total = 0;
    MEMORY_BASIC_INFORMATION region;
    const unsigned char* address = nullptr;
    while (VirtualQuery(address, &region, sizeof region) == sizeof region) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE)
            total += static_cast<double>(region.RegionSize);
        // The next query starts where this region ends: a region at 0x10000 of 0x3000 bytes leads
        // to 0x13000. VirtualQuery fails above the user address range, which ends the walk.
        const unsigned char* next =
            static_cast<const unsigned char*>(region.BaseAddress) + region.RegionSize;
        // An end that is not beyond the address just queried means the sum wrapped; going on would
        // loop forever.
        if (next <= address)
            break;
        address = next;
    }
    return total;
}

using QuerySystemInformation = NTSTATUS(NTAPI*)(ULONG, PVOID, ULONG, PULONG);

double ListedHandles()
{
    // Through void*: FARPROC has no parameters to match.
    static const auto query = reinterpret_cast<QuerySystemInformation>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQuerySystemInformation")));
    // Kept between samples, so that sampling does not itself grow the heap.
    static std::vector<unsigned char> buffer(1 << 20);
    if (!query)
        return -1;
    // The list's size is not known beforehand, so a failed query grows the buffer and tries again.
    // Starting from 1 MiB, the tries use at least 1, 2, 4 and 8 MiB, and the larger size stays for
    // later samples.
    for (int attempt = 0; attempt < 4; ++attempt) {
        ULONG needed = 0;
        const NTSTATUS status = query(SystemHandleInformation, buffer.data(),
                                      static_cast<ULONG>(buffer.size()), &needed);
        if (status == 0) {
            const auto* list = reinterpret_cast<const SYSTEM_HANDLE_INFORMATION*>(buffer.data());
            const DWORD self = GetCurrentProcessId();
            double count = 0;
            for (ULONG i = 0; i < list->Count; ++i)
                if (list->Handle[i].OwnerPid == self)
                    ++count;
            return count;
        }
        buffer.resize(std::max<size_t>(buffer.size() * 2, needed));
    }
    return -1;
}

double UnixAnonymousBytes()
{
    FILE* status = std::fopen("Z:\\proc\\self\\status", "r");
    if (!status)
        return -1;
    char line[256];
    double bytes = -1;
    while (std::fgets(line, sizeof line, status)) {
        unsigned long kilobytes = 0;
        // Only the line with this label converts, so "RssAnon: 2048 kB" gives 2097152 bytes;
        // without such a line the result stays -1.
        if (std::sscanf(line, "RssAnon: %lu kB", &kilobytes) == 1)
            bytes = 1024.0 * kilobytes;
    }
    std::fclose(status);
    return bytes;
}

double UnixDescriptors()
{
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA("Z:\\proc\\self\\fd\\*", &entry);
    if (search == INVALID_HANDLE_VALUE)
        return -1;
    double count = 0;
    do {
        if (std::strcmp(entry.cFileName, ".") != 0 && std::strcmp(entry.cFileName, "..") != 0)
            ++count;
    } while (FindNextFileA(search, &entry));
    FindClose(search);
    // The search itself holds one descriptor.
    return count - 1;
}

}  // namespace

MemorySample SampleProcess()
{
    MemorySample sample;
    PROCESS_MEMORY_COUNTERS_EX counters = {};
    counters.cb = sizeof counters;
    if (GetProcessMemoryInfo(GetCurrentProcess(),
                             reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                             sizeof counters))
        sample.privateUsage = static_cast<double>(counters.PrivateUsage);
    DWORD handles = 0;
    if (GetProcessHandleCount(GetCurrentProcess(), &handles))
        sample.handleCount = handles;
    sample.privateCommitted = PrivateCommittedBytes();
    sample.listedHandles = ListedHandles();
    sample.unixAnonymous = UnixAnonymousBytes();
    sample.unixDescriptors = UnixDescriptors();
    return sample;
}
