/*
 * Clears the image, then lays the text into it twice: first the shadow from (1, 1), then the text
 * itself from (0, 0), so that the text covers its shadow. Each pass moves a pen along the string,
 * looks up a glyph for each byte and blends its coverage over what the pixel already holds. Both
 * passes grow the same extent, which therefore spans text and shadow.
 */
#include "graphics/TextImage.h"

#include <algorithm>

namespace {

const TextGlyph& GlyphOf(const TextFont& font, char c)
{
    const int code = static_cast<unsigned char>(c);
    // The bytes of a UTF-8 sequence beyond ASCII land here too, so each of them advances like a
    // space.
    if (code < TextFont::kFirst || code > TextFont::kLast)
        return font.glyphs[0];
    return font.glyphs[code - TextFont::kFirst];
}

uint32_t Scaled(uint32_t value, uint32_t coverage)
{
    // Adding 127 rounds to the nearest: 255 at coverage 128 gives 32767 / 255, so 128. Full
    // coverage returns the value unchanged.
    return (value * coverage + 127) / 255;
}

// `color` at `coverage` over the pixel.
uint32_t Over(uint32_t pixel, uint32_t color, uint32_t coverage)
{
    const uint32_t keep = 255 - coverage;
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        // The source is at most coverage and the kept part at most 255 - coverage, so their sum
        // fits the byte and nothing carries into the next channel.
        const uint32_t source = shift == 24 ? coverage : Scaled((color >> shift) & 0xFF, coverage);
        result |= (source + Scaled((pixel >> shift) & 0xFF, keep)) << shift;
    }
    return result;
}

void DrawLines(const TextFont& font, const char* text, int x, int y, uint32_t color,
               uint32_t* pixels, uint32_t width, uint32_t height, TextExtent& extent)
{
    int penX = x;
    int penY = y;
    for (const char* c = text; *c; ++c) {
        if (*c == '\n') {
            penX = x;
            penY += font.lineHeight;
            continue;
        }
        const TextGlyph& glyph = GlyphOf(font, *c);
        const uint8_t* rows = font.coverage.data() + glyph.coverage;
        for (int row = 0; row < glyph.height; ++row) {
            const int pixelY = penY + glyph.top + row;
            if (pixelY < 0 || pixelY >= static_cast<int>(height))
                continue;
            for (int column = 0; column < glyph.width; ++column) {
                const int pixelX = penX + glyph.left + column;
                const uint32_t coverage = rows[row * glyph.width + column];
                // Zero coverage is skipped so that a glyph's blank margins do not enlarge the
                // extent.
                if (pixelX < 0 || pixelX >= static_cast<int>(width) || coverage == 0)
                    continue;
                uint32_t& pixel = pixels[static_cast<size_t>(pixelY) * width + pixelX];
                pixel = Over(pixel, color, coverage);
                extent.width = std::max(extent.width, static_cast<uint32_t>(pixelX) + 1);
                extent.height = std::max(extent.height, static_cast<uint32_t>(pixelY) + 1);
            }
        }
        penX += glyph.advance;
    }
}

}  // namespace

TextExtent ComposeText(const TextFont& font, const char* text, uint32_t color, uint32_t shadow,
                       uint32_t* pixels, uint32_t width, uint32_t height)
{
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i)
        pixels[i] = 0;
    TextExtent extent;
    DrawLines(font, text, 1, 1, shadow, pixels, width, height, extent);
    DrawLines(font, text, 0, 0, color, pixels, width, height, extent);
    return extent;
}
