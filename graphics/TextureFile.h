#pragma once
// Loads a texture from a file through D3DX, after a look at its header.
#include <d3d9.h>

// `path` is UTF-8. Leaves *texture null, silently, when the file cannot be loaded or its DDS
// header is unsafe for the loader; true when a texture was made.
bool LoadTextureFile(IDirect3DDevice9* device, const char* path, IDirect3DTexture9** texture);

// The box for a texture file at `path` that LoadTextureFile could not load
// (caption "No Texture", owned by the main window).
void ReportTextureFile(const char* path);
