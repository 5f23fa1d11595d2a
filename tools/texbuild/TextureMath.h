/*
 * Blends and scales colours channel by channel, leaving the results unclamped, and shapes plain
 * numbers into soft ramps and repeating bands.
 */
#pragma once
// Small colour helpers shared by the procedural textures.
#include <algorithm>
#include <cmath>

struct Rgb {
    float r, g, b;
};

inline float Mix(float a, float b, float t)
{
    return a + (b - a) * t;
}

inline Rgb Mix(const Rgb& a, const Rgb& b, float t)
{
    return {Mix(a.r, b.r, t), Mix(a.g, b.g, t), Mix(a.b, b.b, t)};
}

inline Rgb Scale(const Rgb& c, float s)
{
    return {c.r * s, c.g * s, c.b * s};
}

// The edges must differ, because their difference is the divisor.
inline float SmoothStep(float edge0, float edge1, float x)
{
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// Floor rounds down, so negatives wrap too: -0.25 gives 0.75.
inline float Fraction(float x)
{
    return x - std::floor(x);
}
