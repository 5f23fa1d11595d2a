#pragma once
// What every sprite shares: the vertex layout, the one quad buffer and the
// sprite shaders with their constant tables. Made once at start-up and
// released at shut-down; the quad alone is given back and made again around
// a reset of the device.
#include "graphics/SceneDescription.h"

#include <d3d9.h>
#include <d3dx9shader.h>

#include <cstdint>

struct SpriteVertex {
    float position[3];
    float texcoord[2];  // (0, 0) at the quad's top-left corner
};
static_assert(sizeof(SpriteVertex) == 20, "the sprite stream stride is 20 bytes");

// Position and texture coordinate 0 from stream 0, then the end marker.
extern const D3DVERTEXELEMENT9 kSpriteVertexElements[3];

// 2 by 2 units from the origin to +x and -y: the whole clip-space square once
// moved by (-1, 1). As a triangle strip both triangles wind clockwise on
// screen and survive the default culling; the order must stay.
extern const SpriteVertex kSpriteQuad[4];

struct SpritePipeline {
    IDirect3DVertexDeclaration9* vertexDeclaration = nullptr;
    IDirect3DVertexBuffer9* quadVertexBuffer = nullptr;  // 80 bytes in the default pool
    IDirect3DPixelShader9* pixelShader = nullptr;
    ID3DXConstantTable* pixelConstants = nullptr;
    IDirect3DVertexShader9* vertexShader = nullptr;
    ID3DXConstantTable* vertexConstants = nullptr;
    uint32_t samplerIndex = 0;  // register of "g_color_sampler"; 0 when not found
};

extern SpritePipeline g_spritePipeline;

// Makes the declaration and the filled quad on the device of g_graphics, then
// loads the sprite programs of `files` and finds the sampler. True when the
// declaration and the quad exist; a failing device step ends it with false
// and no message, before any shader file is read. Shader files that fail show their loaders' messages and still give
// true. Starts from an empty record: whatever an earlier call made is
// forgotten, not released.
bool StartUpSprites(const SceneOverlayFiles& files);
// Releases every object of the pipeline and empties the record; safe on a
// partly filled or empty one. While the device exists.
void ShutDownSprites();
// The shader part of StartUpSprites: loads the two sprite programs of
// `files` into `pipeline`'s shaders and constant tables and finds the
// sampler. True when both shader objects were made; a file that fails has shown its loader's
// message and leaves its fields as far as they loaded.
bool LoadSpriteShaders(SpritePipeline& pipeline, const SceneOverlayFiles& files);
// Releases the shaders and constant tables of `pipeline` alone.
void ReleaseSpriteShaders(SpritePipeline& pipeline);
// Gives the quad back before a reset (it lives in the default pool), and
// makes and fills it again after one. Restoring does nothing when the
// pipeline never had a declaration; false, with no message, when the quad
// cannot be made.
void ReleaseSpriteQuad();
bool RestoreSpriteQuad();
