#include "graphics/SceneContent.h"

#include "graphics/GraphicsContext.h"

// Until the scene's content exists, a frame is an empty one.
bool LoadSceneContent()
{
    return true;
}

void RenderFrame()
{
    BeginFrame();
    EndFrame();
}

void ReleaseSceneContent() {}
