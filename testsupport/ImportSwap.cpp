/*
 * Swaps one import slot for the object's lifetime; a null slot_ means that nothing was swapped and
 * nothing is restored.
 */
#include "testsupport/ImportSwap.h"

#include "testsupport/ImportTable.h"

ImportSwap::ImportSwap(void** importSlot, void* replacement)
    : slot_(importSlot), original_(*importSlot)
{
    ImportTable::WriteEntry(slot_, replacement);
}

ImportSwap::ImportSwap(const char* dll, const char* function, void* replacement)
{
    void** slot = ImportTable::FindEntry(dll, function);
    if (!slot)
        return;
    // Read before the write, which overwrites it; kept only if the write succeeds.
    void* original = *slot;
    if (ImportTable::WriteEntry(slot, replacement)) {
        slot_ = slot;
        original_ = original;
    }
}

ImportSwap::~ImportSwap()
{
    if (slot_)
        ImportTable::WriteEntry(slot_, original_);
}
