/*
 * Repeats the frame's steps in a fixed order: content is reloaded before the draw, so a frame can
 * already show what it has just loaded.
 */
#include "testsupport/FrameStep.h"

#include "graphics/ContentReload.h"
#include "graphics/SceneContent.h"
#include "graphics/StatisticsText.h"
#include "scene/SceneState.h"
#include "testsupport/TestWindow.h"

void StepFrames(int count, Messages messages)
{
    for (int i = 0; i < count; ++i) {
        if (messages == Messages::Pump)
            PumpMessages();
        RecordFrameTime(kFrameStepSeconds);
        UpdateScene(kFrameStepSeconds);
        ReloadChangedContent();
        RenderFrame();
    }
}
