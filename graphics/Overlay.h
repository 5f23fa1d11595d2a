#pragma once
// The screen overlay: a logo near the top-left corner and one digit near the
// top-right corner, blended over the scene at the end of every frame.
#include "graphics/Sprite.h"

struct Overlay {
    Sprite* logo = nullptr;   // owned; shows the logo texture
    Sprite* digit = nullptr;  // owned; shows one tenth-wide band of the numbers texture
};

extern Overlay g_overlay;

// Creates both sprites, placed by the back buffer's aspect ratio (ScreenAspectRatio), and gives
// them the textures (either may be null; neither is owned). Needs no device.
void CreateOverlaySprites(IDirect3DTexture9* logoTexture, IDirect3DTexture9* numbersTexture);
// Places both sprites again for a back buffer of `aspectRatio`; does nothing
// for an empty member.
void PlaceOverlaySprites(float aspectRatio);
// Turns on alpha blending and turns off the depth test and depth writes, then
// draws the logo and then the digit. The states stay set afterwards.
void DrawOverlay();
// Destroys the sprites, not their textures; does nothing for an empty member.
void DestroyOverlaySprites();
