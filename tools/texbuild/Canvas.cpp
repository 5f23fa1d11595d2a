/*
 * Composites shapes into a float buffer of premultiplied colour and converts that to a
 * straight-alpha image. Fill and Outline turn a signed distance into a coverage from 0 to 1; Paint
 * samples it at the texel centres and blends over the buffer, so later shapes lie on top of
 * earlier ones. ToImage only reads the buffer, so painting can go on after it.
 */
#include "tools/texbuild/Canvas.h"

#include <algorithm>
#include <cmath>

Canvas::Canvas(uint32_t width, uint32_t height)
    : width_(width), height_(height), premultiplied_(size_t(width) * height * 4, 0.0f)
{
}

void Canvas::Paint(const std::function<float(float, float)>& coverage, const Color& color)
{
    for (uint32_t y = 0; y < height_; ++y) {
        for (uint32_t x = 0; x < width_; ++x) {
            const float a = color.alpha * coverage(x + 0.5f, y + 0.5f);
            if (a <= 0.0f)
                continue;
            float* texel = &premultiplied_[(size_t(y) * width_ + x) * 4];
            // White at a = 0.5 over an empty texel leaves 0.5 in all four channels; ToImage later
            // divides the colour by the alpha and gets 1 back.
            texel[0] = color.red * a + texel[0] * (1.0f - a);
            texel[1] = color.green * a + texel[1] * (1.0f - a);
            texel[2] = color.blue * a + texel[2] * (1.0f - a);
            texel[3] = a + texel[3] * (1.0f - a);
        }
    }
}

void Canvas::Fill(const DistanceFunction& shape, const Color& color)
{
    // A centre on the edge is half covered, one half a texel inside fully, and one half a texel
    // outside not at all.
    Paint([&](float x, float y) { return std::clamp(0.5f - shape(x, y), 0.0f, 1.0f); }, color);
}

void Canvas::Outline(const DistanceFunction& shape, float width, const Color& color)
{
    Paint(
        [&](float x, float y) {
            // With a width of 2, distances of -1 and 1 give 0.5, and at 1.5 nothing is left.
            return std::clamp(0.5f - (std::fabs(shape(x, y)) - 0.5f * width), 0.0f, 1.0f);
        },
        color);
}

Image Canvas::ToImage() const
{
    Image image(width_, height_);
    std::vector<bool> known(size_t(width_) * height_, false);
    for (size_t i = 0; i < known.size(); ++i) {
        const float* texel = &premultiplied_[i * 4];
        const float a = texel[3];
        // Alpha that would round to 0 counts as unpainted, which also keeps zero out of the
        // division below.
        if (a * 255.0f < 0.5f)
            continue;
        for (int c = 0; c < 3; ++c)
            image.rgba[i * 4 + c] = ToByte(texel[c] / a);
        image.rgba[i * 4 + 3] = ToByte(a);
        known[i] = true;
    }
    // Grow the painted colours outwards a ring of texels at a time; the
    // alpha stays 0 there.
    for (int pass = 0; pass < 16; ++pass) {
        // New texels are marked in next, not in known, so a pass reads only the rings before it
        // and the scan order does not matter.
        std::vector<bool> next = known;
        bool grew = false;
        for (uint32_t y = 0; y < height_; ++y) {
            for (uint32_t x = 0; x < width_; ++x) {
                const size_t i = size_t(y) * width_ + x;
                if (known[i])
                    continue;
                int sum[3] = {0, 0, 0}, count = 0;
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = int(x) + dx, ny = int(y) + dy;
                        if (nx < 0 || ny < 0 || nx >= int(width_) || ny >= int(height_))
                            continue;
                        const size_t n = size_t(ny) * width_ + nx;
                        if (!known[n])
                            continue;
                        for (int c = 0; c < 3; ++c)
                            sum[c] += image.rgba[n * 4 + c];
                        ++count;
                    }
                }
                if (count == 0)
                    continue;
                for (int c = 0; c < 3; ++c)
                    image.rgba[i * 4 + c] = uint8_t((sum[c] + count / 2) / count);
                next[i] = true;
                grew = true;
            }
        }
        known.swap(next);
        if (!grew)
            break;
    }
    return image;
}

float CircleDistance(float x, float y, float cx, float cy, float radius)
{
    return std::hypot(x - cx, y - cy) - radius;
}

float EllipseDistance(float x, float y, float cx, float cy, float rx, float ry)
{
    const float px = (x - cx) / rx, py = (y - cy) / ry;
    const float k0 = std::sqrt(px * px + py * py);
    const float qx = px / rx, qy = py / ry;
    const float k1 = std::sqrt(qx * qx + qy * qy);
    if (k1 == 0.0f)
        return -std::min(rx, ry);
    // k0 is 1 on the edge, and k1 scales the excess back to texels: with radii 4 and 2, a point 6
    // to the right of the centre gives 1.5 * 0.5 / 0.375 = 2.
    return k0 * (k0 - 1.0f) / k1;
}

float SegmentDistance(float x, float y, float ax, float ay, float bx, float by)
{
    const float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    const float lengthSquared = dx * dx + dy * dy;
    // The nearest point is held between the two ends; a segment of no length is measured as the
    // point (ax, ay).
    const float t =
        lengthSquared > 0.0f ? std::clamp((px * dx + py * dy) / lengthSquared, 0.0f, 1.0f) : 0.0f;
    return std::hypot(px - t * dx, py - t * dy);
}

float PolygonDistance(float x, float y, const std::vector<float>& points)
{
    const size_t n = points.size() / 2;
    float best = 1e30f;
    bool inside = false;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const float xi = points[2 * i], yi = points[2 * i + 1];
        const float xj = points[2 * j], yj = points[2 * j + 1];
        best = std::min(best, SegmentDistance(x, y, xj, yj, xi, yi));
        // Each edge crossed to the right of the point flips inside. The two > tests count a shared
        // corner once and skip horizontal edges, so yj - yi is not zero in the division.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
            inside = !inside;
    }
    return inside ? -best : best;
}
