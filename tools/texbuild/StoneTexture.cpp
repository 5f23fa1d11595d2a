/*
 * Colours each texel from the cellular noise region it falls in: the region's hash picks the
 * stone's colour, finer noise adds grain, and the distance to the region's edge blends the stone
 * into the joint. Noise frequencies equal their periods, so opposite sides of the image match.
 */
#include "tools/texbuild/Noise.h"
#include "tools/texbuild/ProceduralTextures.h"
#include "tools/texbuild/TextureMath.h"

#include <algorithm>

Image MakeStone(uint32_t size, uint32_t seed)
{
    constexpr int kStones = 6;  // stones across the image, a whole number so that it tiles
    const Rgb joint{0.20f, 0.19f, 0.17f};
    Image image(size, size);
    for (uint32_t y = 0; y < size; ++y) {
        for (uint32_t x = 0; x < size; ++x) {
            const float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
            // Wobble the lookup so that the joints are not ruler-straight.
            const float wu = u + 0.012f * (FractalNoise(u * 8, v * 8, 8, 8, 3, seed + 1) - 0.5f);
            // The noise is centred on zero, so the shift stays within 0.006 of the image, or 0.036
            // of a stone.
            const float wv = v + 0.012f * (FractalNoise(u * 8, v * 8, 8, 8, 3, seed + 2) - 0.5f);
            const CellDistances cell = CellularNoise(wu * kStones, wv * kStones, kStones, seed);

            // The second argument, 1 or 2, draws two unrelated values from one stone's hash.
            const float shade = HashUnit(cell.cell, 1, seed);
            const float tint = HashUnit(cell.cell, 2, seed);
            const Rgb grey{0.50f + 0.16f * shade, 0.49f + 0.15f * shade, 0.46f + 0.13f * shade};
            Rgb stone = Mix(grey, Rgb{grey.r * 1.08f, grey.g * 1.0f, grey.b * 0.88f}, tint);
            const float grain = FractalNoise(u * 32, v * 32, 32, 32, 4, seed + 3);
            const float speck = ValueNoise(u * 192, v * 192, 192, 192, seed + 4);
            stone = Scale(stone, 0.78f + 0.36f * grain - 0.12f * SmoothStep(0.75f, 0.95f, speck));

            // Worn, rounded edges: darker towards the joint.
            const float edge = cell.edge;
            stone = Scale(stone, 0.72f + 0.28f * SmoothStep(0.03f, 0.2f, edge));
            const float jointNoise = ValueNoise(u * 96, v * 96, 96, 96, seed + 5);
            const Rgb mortar = Scale(joint, 0.8f + 0.4f * jointNoise);
            // Distances are in cells: below 0.025 all mortar, above 0.05 all stone. At size 512 a
            // cell is about 85 pixels, so the blend is about 2 pixels wide.
            const Rgb color = Mix(mortar, stone, SmoothStep(0.025f, 0.05f, edge));

            image.SetOpaque(x, y, color.r, color.g, color.b);
        }
    }
    return image;
}
