#pragma once
// A copy of the device's shader constant registers. Some are written once,
// when a program loads, from its constant table (the material colour, a
// program's defaults) and no frame writes them again: a reset of the device
// clears them, and a reload that is refused must leave them as they were.
#include <d3d9.h>

constexpr UINT kMaxPixelFloatConstants = 224;  // ps_3_0
constexpr UINT kMaxVertexFloatConstants = 256;
constexpr UINT kShaderIntConstants = 16;
constexpr UINT kShaderBoolConstants = 16;

struct ShaderRegisters {
    UINT pixelFloatCount = 0;
    UINT vertexFloatCount = 0;
    float pixelFloats[kMaxPixelFloatConstants][4];
    int pixelInts[kShaderIntConstants][4];
    BOOL pixelBools[kShaderBoolConstants];
    float vertexFloats[kMaxVertexFloatConstants][4];
    int vertexInts[kShaderIntConstants][4];
    BOOL vertexBools[kShaderBoolConstants];
};

// Every register that the device's shader models have. A lost device still
// answers for its state until it is reset.
void SaveShaderRegisters(IDirect3DDevice9* device, ShaderRegisters& saved);
void RestoreShaderRegisters(IDirect3DDevice9* device, const ShaderRegisters& saved);
// Sets every one of those registers to 0, as a new device has them.
void ClearShaderRegisters(IDirect3DDevice9* device);
