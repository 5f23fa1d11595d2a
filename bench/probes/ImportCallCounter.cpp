#include "bench/probes/ImportCallCounter.h"

#include "testsupport/ImportTable.h"

#include <cstring>

constexpr int kMaxWatched = 256;

extern "C" {
uint64_t bench_import_calls[kMaxWatched];
void* bench_import_targets[kMaxWatched];
extern const unsigned char bench_import_thunks[];
}

// As for the device's methods: one 16-byte thunk per entry, which counts
// and jumps on with the arguments untouched (only rax and r11, which carry
// none, are used).
asm(R"(
    .intel_syntax noprefix
    .text
    .p2align 4
bench_import_count:
    lea rax, bench_import_calls[rip]
    lock inc QWORD PTR [rax + r11 * 8]
    lea rax, bench_import_targets[rip]
    jmp QWORD PTR [rax + r11 * 8]

    .p2align 4
    .globl bench_import_thunks
bench_import_thunks:
    .set bench_entry, 0
    .rept 256
    .p2align 4
    mov r11d, OFFSET bench_entry
    jmp bench_import_count
    .set bench_entry, bench_entry + 1
    .endr
    .att_syntax prefix
)");

namespace {

struct Watched {
    const char* dll;
    char function[64];
    void** entry;
};

Watched g_watched[kMaxWatched];
int g_watchedCount = 0;
bool g_unwatched = false;  // the list stays readable until the next Watch
// Taken before the entries are put back: putting them back calls
// VirtualProtect, which may be one of them.
uint64_t g_countsAtUnwatch[kMaxWatched];

void* Thunk(int index)
{
    return const_cast<unsigned char*>(bench_import_thunks + 16 * index);
}

}  // namespace

namespace ImportCallCounter {

int Watch(const char* dll)
{
    if (g_unwatched) {
        g_watchedCount = 0;
        g_unwatched = false;
    }
    int added = 0;
    ImportTable::ForEachImport(dll, [&](const char* name, void** entry) {
        const auto* target = static_cast<const unsigned char*>(*entry);
        const bool watchedAlready =
            target >= bench_import_thunks && target < bench_import_thunks + 16 * kMaxWatched;
        if (g_watchedCount == kMaxWatched || watchedAlready)
            return;
        const int index = g_watchedCount;
        Watched& watched = g_watched[index];
        watched.dll = dll;
        std::strncpy(watched.function, name, sizeof watched.function - 1);
        watched.function[sizeof watched.function - 1] = 0;
        watched.entry = entry;
        // The target first: the function may be the one that rewrites the entry.
        bench_import_targets[index] = *entry;
        bench_import_calls[index] = 0;
        if (ImportTable::WriteEntry(entry, Thunk(index))) {
            ++g_watchedCount;
            ++added;
        }
    });
    return added;
}

void Unwatch()
{
    std::memcpy(g_countsAtUnwatch, bench_import_calls, sizeof g_countsAtUnwatch);
    for (int i = g_watchedCount - 1; i >= 0; --i)
        ImportTable::WriteEntry(g_watched[i].entry, bench_import_targets[i]);
    g_unwatched = true;
}

void ResetCounts()
{
    std::memset(bench_import_calls, 0, sizeof bench_import_calls);
}

int WatchedCount()
{
    return g_watchedCount;
}

const char* WatchedDll(int index)
{
    return g_watched[index].dll;
}

const char* WatchedFunction(int index)
{
    return g_watched[index].function;
}

uint64_t Calls(int index)
{
    return g_unwatched ? g_countsAtUnwatch[index] : bench_import_calls[index];
}

}  // namespace ImportCallCounter
