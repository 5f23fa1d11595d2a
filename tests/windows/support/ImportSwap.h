#pragma once
// Replaces the program's import of one DLL function while it lives: the
// import slot (the __imp_ pointer that every call of the function goes
// through) is pointed at a stand-in and restored afterwards.
#include <windows.h>

class ImportSwap {
public:
    ImportSwap(void** importSlot, void* replacement);
    ~ImportSwap();
    ImportSwap(const ImportSwap&) = delete;
    ImportSwap& operator=(const ImportSwap&) = delete;

private:
    void Write(void* value);
    void** slot_;
    void* original_;
};
