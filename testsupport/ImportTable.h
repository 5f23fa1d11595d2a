#pragma once
// This executable's import address tables: the entries through which its own
// calls of imported functions go, found by DLL and function name, and written.
// Calls made from inside DLLs do not go through them. ImportSwap (one entry
// replaced for a while) and the benchmarks' call counter are built on this.
#include <windows.h>

// No include guard of its own: included here only.
#include <delayimp.h>

namespace ImportTable {

// Calls visit(function name, address of its entry) for each function that
// this executable imports by name from dll (matched without regard to case,
// "KERNEL32.dll"), in the import address table or, for the delay-loaded dll
// named by UseDelayLoadDescriptor, in its delay-load address table (whose
// entries are bound first, which loads the dll).
template <typename Visit>
void ForEachImport(const char* dll, Visit visit);

// The entry of function imported from dll, or null when this executable does
// not import it from there.
void** FindEntry(const char* dll, const char* function);

// Writes an entry that ForEachImport or FindEntry gave, through a temporary
// page protection change. False when the page cannot be made writable.
bool WriteEntry(void** entry, void* value);

// The linker (binutils 2.40) leaves the delay-import directory of the PE
// header empty, so an executable that delay-loads a dll hands its descriptor
// over here (the symbol that dlltool gives it after the library's file name)
// for ForEachImport to reach that dll's table too. One at a time.
void UseDelayLoadDescriptor(const ImgDelayDescr* descriptor);

}  // namespace ImportTable

#include "testsupport/ImportTableImpl.h"
