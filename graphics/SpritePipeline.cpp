/*
 * Makes and releases the device objects that the sprites draw with, held in one global record.
 * Start-up goes from the declaration to the quad to the shaders and stops at the first failing
 * device step. A null pointer in the record means that the object is missing, and both drawing and
 * restoring the quad decide by that.
 */
#include "graphics/SpritePipeline.h"

#include "graphics/GraphicsContext.h"
#include "graphics/SafeRelease.h"
#include "graphics/ShaderLoaders.h"

#include <cstring>

// The texture coordinate starts at byte 12, behind three position floats of 4 bytes each; the
// offsets must follow SpriteVertex.
const D3DVERTEXELEMENT9 kSpriteVertexElements[3] = {
    {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    D3DDECL_END(),
};

// While y falls from 0 to -2, v rises from 0 to 1: clip space grows upwards, texture rows run
// downwards.
const SpriteVertex kSpriteQuad[4] = {
    {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f}},
    {{2.0f, 0.0f, 0.0f}, {1.0f, 0.0f}},
    {{0.0f, -2.0f, 0.0f}, {0.0f, 1.0f}},
    {{2.0f, -2.0f, 0.0f}, {1.0f, 1.0f}},
};
static_assert(sizeof(kSpriteQuad) == 80, "the quad buffer holds four vertices");

SpritePipeline g_spritePipeline;

namespace {

bool CreateSpriteQuad(IDirect3DDevice9* device, SpritePipeline& pipeline)
{
    // Unlike the mesh buffers, the usage does not follow the vertex processing.
    if (FAILED(device->CreateVertexBuffer(sizeof(kSpriteQuad),
                                          D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT,
                                          &pipeline.quadVertexBuffer, nullptr))) {
        // Sprite::Draw and RestoreSpriteQuad both test this pointer, so a failed creation must
        // leave null.
        pipeline.quadVertexBuffer = nullptr;
        return false;
    }
    // Offset 0 with size 0 locks the whole buffer.
    void* locked = nullptr;
    if (FAILED(pipeline.quadVertexBuffer->Lock(0, 0, &locked, 0)))
        return false;
    std::memcpy(locked, kSpriteQuad, sizeof(kSpriteQuad));
    return SUCCEEDED(pipeline.quadVertexBuffer->Unlock());
}

}  // namespace

bool StartUpSprites(const SceneOverlayFiles& files)
{
    // Objects of an earlier start-up belong to a device that may be gone.
    g_spritePipeline = SpritePipeline{};
    SpritePipeline& pipeline = g_spritePipeline;
    IDirect3DDevice9* device = g_graphics.device;

    if (FAILED(
            device->CreateVertexDeclaration(kSpriteVertexElements, &pipeline.vertexDeclaration))) {
        pipeline.vertexDeclaration = nullptr;
        return false;
    }
    if (FAILED(device->SetVertexDeclaration(pipeline.vertexDeclaration)))
        return false;
    if (!CreateSpriteQuad(device, pipeline))
        return false;

    // A shader that fails has shown its message; the sprites then go undrawn
    // (Sprite::Draw), and start-up goes on.
    LoadSpriteShaders(pipeline, files);
    return true;
}

bool LoadSpriteShaders(SpritePipeline& pipeline, const SceneOverlayFiles& files)
{
    // The null colour makes the loader write the program's defaults. Both results are stored
    // before they are combined, so a failing pixel program does not keep the vertex program from
    // loading or showing its own message.
    const bool pixel = LoadPixelShaderFile(files.spritePixelProgram, nullptr, &pipeline.pixelShader,
                                           &pipeline.pixelConstants);
    const bool vertex = LoadVertexShaderFile(files.spriteVertexProgram, &pipeline.vertexShader,
                                             &pipeline.vertexConstants);
    if (pipeline.pixelConstants) {
        // Without a constant of this name the handle is null and samplerIndex keeps its value,
        // which is 0 in a fresh record.
        const D3DXHANDLE sampler =
            pipeline.pixelConstants->GetConstantByName(nullptr, "g_color_sampler");
        if (sampler)
            pipeline.samplerIndex = pipeline.pixelConstants->GetSamplerIndex(sampler);
    }
    return pixel && vertex;
}

void ReleaseSpriteShaders(SpritePipeline& pipeline)
{
    SafeRelease(pipeline.vertexConstants);
    SafeRelease(pipeline.vertexShader);
    SafeRelease(pipeline.pixelConstants);
    SafeRelease(pipeline.pixelShader);
}

void ShutDownSprites()
{
    SpritePipeline& pipeline = g_spritePipeline;
    ReleaseSpriteShaders(pipeline);
    SafeRelease(pipeline.quadVertexBuffer);
    SafeRelease(pipeline.vertexDeclaration);
    // Also puts samplerIndex back to 0, which no release does.
    pipeline = SpritePipeline{};
}

void ReleaseSpriteQuad()
{
    SafeRelease(g_spritePipeline.quadVertexBuffer);
}

bool RestoreSpriteQuad()
{
    // A start-up that stopped before the quad leaves the sprites undrawn, as
    // they were before the reset.
    if (!g_spritePipeline.vertexDeclaration || g_spritePipeline.quadVertexBuffer)
        return true;
    return CreateSpriteQuad(g_graphics.device, g_spritePipeline);
}
