#pragma once
// The Direct3D 9 interface and the one device that every graphics part
// creates and draws through, with the frame bracket around each frame.
//
// It knows nothing of what is drawn: whoever runs the program orders the
// device's start-up, the scene's load and the shut-down (shell/
// GraphicsStartUp.h), and the scene hands down the hook through which a reset
// reaches its default-pool objects.
#include "graphics/FrameCounts.h"

#include <d3d9.h>

// What a reset of the device does around Reset: give back every object in
// the default pool, then make them again. Either may be null.
struct DefaultPoolHook {
    void (*release)() = nullptr;
    void (*restore)() = nullptr;
};

// What the shell draws over the finished frame and reads of it, handed down
// by the shell; each may be null. drawOnTop runs last in the scene, after the
// overlay; beforePresent after the scene has ended, while the back buffer
// still holds the frame; afterPresent once it is presented. The pool functions run around a reset
// as DefaultPoolHook's do, after the scene's; shutDown gives everything back before the device
// goes.
struct FrameEndHook {
    void (*drawOnTop)() = nullptr;
    void (*beforePresent)() = nullptr;
    void (*afterPresent)() = nullptr;
    DefaultPoolHook defaultPool;
    void (*shutDown)() = nullptr;
};

// The window as it was before the device took it to full screen, to be put
// back when it returns to a window.
struct WindowPlacement {
    bool saved = false;
    LONG style = 0;
    LONG exStyle = 0;
    RECT rect = {};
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
    FrameEndHook frameEnd;          // handed down by the shell
    // What the present parameters ask for and the device does not have yet:
    // a switch between window and full screen that a reset has still to make.
    bool presentationPending = false;
    WindowPlacement windowPlacement;
    FrameCounts frameCounts;  // of the frame being drawn; BeginFrame zeroes it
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

// Clears to opaque black and depth 1, begins the scene and zeroes the frame's
// counts.
void BeginFrame();
// Draws the shell's additions (frameEnd.drawOnTop), ends the scene, shows the
// back buffer to frameEnd.beforePresent, presents and calls
// frameEnd.afterPresent; a failed Present marks the device as lost.
void EndFrame();

// Counts one draw call of `triangles` triangles in the frame's counts; the
// draw of an object of the scene counts as CountObjectDraw, so that an
// object that is not drawn (left out of view) is not counted.
inline void CountDraw(uint64_t triangles)
{
    ++g_graphics.frameCounts.drawCalls;
    g_graphics.frameCounts.triangles += triangles;
}
inline void CountObjectDraw(uint64_t triangles)
{
    ++g_graphics.frameCounts.objectsDrawn;
    CountDraw(triangles);
}

// For a frame that found deviceLost set. Asks the device how it is: still
// lost, it waits a little (until a message arrives, at most a short while)
// and returns false; ready to be reset, it gives back the default-pool
// objects through the hook, resets the device with the same present parameters,
// sets again the state that start-up set once and makes the objects again,
// then returns true; a failed reset is tried again on a later call, as is a
// switch between window and full screen whose reset failed. Any other error
// is shown once in a message box, and nothing more is drawn.
bool RecoverLostDevice();

// Between a window and full screen, the other of the two: full screen at the
// display's size (GetSystemMetrics) or a window with the settings' back
// buffer, through the reset of a lost device (default-pool objects given
// back and made again, the start-up state set again). The window's style,
// position and size before full screen are put back with the window. True
// when the device shows the new mode; false when the reset failed or the
// device is lost: the frames then try again, as after a loss, with the new
// parameters. settings.ini is not read for full screen and never written.
bool SwitchWindowedAndFullscreen();
// True while the device presents in a window (or will, once a pending
// switch is made).
bool PresentsWindowed();

// Width over height of the back buffer: the settings' aspect ratio when
// windowed, the device's real back buffer size in full screen.
float ScreenAspectRatio();
