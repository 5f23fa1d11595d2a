#pragma once
// The order of the program's graphics, which only the one who runs it knows:
// the device, then the scene's content on it, then the live reload's watch of
// that content (graphics/ContentReload.h); at the end they go again in the
// reverse order.
#include <windows.h>

// Creates the interface and device for `window`, sets the sampler filters,
// loads the scene (LoadSceneContent) and starts the watch when the settings
// ask for live reload. On false it has shown its message and released what it
// made.
bool StartUpGraphics(HWND window);
// Stops the watch, releases the scene and every device object of the
// context; safe on an empty or partly filled context and when called twice.
void ShutDownGraphics();
