#include "scene/SceneState.h"

void InitializeProjectionAndLights() {}
void UpdateScene(float /*elapsedSeconds*/) {}
