/*
 * Defines a small font as centre lines in a unit box with y downwards, and measures how far a
 * point is from a glyph placed on the page. Arcs and curves are flattened to points when the font
 * is built, so the distance function only handles straight segments. The pen has no width here:
 * callers subtract one from the distance.
 */
#include "tools/texbuild/StrokeFont.h"

#include "tools/texbuild/Canvas.h"

#include <cmath>
#include <map>

namespace {

constexpr float kPi = 3.14159265358979f;

// Points along an elliptical arc; angles in degrees, y downwards, so that 90
// is the bottom of the ellipse and the arc runs clockwise on the page as the
// angle grows.
Stroke Arc(float cx, float cy, float rx, float ry, float from, float to, int steps = 24)
{
    Stroke stroke;
    // Both ends are included, so a sweep of 360 degrees closes the loop.
    for (int i = 0; i <= steps; ++i) {
        const float angle = (from + (to - from) * i / steps) * kPi / 180.0f;
        stroke.push_back({cx + rx * std::cos(angle), cy + ry * std::sin(angle)});
    }
    return stroke;
}

// A quadratic Bezier curve from a to b, pulled towards the control point without passing through
// it in general.
Stroke Curve(StrokePoint a, StrokePoint control, StrokePoint b, int steps = 16)
{
    Stroke stroke;
    for (int i = 0; i <= steps; ++i) {
        const float t = float(i) / steps, s = 1.0f - t;
        stroke.push_back({s * s * a.x + 2 * s * t * control.x + t * t * b.x,
                          s * s * a.y + 2 * s * t * control.y + t * t * b.y});
    }
    return stroke;
}

// Joins two strokes into one; the gap between them becomes a straight segment, because consecutive
// points are connected.
Stroke Then(Stroke first, const Stroke& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

std::map<char, Glyph> MakeFont()
{
    std::map<char, Glyph> font;
    font['0'] = {Arc(0.5f, 0.5f, 0.32f, 0.45f, 0, 360, 40)};
    font['1'] = {{{0.3f, 0.24f}, {0.56f, 0.05f}, {0.56f, 0.95f}}};
    font['2'] = {Then(Arc(0.5f, 0.3f, 0.3f, 0.25f, 195, 375),
                      {{0.74f, 0.5f}, {0.2f, 0.95f}, {0.82f, 0.95f}})};
    // The upper bowl ends at 450 degrees, its bottom, and the lower starts at 270, its top. Both
    // are at (0.5, 0.51), since 0.28 + 0.23 = 0.73 - 0.22, so the bowls meet without a step.
    font['3'] = {
        Then(Arc(0.5f, 0.28f, 0.27f, 0.23f, 200, 450), Arc(0.5f, 0.73f, 0.31f, 0.22f, 270, 520))};
    font['4'] = {{{0.66f, 0.95f}, {0.66f, 0.05f}, {0.14f, 0.68f}, {0.86f, 0.68f}}};
    font['5'] = {Then({{0.78f, 0.05f}, {0.3f, 0.05f}},
                      Then({{0.25f, 0.47f}}, Arc(0.5f, 0.68f, 0.3f, 0.27f, 225, 520)))};
    // The curve ends at (0.2, 0.68), the leftmost point of the bowl, so the two strokes touch.
    font['6'] = {Curve({0.74f, 0.07f}, {0.2f, 0.16f}, {0.2f, 0.68f}),
                 Arc(0.5f, 0.68f, 0.3f, 0.27f, 0, 360, 40)};
    font['7'] = {{{0.16f, 0.05f}, {0.84f, 0.05f}, {0.42f, 0.95f}}};
    font['8'] = {Arc(0.5f, 0.27f, 0.25f, 0.22f, 0, 360, 36),
                 Arc(0.5f, 0.72f, 0.3f, 0.23f, 0, 360, 40)};
    font['9'] = {Arc(0.5f, 0.32f, 0.3f, 0.27f, 0, 360, 40),
                 Curve({0.8f, 0.32f}, {0.8f, 0.84f}, {0.26f, 0.93f})};
    font['M'] = {{{0.12f, 0.95f}, {0.12f, 0.05f}, {0.5f, 0.62f}, {0.88f, 0.05f}, {0.88f, 0.95f}}};
    font['Y'] = {{{0.12f, 0.05f}, {0.5f, 0.5f}, {0.88f, 0.05f}}, {{0.5f, 0.5f}, {0.5f, 0.95f}}};
    // The angle falls, so the arc runs anticlockwise from the upper right over the top and round
    // to the lower right, where the bar takes over.
    font['G'] = {
        Then(Arc(0.52f, 0.5f, 0.38f, 0.45f, -40, -340, 36), {{0.88f, 0.52f}, {0.56f, 0.52f}})};
    font['A'] = {{{0.1f, 0.95f}, {0.5f, 0.05f}, {0.9f, 0.95f}}, {{0.26f, 0.63f}, {0.74f, 0.63f}}};
    font['E'] = {{{0.84f, 0.05f}, {0.16f, 0.05f}, {0.16f, 0.95f}, {0.84f, 0.95f}},
                 {{0.16f, 0.5f}, {0.7f, 0.5f}}};
    return font;
}

}  // namespace

const Glyph& GlyphOf(char character)
{
    // Built on the first call and not changed after, so returned references stay valid. Characters
    // without a glyph, such as the space, get the empty one.
    static const std::map<char, Glyph> font = MakeFont();
    static const Glyph none;
    const auto found = font.find(character);
    return found == font.end() ? none : found->second;
}

float GlyphDistance(const Glyph& glyph, float left, float top, float width, float height, float x,
                    float y)
{
    // Remains the result for a glyph without segments, so nothing is drawn for it.
    float best = 1e30f;
    for (const Stroke& stroke : glyph) {
        // Written as i + 1 < size because size() - 1 would wrap round for an empty stroke.
        for (size_t i = 0; i + 1 < stroke.size(); ++i) {
            const float d =
                SegmentDistance(x, y, left + width * stroke[i].x, top + height * stroke[i].y,
                                left + width * stroke[i + 1].x, top + height * stroke[i + 1].y);
            if (d < best)
                best = d;
        }
    }
    return best;
}
