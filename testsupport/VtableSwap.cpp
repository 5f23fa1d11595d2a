/*
 * Redirects one object's virtual calls by pointing its first word at table_, a copy that the swap
 * owns. The length functions size that copy from the slot of an interface's last method, since
 * slots count from 0.
 */
#include "testsupport/VtableSwap.h"

#include <d3d9.h>

HRESULT STDMETHODCALLTYPE FailWithEFail()
{
    return E_FAIL;
}

VtableSwap::VtableSwap(void* object, size_t entryCount)
    : object_(static_cast<void***>(object)),
      realTable_(*object_),
      table_(realTable_, realTable_ + entryCount)
{
    *object_ = table_.data();
}

VtableSwap::VtableSwap(void* object, size_t entryCount, size_t slot, void* replacement)
    : VtableSwap(object, entryCount)
{
    // Kept for Original(), which looks up the real method in realTable_.
    slot_ = slot;
    Replace(slot, replacement);
}

VtableSwap::~VtableSwap()
{
    *object_ = realTable_;
}

size_t DeviceVtableLength()
{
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
