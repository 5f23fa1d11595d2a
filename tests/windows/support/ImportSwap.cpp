#include "tests/windows/support/ImportSwap.h"

ImportSwap::ImportSwap(void** importSlot, void* replacement)
    : slot_(importSlot), original_(*importSlot)
{
    Write(replacement);
}

ImportSwap::~ImportSwap()
{
    Write(original_);
}

void ImportSwap::Write(void* value)
{
    // The import table may lie in a read-only section.
    DWORD previous = 0;
    VirtualProtect(slot_, sizeof *slot_, PAGE_READWRITE, &previous);
    *slot_ = value;
    VirtualProtect(slot_, sizeof *slot_, previous, &previous);
}
