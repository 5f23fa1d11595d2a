#pragma once
// The order of the program's graphics, which only the one who runs it knows:
// the device, then the scene's content on it; at the end the watch of the
// content, the scene and the device go again in the reverse order. The live
// reload's watch is started after a successful start-up (StartWatchingContent
// in graphics/ContentReload.h).
#include <windows.h>

// Creates the interface and device for `window`, sets the sampler filters
// and loads the scene (LoadSceneContent). On false it has shown its message
// and released what it made.
bool StartUpGraphics(HWND window);
// Stops the watch, releases the scene and every device object of the
// context; safe on an empty or partly filled context and when called twice.
void ShutDownGraphics();
