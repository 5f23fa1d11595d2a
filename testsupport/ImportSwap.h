#pragma once
// Replaces this executable's import of one DLL function while it lives: the
// import slot (the __imp_ pointer that every call of the function from this
// executable's code goes through) is pointed at a stand-in and restored
// afterwards.
#include <windows.h>

class ImportSwap {
public:
    // The slot by its symbol: ImportSwap(&__imp_free, ...).
    ImportSwap(void** importSlot, void* replacement);
    // The slot found by name in the import tables (ImportTable::FindEntry),
    // the delay-loaded dll's included; Swapped() tells whether it was found.
    ImportSwap(const char* dll, const char* function, void* replacement);
    ~ImportSwap();
    ImportSwap(const ImportSwap&) = delete;
    ImportSwap& operator=(const ImportSwap&) = delete;

    bool Swapped() const { return slot_ != nullptr; }
    // The function that the slot held, to forward to; null when not swapped.
    void* Original() const { return original_; }

private:
    void** slot_ = nullptr;
    void* original_ = nullptr;
};
