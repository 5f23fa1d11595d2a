#pragma once
// The camera's start and the lights of a scene that names none: the
// program's own scene, and a scene file without "camera" or "lights". Colours
// are red, green and blue from 0 to 1 (alpha is always 1); the direction is
// the way the light travels, unnormalised. Portable: no platform headers.
constexpr float kDefaultEye[3] = {0.0f, 0.0f, -10.0f};
constexpr float kDefaultLookAt[3] = {0.0f, 0.0f, 0.0f};
constexpr float kDefaultLightAmbient[3] = {0.2f, 0.2f, 0.2f};
constexpr float kDefaultLightDirectionColor[3] = {0.8f, 0.8f, 0.8f};
constexpr float kDefaultLightDirectionDir[3] = {1.0f, -1.0f, 1.0f};
