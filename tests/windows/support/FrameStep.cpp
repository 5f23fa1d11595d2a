/*
 * Runs frames in a fixed order: messages if asked for, the scene's update, the content reload,
 * then the drawing.
 */
#include "tests/windows/support/FrameStep.h"

#include "graphics/ContentReload.h"
#include "graphics/SceneContent.h"
#include "scene/SceneState.h"
#include "tests/windows/support/TestWindow.h"

void StepFrames(int count, Messages messages)
{
    for (int i = 0; i < count; ++i) {
        if (messages == Messages::Pump)
            PumpMessages();
        UpdateScene(kFrameStepSeconds);
        ReloadChangedContent();
        RenderFrame();
    }
}
