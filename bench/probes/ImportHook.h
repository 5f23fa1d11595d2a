#pragma once
// Replaces the entry of an imported function in this executable's import
// address table, so that the executable's own calls of it go to a
// replacement. Calls made from inside DLLs are not affected.
namespace ImportHook {

// dll is matched without regard to case ("KERNEL32.dll"). On success
// *original receives the function the entry held. False when this executable
// does not import the function from that DLL.
bool Replace(const char* dll, const char* function, void* replacement, void** original);

}  // namespace ImportHook
