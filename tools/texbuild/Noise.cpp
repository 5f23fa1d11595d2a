/*
 * Turns integer lattice coordinates into repeatable pseudo-random values and builds smooth,
 * layered and cellular noise on them. Lattice coordinates are wrapped by the period before they
 * are hashed, and that is what makes the results tile. The functions keep no state, so the same
 * arguments give the same result in whatever order they are called.
 */
#include "tools/texbuild/Noise.h"

#include <cmath>

namespace {

// The % operator keeps the sign of the value, so -1 with period 8 gives -1 and is moved up to 7.
// The period must be positive.
int Wrap(int value, int period)
{
    const int r = value % period;
    return r < 0 ? r + period : r;
}

// The quintic ease curve: its first and second derivatives are zero at 0 and 1, so neighbouring
// cells join without a visible crease.
float Fade(float t)
{
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

}  // namespace

uint32_t Hash3(uint32_t x, uint32_t y, uint32_t seed)
{
    // Murmur3's finaliser over a mix of the three words.
    uint32_t h = seed * 0x9E3779B9u ^ x * 0x85EBCA6Bu ^ y * 0xC2B2AE35u;
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}

float HashUnit(uint32_t x, uint32_t y, uint32_t seed)
{
    // Keeps the top 24 bits, which a float holds exactly. With all 32 the largest hashes would
    // round up to 1.0 and leave the range.
    return static_cast<float>(Hash3(x, y, seed) >> 8) * (1.0f / 16777216.0f);
}

float ValueNoise(float x, float y, int periodX, int periodY, uint32_t seed)
{
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    const int ix = static_cast<int>(fx);
    const int iy = static_cast<int>(fy);
    const float tx = Fade(x - fx);
    const float ty = Fade(y - fy);
    // With period 3, cell 2 takes its right-hand corners from column 0, the ones the next repeat
    // starts with.
    const uint32_t x0 = Wrap(ix, periodX), x1 = Wrap(ix + 1, periodX);
    const uint32_t y0 = Wrap(iy, periodY), y1 = Wrap(iy + 1, periodY);
    const float a = HashUnit(x0, y0, seed), b = HashUnit(x1, y0, seed);
    const float c = HashUnit(x0, y1, seed), d = HashUnit(x1, y1, seed);
    const float top = a + (b - a) * tx;
    const float bottom = c + (d - c) * tx;
    return top + (bottom - top) * ty;
}

float FractalNoise(float x, float y, int periodX, int periodY, int octaves, uint32_t seed)
{
    float sum = 0.0f, weight = 1.0f, total = 0.0f;
    for (int octave = 0; octave < octaves; ++octave) {
        // Each octave has a seed of its own, so the layers do not repeat one pattern at different
        // scales. Three octaves weigh 1 + 0.5 + 0.25 = 1.75, which the final division takes out.
        sum += weight * ValueNoise(x, y, periodX, periodY, seed + 7919u * octave);
        total += weight;
        weight *= 0.5f;
        x *= 2.0f;
        y *= 2.0f;
        periodX *= 2;
        periodY *= 2;
    }
    return sum / total;
}

CellDistances CellularNoise(float x, float y, int period, uint32_t seed)
{
    const int ix = static_cast<int>(std::floor(x));
    const int iy = static_cast<int>(std::floor(y));
    float pointX[25], pointY[25];
    uint32_t cells[25];
    int nearest = 0;
    float nearestSquared = 1e30f;
    // Visits the 5 by 5 block of cells around the point; i = 12 is the point's own cell.
    for (int i = 0; i < 25; ++i) {
        const int cx = ix + i % 5 - 2, cy = iy + i / 5 - 2;
        // Only the hash takes the wrapped cell. The position below keeps the unwrapped one, so
        // distances stay continuous across the seam.
        const uint32_t wx = Wrap(cx, period), wy = Wrap(cy, period);
        // Jitter kept to the middle of the cell so that the regions keep a
        // similar size.
        pointX[i] = cx + 0.15f + 0.7f * HashUnit(wx, wy, seed);
        pointY[i] = cy + 0.15f + 0.7f * HashUnit(wx, wy, seed ^ 0x5BD1E995u);
        cells[i] = Hash3(wx, wy, seed ^ 0x27D4EB2Fu);
        const float dx = pointX[i] - x, dy = pointY[i] - y;
        if (dx * dx + dy * dy < nearestSquared) {
            nearestSquared = dx * dx + dy * dy;
            nearest = i;
        }
    }
    float edge = 1e30f;
    for (int i = 0; i < 25; ++i) {
        if (i == nearest)
            continue;
        const float nx = pointX[i] - pointX[nearest], ny = pointY[i] - pointY[nearest];
        const float length = std::sqrt(nx * nx + ny * ny);
        const float midX = 0.5f * (pointX[i] + pointX[nearest]);
        const float midY = 0.5f * (pointY[i] + pointY[nearest]);
        // Projects the way to the midpoint onto the direction between the two points. With the
        // nearest at 0, another at 1 and x = 0.2 the bisector is 0.3 away. The length cannot be
        // zero, since the jitter keeps points of different cells apart.
        const float distance = ((midX - x) * nx + (midY - y) * ny) / length;
        if (distance < edge)
            edge = distance;
    }
    return {std::sqrt(nearestSquared), edge, cells[nearest]};
}
