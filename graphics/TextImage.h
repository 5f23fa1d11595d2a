#pragma once
// Lines of ASCII text drawn into an image on the CPU, with a shadow, from a
// table of glyph coverage bitmaps. The statistics' text becomes a texture
// this way a few times a second and reaches the frame as one quad. Drawn
// glyph by glyph on the device, it would cost the rasterizer two triangles
// for each glyph and its shadow every frame; drawn into a render target, a
// software rasterizer has to finish the frame so far before the texture can
// be read.
// Portable: plain numbers in, pixels out into the caller's buffer.
#include <cstddef>
#include <cstdint>
#include <vector>

// One character's coverage bitmap and where it goes from the pen.
struct TextGlyph {
    uint32_t coverage = 0;  // its first row in TextFont::coverage
    uint16_t width = 0;     // 0 for a space
    uint16_t height = 0;
    int16_t left = 0;  // the bitmap's top-left corner from the pen, which
    int16_t top = 0;   // stands at the top of the line
    int16_t advance = 0;
};

struct TextFont {
    static constexpr int kFirst = 32;  // ' '
    static constexpr int kLast = 126;  // '~'
    TextGlyph glyphs[kLast - kFirst + 1];
    int16_t lineHeight = 0;
    std::vector<uint8_t> coverage;  // rows of `width` bytes, 0 to 255
};

// Pixels as A8R8G8B8 holds them: alpha, red, green, blue from the top byte.
// Their colour is multiplied by their alpha already, as they are blended
// (one, inverse source alpha).
//
// The part of an image from its top-left corner that holds all it shows.
struct TextExtent {
    uint32_t width = 0;
    uint32_t height = 0;
};

// Clears `pixels` (`width` by `height`, row after row) to nothing, then
// draws `text` at (0, 0) in `color` over its shadow, the same text one pixel
// to the right and below in `shadow`; both colours are opaque. Each '\n'
// starts the next line a line's height lower; a character outside the table
// advances as a space does; what falls outside the image is cut. Returns
// the extent of what was drawn, so that only that much need be blended.
TextExtent ComposeText(const TextFont& font, const char* text, uint32_t color, uint32_t shadow,
                       uint32_t* pixels, uint32_t width, uint32_t height);
