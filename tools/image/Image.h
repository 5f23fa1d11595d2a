#pragma once
// An 8-bit RGBA image in memory, rows top to bottom, four bytes a texel in the
// order red, green, blue, alpha (straight, not premultiplied).
#include <cstddef>
#include <cstdint>
#include <vector>

// A float in 0..1 as a byte, rounded to nearest; out-of-range values saturate.
inline uint8_t ToByte(float value)
{
    if (!(value > 0.0f))
        return 0;
    if (value >= 1.0f)
        return 255;
    return static_cast<uint8_t>(value * 255.0f + 0.5f);
}

struct Image {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgba;

    Image() = default;
    Image(uint32_t w, uint32_t h) : width(w), height(h), rgba(size_t(w) * h * 4, 0) {}

    uint8_t* Texel(uint32_t x, uint32_t y) { return &rgba[(size_t(y) * width + x) * 4]; }
    const uint8_t* Texel(uint32_t x, uint32_t y) const
    {
        return &rgba[(size_t(y) * width + x) * 4];
    }

    // Sets the texel to the color, channels in 0..1 (through ToByte), and alpha 255.
    void SetOpaque(uint32_t x, uint32_t y, float red, float green, float blue)
    {
        uint8_t* texel = Texel(x, y);
        texel[0] = ToByte(red);
        texel[1] = ToByte(green);
        texel[2] = ToByte(blue);
        texel[3] = 255;
    }
};
