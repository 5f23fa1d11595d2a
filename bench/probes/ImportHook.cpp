/*
 * Finds a function by name among the imports from one DLL and swaps its table entry for a
 * replacement, making the entry writable just for the write.
 */
#include "bench/probes/ImportHook.h"

#include <cstring>

namespace ImportHook {

bool WriteEntry(void** entry, void* value)
{
    DWORD protection = 0;
    if (!VirtualProtect(entry, sizeof(void*), PAGE_READWRITE, &protection))
        return false;
    *entry = value;
    VirtualProtect(entry, sizeof(void*), protection, &protection);
    return true;
}

bool Replace(const char* dll, const char* function, void* replacement, void** original)
{
    bool replaced = false;
    ForEachImport(dll, [&](const char* name, void** entry) {
        if (replaced || std::strcmp(name, function) != 0)
            return;
        void* previous = *entry;
        // The old pointer is handed out only after the write succeeds, so a failure leaves
        // *original alone.
        if (WriteEntry(entry, replacement)) {
            *original = previous;
            replaced = true;
        }
    });
    return replaced;
}

}  // namespace ImportHook
