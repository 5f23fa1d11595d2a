/*
 * Swaps an object's vtable pointer for one to a copy with a single slot changed, and puts the real
 * pointer back on destruction.
 */
#include "tests/windows/support/DeviceFaultInjection.h"

#include <d3d9.h>

HRESULT STDMETHODCALLTYPE FailWithEFail()
{
    return E_FAIL;
}

VtableEntrySwap::VtableEntrySwap(void* object, size_t entryCount, size_t slot, void* replacement)
    : object_(static_cast<void***>(object)),
      realTable_(*object_),
      original_(realTable_[slot]),
      table_(realTable_, realTable_ + entryCount)
{
    table_[slot] = replacement;
    *object_ = table_.data();
}

VtableEntrySwap::~VtableEntrySwap()
{
    *object_ = realTable_;
}

size_t DeviceVtableLength()
{
    // CreateQuery is the interface's last method, at slot 118, so the length is 119.
    return VtableSlot(&IDirect3DDevice9::CreateQuery) + 1;
}

size_t VertexBufferVtableLength()
{
    return VtableSlot(&IDirect3DVertexBuffer9::GetDesc) + 1;
}

size_t IndexBufferVtableLength()
{
    return VtableSlot(&IDirect3DIndexBuffer9::GetDesc) + 1;
}
