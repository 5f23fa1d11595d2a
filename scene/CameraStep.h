#pragma once
// One step of the camera's eye from the four movement keys, in the
// single-precision arithmetic of the frame loop. Portable: keys come in as
// the platform's virtual-key codes, through a function the caller supplies.

constexpr int kKeyA = 0x41;
constexpr int kKeyD = 0x44;
constexpr int kKeyS = 0x53;
constexpr int kKeyW = 0x57;

constexpr float kCameraSpeed = 3.0f;  // world units per second, on each axis

// The eye's velocity in world units per second: horizontal along x,
// vertical along y.
struct CameraVelocity {
    float horizontal = 0.0f;
    float vertical = 0.0f;
};

// Queries A, D, S and W in that order, each exactly once. A gives -x and D
// +x, S gives +y and W -y; of two opposite keys held together the later one
// wins (D over A, W over S). Keys of the two pairs combine unnormalised.
CameraVelocity ReadCameraVelocity(bool (*isKeyHeld)(int virtualKey));

// Moves the eye by velocity times elapsedSeconds on x and y, each product and
// sum rounded to single precision. The elapsed time is taken as it comes.
void StepEye(float& eyeX, float& eyeY, CameraVelocity velocity, float elapsedSeconds);
