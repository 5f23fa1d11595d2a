#pragma once
// A small built-in stroke font: the digits and the few capitals that the logo
// spells, each a set of polylines in a box one unit wide and one unit tall
// (x to the right, y downwards), to be drawn with round pens of any width.
#include <vector>

struct StrokePoint {
    float x, y;
};
using Stroke = std::vector<StrokePoint>;
using Glyph = std::vector<Stroke>;

// The glyph of a character; an empty glyph for a character the font lacks
// (the space among them).
const Glyph& GlyphOf(char character);

// Distance from (x, y) to the nearest stroke of a glyph whose box is placed
// with its top-left corner at (left, top) and stretched to width by height;
// all in the same units (texels, say).
float GlyphDistance(const Glyph& glyph, float left, float top, float width, float height, float x,
                    float y);
