/*
 * Draws the ten digits in a row by picking the digit from the x position and measuring the
 * distance to its strokes, once with a wide translucent dark pen and once with a narrower light
 * one on top.
 */
#include "tools/texbuild/Canvas.h"
#include "tools/texbuild/ProceduralTextures.h"
#include "tools/texbuild/StrokeFont.h"

#include <algorithm>

Image MakeNumbers(uint32_t width, uint32_t height)
{
    const float column = width / 10.0f;
    const float glyphHeight = height * 0.78f;
    // At 512x64 the column allows 31.7 and the height 30.95, so the height decides; in narrow
    // columns the other limit keeps the glyph inside.
    const float glyphWidth = std::min(column * 0.62f, glyphHeight * 0.62f);
    const float top = (height - glyphHeight) / 2;
    const float pen = height * 0.05f;  // half the stroke width
    const auto digits = [&](float x, float y) {
        // Only the digit of this column can be near: columns are wider than a glyph.
        const int i = std::clamp(int(x / column), 0, 9);
        const float left = column * (i + 0.5f) - glyphWidth / 2;
        return GlyphDistance(GlyphOf(char('0' + i)), left, top, glyphWidth, glyphHeight, x, y);
    };
    Canvas canvas(width, height);
    canvas.Fill([&](float x, float y) { return digits(x, y) - pen * 1.8f; },
                {0.05f, 0.04f, 0.03f, 0.7f});
    canvas.Fill([&](float x, float y) { return digits(x, y) - pen; }, {1.0f, 0.97f, 0.88f, 1.0f});
    return canvas.ToImage();
}
