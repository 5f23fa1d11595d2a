#pragma once
// Watches one Direct3D 9 device. The device is given a private copy of its
// method table whose entries count every call, by who made it, and then go on
// to the real method; or, for the methods chosen as stubbed, return D3D_OK at
// once, so that the cost of the calling code can be timed without the
// device's work. The real device does the work of every call that is not
// stubbed.
//
// It also tells which state-setting calls were redundant: calls that set a
// render or sampler state, a texture, a shader, the vertex declaration, a
// stream, the indices or shader constants to what the device already held
// from an earlier call seen here. State that no call has set yet counts as
// unknown, so a call that sets it is never redundant.
//
// One device at a time, used on one thread.
#include <d3d9.h>

#include <cstdint>

enum class DeviceCaller {
    Program,   // code of this executable
    D3dx,      // d3dx9_43.dll, e.g. a constant table's SetFloatArray
    Direct3d,  // anywhere else: Direct3D calling its own methods
};
constexpr int kDeviceCallerCount = 3;

namespace DeviceCallCounter {

// False when a device is attached already, or when the counting code does not
// look as it was built to.
bool Attach(IDirect3DDevice9* device);
// Gives the device its own method table back.
void Detach();

void ResetCounts();
uint64_t Calls(int slot, DeviceCaller caller);
uint64_t RedundantCalls(int slot);
// Every shadowed value is unknown again.
void ForgetState();

// A stubbed method returns D3D_OK (0) without calling the device; its
// out-parameters are left as they are, so only stub methods whose callers
// ignore them.
void SetStubbed(int slot, bool stubbed);

}  // namespace DeviceCallCounter
