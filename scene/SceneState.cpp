#include "scene/SceneState.h"

#include "scene/CameraStep.h"

#include <windows.h>

#include <cstdint>

SceneState g_sceneState;

namespace {

constexpr float kVerticalFieldOfView = 1.0471976f;  // pi / 3, 60 degrees
constexpr float kNearPlane = 0.1f;
constexpr float kFarPlane = 100.0f;

}  // namespace

void InitializeProjectionAndLights(float aspectRatio)
{
    SetProjection(aspectRatio);
    const float* ambient = kDefaultLightAmbient;
    const float* color = kDefaultLightDirectionColor;
    g_sceneState.lightAmbient = D3DXCOLOR(ambient[0], ambient[1], ambient[2], 1.0f);
    g_sceneState.lightDirectionColor = D3DXCOLOR(color[0], color[1], color[2], 1.0f);
    g_sceneState.lightDirectionDir = D3DXVECTOR3(kDefaultLightDirectionDir);
}

void SetProjection(float aspectRatio)
{
    D3DXMatrixPerspectiveFovLH(&g_sceneState.viewToScreen, kVerticalFieldOfView, aspectRatio,
                               kNearPlane, kFarPlane);
}

void UpdateScene(float elapsedSeconds)
{
    const CameraVelocity velocity = ReadCameraVelocity(IsKeyHeld);
    StepEye(g_sceneState.eye.x, g_sceneState.eye.y, velocity, elapsedSeconds);
    // Rebuilt even when nothing moved. The keys move only x and y, and every
    // scene starts the eye at another z than the look-at point, so the eye
    // never meets that point nor the line through it along up: always defined.
    D3DXMatrixLookAtLH(&g_sceneState.worldToView, &g_sceneState.eye, &g_sceneState.lookAt,
                       &g_sceneState.up);
}

bool IsKeyHeld(int virtualKey)
{
    const uint16_t state = static_cast<uint16_t>(GetAsyncKeyState(virtualKey));
    return (state & 0xFFFE) != 0;
}
