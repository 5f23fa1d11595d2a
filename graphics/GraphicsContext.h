#pragma once
// The Direct3D 9 interface and the one device that every graphics part
// creates and draws through, with the frame bracket around each frame.
//
// It knows nothing of what is drawn: whoever runs the program orders the
// device's start-up, the scene's load and the shut-down (shell/
// GraphicsStartUp.h), and the scene hands down the hook through which a reset
// reaches its default-pool objects.
#include <d3d9.h>

// What a reset of the device does around Reset: give back every object in
// the default pool, then make them again. Either may be null.
struct DefaultPoolHook {
    void (*release)() = nullptr;
    void (*restore)() = nullptr;
};

struct GraphicsContext {
    IDirect3D9* direct3D = nullptr;
    IDirect3DDevice9* device = nullptr;
    HWND mainWindow = nullptr;  // owner of the graphics message boxes; not owned
    IDirect3DVertexDeclaration9* meshVertexDeclaration = nullptr;
    // What the device was created with, as the runtime handed it back; a
    // reset asks for the same.
    D3DPRESENT_PARAMETERS presentParameters{};
    // The back buffer's size in full screen, read from the device; 0 when
    // windowed, where the settings' size holds.
    UINT fullscreenWidth = 0;
    UINT fullscreenHeight = 0;
    // Set when Present fails: from then on each frame asks the device whether
    // it is lost, and draws only once it is usable again.
    bool deviceLost = false;
    bool deviceErrorShown = false;  // an unrecoverable device error is shown once
    DefaultPoolHook defaultPool;    // handed down by whoever makes default-pool objects
};

extern GraphicsContext g_graphics;

// Creates the interface and device for `window` and sets the sampler
// filters. On false it has shown its message and released what it made.
bool StartUpGraphicsDevice(HWND window);
// Creates the device from the user settings; shows its message on failure.
bool CreateGraphicsDevice(HWND window);
// Releases every device object of the context and empties it, the hook
// included; safe on an empty or partly filled context and when called twice.
void ShutDownGraphicsDevice();

void BeginFrame();  // clear to opaque black and depth 1, begin the scene
// Ends the scene and presents; a failed Present marks the device as lost.
void EndFrame();

// For a frame that found deviceLost set. Asks the device how it is: still
// lost, it waits a little (until a message arrives, at most a short while)
// and returns false; ready to be reset, it gives back the default-pool
// objects through the hook, resets the device with the same present parameters,
// sets again the state that start-up set once and makes the objects again,
// then returns true; a failed reset is tried again on a later call. Any other
// error is shown once in a message box, and nothing more is drawn.
bool RecoverLostDevice();

// Width over height of the back buffer: the settings' aspect ratio when
// windowed, the device's real back buffer size in full screen.
float ScreenAspectRatio();
