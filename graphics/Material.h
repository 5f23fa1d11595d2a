#pragma once
// A material: the shaders, constant tables and texture that a material file
// (graphics/MaterialFile.h) names, made on the device. All material files
// run in one shared Lua state with no library opened.
#include "graphics/MaterialFile.h"

#include <d3d9.h>
#include <d3dx9shader.h>

#include <cstdint>

struct lua_State;

// Created with `new` and every pointer null; destroyed by Release.
struct Material {
    ID3DXConstantTable* vertexConstants = nullptr;
    ID3DXConstantTable* pixelConstants = nullptr;
    IDirect3DVertexShader9* vertexShader = nullptr;
    IDirect3DPixelShader9* pixelShader = nullptr;
    IDirect3DTexture9* texture = nullptr;  // in the managed pool: survives a reset
    uint32_t samplerIndex = 0;             // the texture's stage; 0 when no sampler is found
    // What Load read from the file and built from: the live reload watches
    // the files it names and tells a refused version by it.
    MaterialFileFields file;

    // Runs the material file at `path` in the material Lua state and builds
    // what it names (RunMaterialFile, then BuildMaterial); a file that names
    // no vertex or pixel program is a problem of the file
    // (MissingProgramProblem). Returns 0 in every case.
    int Load(const char* path);
    // Releases the shaders, the constant tables and the texture, and deletes
    // the record. While the device exists: the texture holds a reference on it.
    void Release();
};

// ReadMaterialFile in the material Lua state, which the first call makes.
// Reports nothing.
MaterialFileFields RunMaterialFile(const char* path);

// Fills `material`, whose pointers are null, from a file's fields, on the
// device of g_graphics. A file with a problem shows it in one message
// (caption "No Material", owned by the main window) and leaves the record
// empty. Otherwise a texture that does not load shows its box
// (ReportTextureFile), the shader loaders report their own failures (an
// absent path reaches them as the empty path), and the record holds what
// loaded. Also for a material made beside one in use:
// nothing but the record and the shader registers that the pixel program's
// constants write at load time is touched.
void BuildMaterial(const MaterialFileFields& fields, Material& material);

// The material Lua state: null until the first RunMaterialFile; never closed.
lua_State* MaterialLuaState();
