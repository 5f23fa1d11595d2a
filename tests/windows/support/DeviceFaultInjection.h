#pragma once
// Makes one method of one live COM object (a device, a buffer) fail, without
// touching the program's code: the object is pointed at a private copy of its
// vtable in which one entry is replaced. Other objects of the same class keep
// the real table.
#include <windows.h>

#include <cstddef>
#include <cstring>
#include <vector>

// The vtable slot of a virtual method. g++ (the mingw ABI as well) stores a
// pointer to a virtual member function as 1 + the entry's byte offset.
template <typename Method>
size_t VtableSlot(Method method)
{
    static_assert(sizeof(Method) == 2 * sizeof(void*), "a pointer to member function");
    ptrdiff_t raw;
    std::memcpy(&raw, &method, sizeof raw);
    return static_cast<size_t>(raw - 1) / sizeof(void*);
}

// Stands in for any HRESULT method. On x64 there is one calling convention
// and the caller owns the arguments, so a function that takes none can
// replace a method that takes several.
HRESULT STDMETHODCALLTYPE FailWithEFail();

// While it lives, `object` answers the method at `slot` with `replacement`.
// `entryCount` is the length of the interface's vtable (the slot of its last
// method + 1). The destructor points the object back at its real table, so
// the object must outlive the swap.
class VtableEntrySwap {
public:
    VtableEntrySwap(void* object, size_t entryCount, size_t slot, void* replacement);
    ~VtableEntrySwap();
    VtableEntrySwap(const VtableEntrySwap&) = delete;
    VtableEntrySwap& operator=(const VtableEntrySwap&) = delete;

    // The real method, to forward to.
    void* Original() const { return original_; }

private:
    void*** object_;
    void** realTable_;
    void* original_;
    std::vector<void*> table_;
};

// The vtable lengths of the interfaces that the tests make fail.
size_t DeviceVtableLength();        // IDirect3DDevice9
size_t VertexBufferVtableLength();  // IDirect3DVertexBuffer9
size_t IndexBufferVtableLength();   // IDirect3DIndexBuffer9
