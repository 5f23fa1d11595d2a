#include "scene/CameraStep.h"

CameraVelocity ReadCameraVelocity(bool (*isKeyHeld)(int virtualKey))
{
    CameraVelocity velocity;
    // Every key is read even when the other of its pair is held, so that the
    // state query for each key happens once per pass.
    if (isKeyHeld(kKeyA))
        velocity.horizontal = -kCameraSpeed;
    if (isKeyHeld(kKeyD))
        velocity.horizontal = kCameraSpeed;
    if (isKeyHeld(kKeyS))
        velocity.vertical = kCameraSpeed;
    if (isKeyHeld(kKeyW))
        velocity.vertical = -kCameraSpeed;
    return velocity;
}

void StepEye(float& eyeX, float& eyeY, CameraVelocity velocity, float elapsedSeconds)
{
    // Separate statements keep each product rounded to float before the sum.
    const float stepX = velocity.horizontal * elapsedSeconds;
    const float stepY = velocity.vertical * elapsedSeconds;
    eyeX = eyeX + stepX;
    eyeY = eyeY + stepY;
}
