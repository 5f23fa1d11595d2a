#include "tools/texbuild/Noise.h"
#include "tools/texbuild/ProceduralTextures.h"
#include "tools/texbuild/TextureMath.h"

#include <cmath>

Image MakeFur(uint32_t size, uint32_t seed)
{
    constexpr int kStripes = 3;  // per image, across v, a whole number so that it tiles
    const Rgb cream{0.98f, 0.84f, 0.62f}, ginger{0.90f, 0.56f, 0.27f}, stripe{0.70f, 0.36f, 0.14f};
    Image image(size, size);
    for (uint32_t y = 0; y < size; ++y) {
        for (uint32_t x = 0; x < size; ++x) {
            const float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
            const float patch = FractalNoise(u * 3, v * 3, 3, 3, 3, seed);
            const float wave = FractalNoise(u * 2, v * 4, 2, 4, 3, seed + 1);
            // A triangle wave across v, bent by the noise, makes the stripes.
            const float phase = Fraction(v * kStripes + 0.5f * wave);
            const float across = std::fabs(phase - 0.5f) * 2.0f;
            const float inStripe = SmoothStep(0.62f, 0.86f, across);
            // Hairs: long along v, thin across u.
            const float hair = ValueNoise(u * 128, v * 8, 128, 8, seed + 2);
            const float fineHair = ValueNoise(u * 256, v * 16, 256, 16, seed + 3);

            Rgb color = Mix(cream, ginger, 0.35f + 0.45f * patch);
            color = Mix(color, stripe, 0.7f * inStripe);
            const float strands = 0.55f * hair + 0.45f * fineHair;
            color = Scale(color, 0.84f + 0.28f * strands);

            image.SetOpaque(x, y, color.r, color.g, color.b);
        }
    }
    return image;
}
