#pragma once
// Points one live COM object (a device, a buffer) at a private copy of its
// vtable in which chosen entries are replaced, without touching the code that
// calls it: the tests make one method fail or record its calls, the
// benchmarks count every call. Other objects of the same class keep the real
// table.
#include <windows.h>

#include <cstddef>
#include <cstring>
#include <vector>

// The vtable slot of a virtual method: VtableSlot(&IDirect3DDevice9::Present).
// g++ (the mingw ABI as well) stores a pointer to a virtual member function as
// 1 + the entry's byte offset.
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

// While it lives, `object` calls through a copy of the first `entryCount`
// entries of its vtable (the slot of the interface's last method + 1, or
// more for an object that is also a larger interface); entries not replaced
// are the real ones. The destructor points the object back at its real
// table, so the object must outlive the swap.
class VtableSwap {
public:
    VtableSwap(void* object, size_t entryCount);
    // The common case: the method at `slot` answered by `replacement`.
    VtableSwap(void* object, size_t entryCount, size_t slot, void* replacement);
    ~VtableSwap();
    VtableSwap(const VtableSwap&) = delete;
    VtableSwap& operator=(const VtableSwap&) = delete;

    // The object answers the method at `slot` with `replacement` from now on.
    void Replace(size_t slot, void* replacement) { table_[slot] = replacement; }
    // The real method at `slot`, to forward to.
    void* Original(size_t slot) const { return realTable_[slot]; }
    // The real method replaced by the one-entry constructor.
    void* Original() const { return Original(slot_); }

private:
    void*** object_;
    void** realTable_;
    std::vector<void*> table_;
    size_t slot_ = 0;
};

// The vtable lengths of the interfaces whose objects are swapped.
size_t DeviceVtableLength();        // IDirect3DDevice9
size_t VertexBufferVtableLength();  // IDirect3DVertexBuffer9
size_t IndexBufferVtableLength();   // IDirect3DIndexBuffer9
