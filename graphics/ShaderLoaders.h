#pragma once
// Compiled Direct3D 9 shader programs (.shd files) turned into shader objects
// and their D3DX constant tables on the device of g_graphics.
#include <d3d9.h>
#include <d3dx9shader.h>

#include <cstdint>

// Loads the pixel shader in the file at `path`. `color` is null or three
// integers red, green, blue on the scale 0 to 255: with a colour, the
// constant "g_color_perMaterial" gets color / 255 (unclamped); without one,
// every constant of the program gets its default. Either is written to the
// device's registers now, once.
//
// Both outputs are set to null first. True when the shader object was made;
// `*shader` is then set, and null otherwise. `*constants` holds the program's
// table whenever D3DX could read one, also when the shader object could not
// be made; a caller must expect null. Both belong to the caller.
// A file that cannot be read or is not a whole pixel shader program gives one
// message (caption "No Fragment Shader") naming the path, before D3DX or the
// device see any byte; a refused shader object gives one message too.
// A null `path` is taken as the empty path.
bool LoadPixelShaderFile(const char* path, const int32_t* color, IDirect3DPixelShader9** shader,
                         ID3DXConstantTable** constants);

// What LoadPixelShaderFile writes to the device's registers when a program
// with the table `constants` loads, given the same `color` (or null).
void WritePixelShaderLoadConstants(ID3DXConstantTable* constants, const int32_t* color);

// Loads the vertex shader in the file at `path`, with the same outputs,
// checks and messages (caption "No Vertex Shader"). Writes no constant.
bool LoadVertexShaderFile(const char* path, IDirect3DVertexShader9** shader,
                          ID3DXConstantTable** constants);
