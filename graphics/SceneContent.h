#pragma once
// The fixed scene: what is loaded at start-up, drawn every frame and released
// at shut-down.

bool LoadSceneContent();     // true when every mesh has its buffers
void RenderFrame();          // one whole frame, presented
void ReleaseSceneContent();  // safe on a partly filled or released scene
