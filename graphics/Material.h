#pragma once
// A material file (.mat.lua): a Lua chunk that returns a table naming the
// vertex and pixel programs, the texture, the pixel program's sampler for it
// and an optional colour. All material files run in one shared Lua state
// with no library opened.
#include <d3d9.h>
#include <d3dx9shader.h>

#include <cstdint>
#include <string>

struct lua_State;

// Created with `new` and every pointer null; destroyed by Release.
struct Material {
    ID3DXConstantTable* vertexConstants = nullptr;
    ID3DXConstantTable* pixelConstants = nullptr;
    IDirect3DVertexShader9* vertexShader = nullptr;
    IDirect3DPixelShader9* pixelShader = nullptr;
    IDirect3DTexture9* texture = nullptr;  // in the managed pool: survives a reset
    uint32_t samplerIndex = 0;             // the texture's stage; 0 when no sampler is found
    // The files that the material file named, as it named them, for the live
    // reload to watch; empty when the file could not be run. `namesTexture`
    // tells a "texture" field that is there from one that is not.
    std::string vertexShaderPath;
    std::string pixelShaderPath;
    std::string texturePath;
    bool namesTexture = false;

    // Runs the material file at `path` and loads what it names. Returns 0 in
    // every case. A file that cannot be loaded or run (a precompiled chunk,
    // or one that runs too long or needs too much memory, among them), that
    // does not return a table last, or whose "color" is not a sequence shows
    // one message (caption "No Material") and leaves the record empty. Otherwise a
    // missing texture is silent and the shader loaders report their own
    // failures; the record holds what loaded.
    int Load(const char* path);
    // Releases the shaders, the constant tables and the texture, and deletes
    // the record. While the device exists: the texture holds a reference on it.
    void Release();

    // The text of `key` in the table on top of the stack (a string as it is,
    // a number in its Lua text form), or null for any other value. The text
    // of a number is held by nothing once this returns: copy it before the
    // next Lua operation. Leaves the stack as it was.
    static const char* ReadStringField(lua_State* state, const char* key);
    // Fills `color` (which the caller has set to 255 each) from the "color"
    // sequence of the table on top and returns true; false when "color" is
    // nil. Entries 1 to 3 by the integer rule, as far as the sequence's length
    // reaches; later entries are passed over. Raises a Lua error when "color"
    // is neither nil nor a table, so it runs inside a protected call. Leaves
    // the stack as it was.
    static bool ReadColorField(lua_State* state, int32_t color[3]);
};

// The material Lua state: null until the first Material::Load; never closed.
lua_State* MaterialLuaState();
