#include "shell/GraphicsStartUp.h"

#include "graphics/ContentReload.h"
#include "graphics/GraphicsContext.h"
#include "graphics/SceneContent.h"

bool StartUpGraphics(HWND window)
{
    if (!StartUpGraphicsDevice(window))
        return false;
    if (!LoadSceneContent()) {
        ShutDownGraphics();
        return false;
    }
    StartWatchingContent();
    return true;
}

void ShutDownGraphics()
{
    StopWatchingContent();
    // While the device exists: the scene's objects are given back to it.
    ReleaseSceneContent();
    ShutDownGraphicsDevice();
}
