/*
 * Builds the smaller levels of a texture by averaging areas. Footprints works out, for one axis,
 * which source texels lie under each target texel; Downsample combines a row list and a column
 * list into weights for a rectangle. BuildMipChain repeats this, each level made from the one
 * before, until both sides are 1.
 */
#include "tools/image/MipChain.h"

#include <algorithm>
#include <utility>

namespace {

// One source texel on one axis and its share of a footprint; the shares of a footprint add up to
// 1, apart from rounding.
struct Tap {
    uint32_t index;
    float weight;
};

// The source texels under each destination texel along one axis, with the
// share of each that the footprint covers.
std::vector<std::vector<Tap>> Footprints(uint32_t sourceSize, uint32_t targetSize)
{
    std::vector<std::vector<Tap>> footprints(targetSize);
    // From 5 texels to 2 the scale is 2.5: the first target takes shares 0.4, 0.4, 0.2 and the
    // second 0.2, 0.4, 0.4.
    const double scale = double(sourceSize) / targetSize;
    for (uint32_t t = 0; t < targetSize; ++t) {
        const double begin = t * scale, end = (t + 1) * scale;
        for (uint32_t s = uint32_t(begin); s < sourceSize && s < end; ++s) {
            const double covered = std::min(end, s + 1.0) - std::max(begin, double(s));
            // Skips slivers that come only from rounding in the products above.
            if (covered > 1e-9)
                footprints[t].push_back({s, float(covered / scale)});
        }
    }
    return footprints;
}

}  // namespace

Image Downsample(const Image& source)
{
    const uint32_t width = std::max(1u, source.width / 2);
    const uint32_t height = std::max(1u, source.height / 2);
    const auto columns = Footprints(source.width, width);
    const auto rows = Footprints(source.height, height);
    Image target(width, height);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            float premultiplied[3] = {0, 0, 0}, plain[3] = {0, 0, 0}, alpha = 0;
            for (const Tap& row : rows[y]) {
                for (const Tap& column : columns[x]) {
                    const uint8_t* texel = source.Texel(column.index, row.index);
                    const float weight = row.weight * column.weight;
                    const float a = texel[3] / 255.0f;
                    for (int c = 0; c < 3; ++c) {
                        premultiplied[c] += weight * a * texel[c];
                        plain[c] += weight * texel[c];
                    }
                    alpha += weight * a;
                }
            }
            uint8_t* out = target.Texel(x, y);
            for (int c = 0; c < 3; ++c) {
                // Dividing by the summed alpha undoes the weighting: opaque red beside transparent
                // green gives 127.5 / 0.5 = 255 red and no green, with alpha 128.
                const float color = alpha > 0 ? premultiplied[c] / alpha : plain[c];
                out[c] = ToByte(color / 255.0f);
            }
            out[3] = ToByte(alpha);
        }
    }
    return target;
}

std::vector<Image> BuildMipChain(Image top)
{
    std::vector<Image> levels;
    levels.push_back(std::move(top));
    while (levels.back().width > 1 || levels.back().height > 1)
        levels.push_back(Downsample(levels.back()));
    return levels;
}

uint32_t FullMipCount(uint32_t width, uint32_t height)
{
    uint32_t count = 1;
    // Halves as Downsample does, so the count matches BuildMipChain: a longest side of 5 goes 5,
    // 2, 1 and gives 3.
    for (uint32_t side = std::max(width, height); side > 1; side /= 2)
        ++count;
    return count;
}
