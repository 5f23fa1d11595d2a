#include "graphics/TextImage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr uint32_t kText = 0xFFFFFF60;
constexpr uint32_t kShadow = 0xFF000000;

// A font of three glyphs: 'F' a full 2 by 2 block, 'H' the same at half
// coverage, 'i' one full pixel one below and one right of the pen; a line is
// three pixels high, a space two wide.
TextFont SmallFont()
{
    TextFont font;
    font.lineHeight = 3;
    for (TextGlyph& glyph : font.glyphs)
        glyph.advance = 2;
    auto add = [&font](char c, uint16_t size, int16_t offset, uint8_t coverage) {
        TextGlyph& glyph = font.glyphs[c - TextFont::kFirst];
        glyph.coverage = static_cast<uint32_t>(font.coverage.size());
        glyph.width = glyph.height = size;
        glyph.left = glyph.top = offset;
        glyph.advance = 3;
        font.coverage.insert(font.coverage.end(), size * size, coverage);
    };
    add('F', 2, 0, 255);
    add('H', 2, 0, 128);
    add('i', 1, 1, 255);
    return font;
}

// '.' nothing, 'T' the text, 'S' its shadow, 'h' the text at half coverage
// over nothing, 's' the shadow at half, 'm' the half text over the half shadow.
uint32_t PixelOf(char c)
{
    switch (c) {
    case 'T':
        return kText;
    case 'S':
        return kShadow;
    case 'h':
        return 0x80808030;  // colour times 128 / 255, rounded
    case 's':
        return 0x80000000;
    case 'm':
        return 0xC0808030;  // alpha 128 + 128 * 127 / 255
    default:
        return 0;
    }
}

TEST(TextImage, TheTextOverItsShadowCutAtTheEdges)
{
    const struct {
        const char* name;
        const char* text;
        std::vector<std::string> rows;  // the expected image, 6 by 5
        uint32_t width, height;         // the extent of what it shows
    } cases[] = {
        {"a glyph over its shadow", "F", {"TT....", "TTS...", ".SS...", "......", "......"}, 3, 3},
        {"half coverage adds up", "H", {"hh....", "hms...", ".ss...", "......", "......"}, 3, 3},
        {"the glyph's offset from the pen",
         "i",
         {"......", ".T....", "..S...", "......", "......"},
         3,
         3},
        {"the advance, a space and an unknown character as one",
         "F \x01i",
         {"TT....", "TTS...", ".SS...", "......", "......"},
         3,
         3},
        {"a new line a line's height lower",
         "i\ni",
         {"......", ".T....", "..S...", "......", ".T...."},
         3,
         5},
        {"cut at the right and at the bottom",
         "  F\ni",
         {"....TT", "....TT", ".....S", "......", ".T...."},
         6,
         5},
    };
    const TextFont font = SmallFont();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A guard row below the image: nothing is drawn past its end.
        std::vector<uint32_t> pixels(6 * 6, 0x12345678);
        const TextExtent extent = ComposeText(font, c.text, kText, kShadow, pixels.data(), 6, 5);
        EXPECT_EQ(extent.width, c.width);
        EXPECT_EQ(extent.height, c.height);
        for (uint32_t y = 0; y < 5; ++y)
            for (uint32_t x = 0; x < 6; ++x)
                EXPECT_EQ(pixels[y * 6 + x], PixelOf(c.rows[y][x])) << "at " << x << ", " << y;
        for (uint32_t x = 0; x < 6; ++x)
            EXPECT_EQ(pixels[5 * 6 + x], 0x12345678u) << "past the image at " << x;
    }
}

}  // namespace
