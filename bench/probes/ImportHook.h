#pragma once
// Replaces entries of this executable's import address table, so that the
// executable's own calls of imported functions go to a replacement. Calls
// made from inside DLLs are not affected.
namespace ImportHook {

// dll is matched without regard to case ("KERNEL32.dll"). On success
// *original receives the function the entry held. False when this executable
// does not import the function from that DLL.
bool Replace(const char* dll, const char* function, void* replacement, void** original);

// Calls visit(function name, address of its entry) for each function that
// this executable imports by name from dll, in the import address table or,
// for a delay-loaded dll, in its delay-load address table (whose entries are
// bound first, which loads the dll).
template <typename Visit>
void ForEachImport(const char* dll, Visit visit);

// Writes an entry that ForEachImport gave, through a temporary page
// protection change. False when the page cannot be made writable.
bool WriteEntry(void** entry, void* value);

}  // namespace ImportHook

#include "bench/probes/ImportHookImpl.h"
