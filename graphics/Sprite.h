#pragma once
// A textured rectangle placed directly in screen space, drawn with the shared
// sprite pipeline (SpritePipeline.h).
#include <d3d9.h>
#include <d3dx9math.h>

// Created with `new`; destroying it releases nothing.
struct Sprite {
    D3DXMATRIX transform;                  // "g_transform": places the quad on screen
    float textureRect[4];                  // "g_textureRect": left u, top v, width, height
    IDirect3DTexture9* texture = nullptr;  // not owned; null draws with no texture bound

    // Covers the whole screen and shows the whole texture: the transform of
    // SetScreenRect(0, 0, 1, 1), the texture rectangle (0, 0, 1, 1).
    Sprite();

    // Places the sprite with its top-left corner at (x, y) and the size width
    // by height, all as fractions of the back buffer from its top-left corner,
    // y growing downwards.
    void SetScreenRect(float x, float y, float width, float height);

    // Binds the pipeline's shaders, declaration and quad, this sprite's
    // texture and constants, and draws the quad. Sets no render state. Between
    // BeginFrame and EndFrame, after StartUpSprites. Draws nothing when the
    // pipeline is incomplete: without both shaders and both constant tables
    // the quad would land wherever the registers left it.
    void Draw() const;
};
