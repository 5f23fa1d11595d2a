/*
 * Copies the float, integer and boolean shader constants of both stages between the device and a
 * ShaderRegisters record. Saving stores the two float counts in the record first, and restoring
 * trusts them, so a record needs its counts filled before it is restored. Clearing is a restore
 * from an all-zero record.
 */
#include "graphics/ShaderRegisters.h"

namespace {

void CountRegisters(IDirect3DDevice9* device, ShaderRegisters& registers)
{
    D3DCAPS9 caps = {};
    device->GetDeviceCaps(&caps);
    // D3DCAPS9 has no field for the number of pixel float constants, so it follows from the shader
    // model: major version 3 gives 224, a lower one 32.
    registers.pixelFloatCount =
        D3DSHADER_VERSION_MAJOR(caps.PixelShaderVersion) >= 3 ? kMaxPixelFloatConstants : 32;
    // Clamped to the array's size: a device reporting 300 gets 256, one reporting 200 keeps 200.
    registers.vertexFloatCount = caps.MaxVertexShaderConst < kMaxVertexFloatConstants
                                     ? caps.MaxVertexShaderConst
                                     : kMaxVertexFloatConstants;
}

// Too large for the stack of a frame.
ShaderRegisters g_zeroRegisters{};

}  // namespace

void SaveShaderRegisters(IDirect3DDevice9* device, ShaderRegisters& saved)
{
    CountRegisters(device, saved);
    device->GetPixelShaderConstantF(0, &saved.pixelFloats[0][0], saved.pixelFloatCount);
    device->GetPixelShaderConstantI(0, &saved.pixelInts[0][0], kShaderIntConstants);
    device->GetPixelShaderConstantB(0, saved.pixelBools, kShaderBoolConstants);
    device->GetVertexShaderConstantF(0, &saved.vertexFloats[0][0], saved.vertexFloatCount);
    device->GetVertexShaderConstantI(0, &saved.vertexInts[0][0], kShaderIntConstants);
    device->GetVertexShaderConstantB(0, saved.vertexBools, kShaderBoolConstants);
}

void RestoreShaderRegisters(IDirect3DDevice9* device, const ShaderRegisters& saved)
{
    device->SetPixelShaderConstantF(0, &saved.pixelFloats[0][0], saved.pixelFloatCount);
    device->SetPixelShaderConstantI(0, &saved.pixelInts[0][0], kShaderIntConstants);
    device->SetPixelShaderConstantB(0, saved.pixelBools, kShaderBoolConstants);
    device->SetVertexShaderConstantF(0, &saved.vertexFloats[0][0], saved.vertexFloatCount);
    device->SetVertexShaderConstantI(0, &saved.vertexInts[0][0], kShaderIntConstants);
    device->SetVertexShaderConstantB(0, saved.vertexBools, kShaderBoolConstants);
}

void ClearShaderRegisters(IDirect3DDevice9* device)
{
    // Changes the counts alone; the arrays keep their static zeros, which the restore then writes.
    CountRegisters(device, g_zeroRegisters);
    RestoreShaderRegisters(device, g_zeroRegisters);
}
