#pragma once
// The camera, the view and projection matrices and the lights.

void InitializeProjectionAndLights();
void UpdateScene(float elapsedSeconds);
