// The process's private bytes and handle count over a long run of frames.
//
// Wine 8 leaves PrivateUsage at 0 and GetProcessHandleCount at 0, so besides
// them the same quantities are taken the ways that work there too: committed
// private memory by walking the address space, the process's handles from
// the system's handle list, and, when the Unix side is visible through Z:,
// the anonymous resident memory and the open file descriptors of the process
// (where the OpenGL driver's allocations show).
#include "bench/common/FigureLog.h"
#include "bench/game/BenchSupport.h"
#include "bench/game/Benches.h"
#include "graphics/GraphicsContext.h"

#include <psapi.h>
#include <winternl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct MemorySample {
    double privateUsage = 0;      // PROCESS_MEMORY_COUNTERS_EX::PrivateUsage
    double handleCount = 0;       // GetProcessHandleCount
    double privateCommitted = 0;  // MEM_PRIVATE, MEM_COMMIT regions
    double listedHandles = -1;    // this process's entries in the system handle list
    double unixAnonymous = -1;    // RssAnon of /proc/self/status, bytes
    double unixDescriptors = -1;  // entries of /proc/self/fd
};

double PrivateCommittedBytes()
{
    double total = 0;
    MEMORY_BASIC_INFORMATION region;
    const unsigned char* address = nullptr;
    while (VirtualQuery(address, &region, sizeof region) == sizeof region) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE)
            total += static_cast<double>(region.RegionSize);
        const unsigned char* next =
            static_cast<const unsigned char*>(region.BaseAddress) + region.RegionSize;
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

// Growth as the median of the last quarter of the samples less that of the
// first quarter, so that a count that only goes up and down (Wine keeps a
// cache of file descriptors) does not read as growth; and the whole range.
void PrintTrace(const std::vector<MemorySample>& trace, double MemorySample::*field,
                const std::string& key, const std::string& unit, const std::string& what,
                const std::string& span)
{
    if (trace.front().*field < 0)
        return;
    const size_t quarter = std::max<size_t>(1, trace.size() / 4);
    std::vector<double> first, last, all;
    for (size_t i = 0; i < trace.size(); ++i) {
        const double value = trace[i].*field;
        all.push_back(value);
        if (i < quarter)
            first.push_back(value);
        if (i >= trace.size() - quarter)
            last.push_back(value);
    }
    PrintFigure("memory." + key + ".growth", Summarize(last).median - Summarize(first).median, unit,
                what + ": growth, " + span);
    PrintFigure(
        "memory." + key + ".range",
        *std::max_element(all.begin(), all.end()) - *std::min_element(all.begin(), all.end()), unit,
        what + ": highest less lowest sample");
}

}  // namespace

int RunMemoryBench(int argc, char** argv)
{
    const int frames = IntOption(argc, argv, "--frames", 100000);
    const int samples = std::max(2, IntOption(argc, argv, "--samples", 50));
    // The first frames translate shaders and fill caches; growth is measured
    // from here on.
    const int warmUpFrames = std::max(1, IntOption(argc, argv, "--warm-up", frames / 20));
    HWND window = OpenProgramWindow();
    if (!StartUpGraphics(window)) {
        PrintNote("memory bench: graphics start-up failed");
        return 1;
    }

    const MemorySample afterStartUp = SampleProcess();
    StepFrames(warmUpFrames);
    std::vector<MemorySample> trace;
    trace.reserve(static_cast<size_t>(samples) + 2);
    trace.push_back(SampleProcess());
    const int framesPerSample = std::max(1, (frames - warmUpFrames) / samples);
    for (int frame = warmUpFrames; frame < frames; frame += framesPerSample) {
        StepFrames(std::min(framesPerSample, frames - frame));
        trace.push_back(SampleProcess());
    }

    const std::string span =
        "frames " + std::to_string(warmUpFrames) + " to " + std::to_string(frames);
    PrintFigure("memory.frames", frames, "count",
                "frames run (" + std::to_string(trace.size()) + " samples after " +
                    std::to_string(warmUpFrames) + " warm-up frames)");
    PrintTrace(trace, &MemorySample::privateUsage, "private_usage", "bytes",
               "PrivateUsage (0 under Wine)", span);
    PrintTrace(trace, &MemorySample::privateCommitted, "private_committed", "bytes",
               "committed private memory", span);
    PrintFigure("memory.private_committed.end_over_first",
                trace.back().privateCommitted / trace.front().privateCommitted, "x",
                "committed private memory, end / first sample");
    PrintFigure("memory.private_committed.first_over_start_up",
                trace.front().privateCommitted / afterStartUp.privateCommitted, "x",
                "committed private memory, after warm-up / after start-up");
    PrintTrace(trace, &MemorySample::unixAnonymous, "unix_anonymous", "bytes",
               "Unix anonymous resident memory", span);
    PrintTrace(trace, &MemorySample::handleCount, "handle_count", "count",
               "GetProcessHandleCount (0 under Wine)", span);
    PrintTrace(trace, &MemorySample::listedHandles, "listed_handles", "count",
               "handles in the system handle list", span);
    PrintTrace(trace, &MemorySample::unixDescriptors, "unix_descriptors", "count",
               "Unix file descriptors", span);

    ShutDownGraphics();
    CloseProgramWindow(window);
    return 0;
}
