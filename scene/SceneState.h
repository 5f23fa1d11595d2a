#pragma once
// The camera, the view and projection matrices and the lights that every
// mesh draw hands to the shaders. The keys move the eye in x and y; it keeps
// aiming at the scene's look-at point.
#include "scene/SceneDefaults.h"

#include <d3dx9math.h>

struct SceneState {
    D3DXVECTOR3 eye{kDefaultEye};  // only x and y ever move
    D3DXVECTOR3 lookAt{kDefaultLookAt};
    D3DXVECTOR3 up{0.0f, 1.0f, 0.0f};
    // All zero until the first UpdateScene and InitializeProjectionAndLights.
    D3DXMATRIX worldToView{D3DMATRIX{}};
    D3DXMATRIX viewToScreen{D3DMATRIX{}};
    D3DXCOLOR lightAmbient{0.0f, 0.0f, 0.0f, 0.0f};
    D3DXCOLOR lightDirectionColor{0.0f, 0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 lightDirectionDir{0.0f, 0.0f, 0.0f};  // the way the light travels; unnormalised
};

extern SceneState g_sceneState;

// Sets the projection (60 degrees vertically, `aspectRatio` as width over
// height, near 0.1, far 100) and the lights, once, at the end of the scene
// load, which hands in the back buffer's ratio (ScreenAspectRatio).
void InitializeProjectionAndLights(float aspectRatio);
// The projection alone, for a back buffer of other proportions (a switch
// between window and full screen); the lights stay.
void SetProjection(float aspectRatio);
// Moves the eye by the W, A, S and D keys at 3 units per second for
// `elapsedSeconds` and rebuilds worldToView, every idle pass of the frame loop.
void UpdateScene(float elapsedSeconds);
// True while the key is down, from the asynchronous key state; the bit that
// only says the key went down since the previous query does not count.
bool IsKeyHeld(int virtualKey);
