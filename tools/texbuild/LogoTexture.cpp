/*
 * Draws a cat's head and a line of lettering from distance functions, each handed to the canvas
 * with a colour, and returns the canvas as an image. Shapes go on from back to front: a dark shape
 * grown by a few units first, then the same shape at a smaller size, so that what still shows of
 * the dark one is its rim. The order of the fills therefore matters. Positions and widths are
 * written in design units with y downwards and pass through one scale, so the picture keeps its
 * proportions at other sizes.
 */
#include "tools/texbuild/Canvas.h"
#include "tools/texbuild/ProceduralTextures.h"
#include "tools/texbuild/StrokeFont.h"

#include <algorithm>
#include <string>

namespace {

// The design is drawn on a 256-unit square and scaled to the image.
struct Design {
    float scale;
    // At size 512 the scale is 2, so s(44) is 88 pixels; at size 256 a design unit is a pixel.
    float operator()(float value) const { return value * scale; }
};

}  // namespace

Image MakeLogo(uint32_t size)
{
    const Design s{size / 256.0f};
    const Color ink{0.16f, 0.09f, 0.05f, 1.0f};
    const Color orange{0.97f, 0.60f, 0.20f, 1.0f};
    const Color pink{0.98f, 0.62f, 0.66f, 1.0f};
    const Color eye{0.62f, 0.86f, 0.25f, 1.0f};
    const Color white{1.0f, 1.0f, 1.0f, 1.0f};

    // The two ears mirror each other about x = 128, so matching x values add up to 256 (44 and
    // 212). Keep that sum when moving a corner.
    const std::vector<float> leftEar{s(44), s(92), s(58), s(8), s(118), s(52)};
    const std::vector<float> rightEar{s(212), s(92), s(198), s(8), s(138), s(52)};
    const auto head = [&](float x, float y) {
        const float face = EllipseDistance(x, y, s(128), s(104), s(90), s(70));
        // Subtracting 6 from the distance grows each triangle by 6 units and rounds its corners.
        const float ears =
            std::min(PolygonDistance(x, y, leftEar) - s(6), PolygonDistance(x, y, rightEar) - s(6));
        return std::min(face, ears);
    };

    Canvas canvas(size, size);
    // The rim grows the union of face and ears, so no dark line appears where an ear meets the
    // face.
    canvas.Fill([&](float x, float y) { return head(x, y) - s(5); }, ink);
    canvas.Fill(head, orange);
    const std::vector<float> leftInner{s(62), s(76), s(68), s(30), s(104), s(56)};
    const std::vector<float> rightInner{s(194), s(76), s(188), s(30), s(152), s(56)};
    canvas.Fill([&](float x, float y) { return PolygonDistance(x, y, leftInner) - s(3); }, pink);
    canvas.Fill([&](float x, float y) { return PolygonDistance(x, y, rightInner) - s(3); }, pink);

    for (float side : {-1.0f, 1.0f}) {
        // The eyes land at x = 90 and x = 166.
        const float cx = s(128 + side * 38), cy = s(98);
        canvas.Fill(
            [&](float x, float y) { return EllipseDistance(x, y, cx, cy, s(17), s(20)) - s(3); },
            ink);
        canvas.Fill([&](float x, float y) { return EllipseDistance(x, y, cx, cy, s(17), s(20)); },
                    eye);
        canvas.Fill([&](float x, float y) { return EllipseDistance(x, y, cx, cy, s(5), s(17)); },
                    ink);
        // The highlight's offset is not multiplied by side, so it sits to the upper right in both
        // eyes, as from one light.
        canvas.Fill(
            [&](float x, float y) { return CircleDistance(x, y, cx + s(6), cy - s(8), s(3.5f)); },
            white);
        // Whiskers reach out past the cheeks.
        for (int w = 0; w < 3; ++w) {
            // The starts are at 132, 140 and 148 and the ends at 124, 138 and 152, so the upper
            // whiskers rise outwards and the lowest one drops.
            const float y0 = s(132 + 8 * w), y1 = s(124 + 14 * w);
            const float x0 = s(128 + side * 34), x1 = s(128 + side * 118);
            canvas.Fill(
                [&](float x, float y) { return SegmentDistance(x, y, x0, y0, x1, y1) - s(1.8f); },
                ink);
        }
    }
    const std::vector<float> nose{s(116), s(122), s(140), s(122), s(128), s(134)};
    canvas.Fill([&](float x, float y) { return PolygonDistance(x, y, nose) - s(2.5f); }, pink);
    canvas.Outline([&](float x, float y) { return PolygonDistance(x, y, nose) - s(2.5f); }, s(2),
                   ink);
    for (float side : {-1.0f, 1.0f}) {
        const float cx = s(128 + side * 9), cy = s(137);
        canvas.Fill(
            [&](float x, float y) {
                // The lower half of a small circle on each side: the mouth.
                const float ring = std::abs(CircleDistance(x, y, cx, cy, s(9)));
                // The huge distance removes the upper half of the ring. The centres, 119 and 137,
                // are 18 apart with radius 9, so the two arcs meet at x = 128, just below the
                // nose.
                return y < cy ? 1e9f : ring - s(1.8f);
            },
            ink);
    }

    // The name, centred under the head, in pale letters with a dark rim.
    const std::string name = "MY GAME";
    const float glyphWidth = s(26), glyphHeight = s(40), advance = s(34);
    // Seven characters make six advances and one glyph width: 6 * 34 + 26 = 230 units, which
    // leaves 13 on each side. The space has no strokes, so it only takes up its advance.
    const float left = (size - advance * (name.size() - 1) - glyphWidth) / 2, top = s(198);
    const auto letters = [&](float x, float y) {
        float best = 1e30f;
        for (size_t i = 0; i < name.size(); ++i)
            best = std::min(best, GlyphDistance(GlyphOf(name[i]), left + advance * i, top,
                                                glyphWidth, glyphHeight, x, y));
        return best;
    };
    canvas.Fill([&](float x, float y) { return letters(x, y) - s(7); }, ink);
    canvas.Fill([&](float x, float y) { return letters(x, y) - s(3.5f); },
                {1.0f, 0.93f, 0.78f, 1.0f});
    return canvas.ToImage();
}
