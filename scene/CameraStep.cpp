#include "scene/CameraStep.h"

CameraOffsets ReadCameraOffsets(bool (*isKeyHeld)(int virtualKey))
{
    CameraOffsets offsets;
    // Every key is read even when the other of its pair is held, so that the
    // state query for each key happens once per pass.
    if (isKeyHeld(kKeyA))
        offsets.horizontal = -kCameraSpeed;
    if (isKeyHeld(kKeyD))
        offsets.horizontal = kCameraSpeed;
    if (isKeyHeld(kKeyS))
        offsets.vertical = kCameraSpeed;
    if (isKeyHeld(kKeyW))
        offsets.vertical = -kCameraSpeed;
    return offsets;
}

void StepEye(float& eyeX, float& eyeY, CameraOffsets offsets, float elapsedSeconds)
{
    // Separate statements keep each product rounded to float before the sum.
    const float stepX = offsets.horizontal * elapsedSeconds;
    const float stepY = offsets.vertical * elapsedSeconds;
    eyeX = eyeX + stepX;
    eyeY = eyeY + stepY;
}
