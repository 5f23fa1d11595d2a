#pragma once
// A small anti-aliased 2D painter for the logo and the digits: shapes are
// given by signed distance functions in texels (negative inside) and are
// composited over what is already there.
#include "tools/image/Image.h"

#include <functional>
#include <vector>

struct Color {
    float red, green, blue, alpha;
};

// Signed distance, in texels, from the texel centre (x, y) to a shape.
using DistanceFunction = std::function<float(float x, float y)>;

class Canvas {
public:
    Canvas(uint32_t width, uint32_t height);

    // Paints the inside of `shape` with `color`, over what is there. The
    // edge is smoothed across one texel.
    void Fill(const DistanceFunction& shape, const Color& color);
    // Paints a band of `width` texels centred on the edge of `shape`.
    void Outline(const DistanceFunction& shape, float width, const Color& color);

    // The straight-alpha image. Fully transparent texels take the colour of
    // the nearest painted texels (edge padding), so that filtering across an
    // edge does not pull in an unrelated colour.
    Image ToImage() const;

    uint32_t Width() const { return width_; }
    uint32_t Height() const { return height_; }

private:
    void Paint(const std::function<float(float, float)>& coverage, const Color& color);
    uint32_t width_, height_;
    std::vector<float> premultiplied_;  // r, g, b, a per texel
};

// Distance functions, all in texels.
float CircleDistance(float x, float y, float cx, float cy, float radius);
// Approximate (exact on the axes), good enough for anti-aliasing an edge.
float EllipseDistance(float x, float y, float cx, float cy, float rx, float ry);
float SegmentDistance(float x, float y, float ax, float ay, float bx, float by);
// Exact signed distance to a simple polygon given as x0, y0, x1, y1, ...
float PolygonDistance(float x, float y, const std::vector<float>& points);
