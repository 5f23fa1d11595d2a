#pragma once
// Counts the calls that this executable's code makes to the functions it
// imports from chosen DLLs: each import address table entry is pointed at a
// thunk that counts and goes on to the function. Only DLLs that export
// nothing but functions may be watched (not the C runtime, whose data
// exports are reached through the same table).
#include <cstdint>

namespace ImportCallCounter {

// Watches every function imported by name from dll; returns how many.
int Watch(const char* dll);
// Puts every watched entry back; what was counted stays readable until the
// next Watch.
void Unwatch();

void ResetCounts();
int WatchedCount();
const char* WatchedDll(int index);
const char* WatchedFunction(int index);
uint64_t Calls(int index);

}  // namespace ImportCallCounter
