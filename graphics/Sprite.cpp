/*
 * Keeps a sprite's placement as a matrix and draws the shared quad with it. Placing a sprite
 * touches no device: the matrix and the texture rectangle reach the shader registers only in Draw.
 */
#include "graphics/Sprite.h"

#include "graphics/GraphicsContext.h"
#include "graphics/ScreenRect.h"
#include "graphics/SpritePipeline.h"

#include <cstring>

static_assert(sizeof(Matrix4x4) == sizeof(D3DXMATRIX), "both are sixteen floats, row by row");

Sprite::Sprite() : textureRect{0.0f, 0.0f, 1.0f, 1.0f}
{
    // Writes all sixteen floats, so the matrix needs no other initialisation.
    D3DXMatrixTranslation(&transform, -1.0f, 1.0f, 0.0f);
}

void Sprite::SetScreenRect(float x, float y, float width, float height)
{
    const Matrix4x4 placed = ScreenRectTransform(x, y, width, height);
    std::memcpy(transform.m, placed.m, sizeof transform.m);
}

void Sprite::Draw() const
{
    const SpritePipeline& pipeline = g_spritePipeline;
    if (!pipeline.vertexDeclaration || !pipeline.quadVertexBuffer || !pipeline.vertexShader ||
        !pipeline.pixelShader || !pipeline.vertexConstants || !pipeline.pixelConstants)
        return;

    IDirect3DDevice9* device = g_graphics.device;
    device->SetVertexShader(pipeline.vertexShader);
    device->SetPixelShader(pipeline.pixelShader);
    // The stage is the register found in the pixel program's own table, so the texture lands where
    // that program samples.
    device->SetTexture(pipeline.samplerIndex, texture);
    device->SetVertexDeclaration(pipeline.vertexDeclaration);
    device->SetStreamSource(0, pipeline.quadVertexBuffer, 0, sizeof(SpriteVertex));
    // The constant's name serves as its handle.
    pipeline.vertexConstants->SetFloatArray(device, "g_transform", transform, 16);
    // Every sprite uses the same registers, so each draw must write its own values again.
    pipeline.pixelConstants->SetFloatArray(device, "g_textureRect", textureRect, 4);
    device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    CountDraw(2);
}
