#include "tools/texbuild/Noise.h"
#include "tools/texbuild/ProceduralTextures.h"
#include "tools/texbuild/TextureMath.h"

Image MakeWood(uint32_t size, uint32_t seed)
{
    // Whole numbers of rings and noise cells per image, so that it tiles.
    constexpr int kRings = 9;
    const Rgb early{0.78f, 0.56f, 0.33f}, late{0.50f, 0.31f, 0.16f}, knot{0.36f, 0.21f, 0.10f};
    Image image(size, size);
    for (uint32_t y = 0; y < size; ++y) {
        for (uint32_t x = 0; x < size; ++x) {
            const float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
            // The rings drift slowly across the board; kept gentle enough
            // that they never fold back on themselves.
            const float warp = FractalNoise(u * 2, v * 1, 2, 1, 4, seed);
            const float wobble = FractalNoise(u * 4, v * 6, 4, 6, 3, seed + 1);
            const float ring = Fraction(v * kRings + 2.2f * warp + 0.25f * wobble);
            // A ring is light early wood fading into a sharper dark band.
            const float band =
                SmoothStep(0.55f, 0.9f, ring) * (1.0f - SmoothStep(0.93f, 1.0f, ring));
            const float fibres = ValueNoise(u * 6, v * 160, 6, 160, seed + 2);
            const float pores = ValueNoise(u * 24, v * 320, 24, 320, seed + 3);
            Rgb color = Mix(early, late, band * 0.85f);
            color = Mix(color, knot, 0.25f * SmoothStep(0.6f, 0.9f, warp));
            color = Scale(color, 0.88f + 0.16f * fibres - 0.08f * SmoothStep(0.7f, 1.0f, pores));
            image.SetOpaque(x, y, color.r, color.g, color.b);
        }
    }
    return image;
}
