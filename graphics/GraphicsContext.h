#pragma once
// The Direct3D 9 interface and the one device that every graphics part
// creates and draws through, with the frame bracket around each frame.
#include <d3d9.h>

struct GraphicsContext {
    IDirect3D9* direct3D = nullptr;
    IDirect3DDevice9* device = nullptr;
    HWND mainWindow = nullptr;  // owner of the graphics message boxes; not owned
    IDirect3DVertexDeclaration9* meshVertexDeclaration = nullptr;
};

extern GraphicsContext g_graphics;

// Creates the interface and device for `window`, sets the sampler filters
// and loads the scene. On false it has shown its message and released what
// it made.
bool StartUpGraphics(HWND window);
// Creates the device from the user settings; shows its message on failure.
bool CreateGraphicsDevice(HWND window);
// Releases the scene and every device object of the context; safe on an
// empty or partly filled context and when called twice.
void ShutDownGraphics();

void BeginFrame();  // clear to opaque black and depth 1, begin the scene
void EndFrame();    // end the scene and present
