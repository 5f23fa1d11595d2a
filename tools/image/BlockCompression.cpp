/*
 * Turns one mip level into DXT1 or DXT5 blocks and back again. Both directions visit the blocks in
 * the same order and step by BlockBytes, so a block's place follows from the level's size and
 * format alone. Compression gathers 16 texels and leaves the fitting to stb_dxt. Decoding is done
 * here: the colour part fills a 4 by 4 array, the alpha part then overwrites its fourth channel,
 * and the texels inside the level are copied out.
 */
#include "tools/image/BlockCompression.h"

#include <algorithm>
#include <cstring>

// The compressor is compiled here from stb's header, so that the Windows
// tests, which have no libstb, build the same code as the tool.
#define STB_DXT_STATIC
#define STB_DXT_IMPLEMENTATION
#include <stb_dxt.h>

namespace {

size_t BlockBytes(BlockFormat format)
{
    return format == BlockFormat::kDxt1 ? 8 : 16;
}

// Rounds up: a side of 5 takes two blocks, and a side of 1 takes one.
uint32_t BlocksAcross(uint32_t side)
{
    return (side + 3) / 4;
}

// Repeating the top bits in the low ones maps the full range onto 0 to 255: a red of 31 gives 248
// | 7 = 255, where a plain shift would stop at 248.
void Expand565(uint16_t color, int rgb[3])
{
    const int r = color >> 11, g = (color >> 5) & 0x3F, b = color & 0x1F;
    rgb[0] = (r << 3) | (r >> 2);
    rgb[1] = (g << 2) | (g >> 4);
    rgb[2] = (b << 3) | (b >> 2);
}

// The 16 texels of a colour block, RGBA, in block order.
void DecodeColorBlock(const uint8_t* block, bool fourColorsAlways, uint8_t texels[16][4])
{
    const uint16_t c0 = uint16_t(block[0] | block[1] << 8), c1 = uint16_t(block[2] | block[3] << 8);
    int palette[4][4];
    Expand565(c0, palette[0]);
    Expand565(c1, palette[1]);
    palette[0][3] = palette[1][3] = 255;
    // The packed words are compared whole, not channel by channel, and equal words select the
    // three-colour mode.
    const bool fourColors = fourColorsAlways || c0 > c1;
    for (int c = 0; c < 3; ++c) {
        const int a = palette[0][c], b = palette[1][c];
        if (fourColors) {
            // The added 1 rounds the third to nearest: for 0 and 100 the two steps are 101 / 3 =
            // 33 and 201 / 3 = 67.
            palette[2][c] = (2 * a + b + 1) / 3;
            palette[3][c] = (a + 2 * b + 1) / 3;
        } else {
            palette[2][c] = (a + b + 1) / 2;
            palette[3][c] = 0;
        }
    }
    palette[2][3] = 255;
    palette[3][3] = fourColors ? 255 : 0;
    uint32_t indices;
    std::memcpy(&indices, block + 4, 4);
    for (int i = 0; i < 16; ++i)
        for (int c = 0; c < 4; ++c)
            texels[i][c] = uint8_t(palette[(indices >> (2 * i)) & 3][c]);
}

// Writes the fourth channel only, so it must run after DecodeColorBlock, which sets all four.
void DecodeAlphaBlock(const uint8_t* block, uint8_t texels[16][4])
{
    const int a0 = block[0], a1 = block[1];
    int values[8] = {a0, a1};
    if (a0 > a1) {
        // With 255 and 0, the first step is (6 * 255 + 3) / 7 = 219.
        for (int i = 2; i < 8; ++i)
            values[i] = ((8 - i) * a0 + (i - 1) * a1 + 3) / 7;
    } else {
        for (int i = 2; i < 6; ++i)
            values[i] = ((6 - i) * a0 + (i - 1) * a1 + 2) / 5;
        values[6] = 0;
        values[7] = 255;
    }
    // Gathered into one integer because a 3-bit index can straddle two bytes: texel 2 uses bits 6
    // to 8.
    uint64_t indices = 0;
    for (int i = 0; i < 6; ++i)
        indices |= uint64_t(block[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i)
        texels[i][3] = uint8_t(values[(indices >> (3 * i)) & 7]);
}

}  // namespace

size_t CompressedLevelBytes(BlockFormat format, uint32_t width, uint32_t height)
{
    return size_t(BlocksAcross(width)) * BlocksAcross(height) * BlockBytes(format);
}

std::vector<uint8_t> CompressLevel(const Image& level, BlockFormat format)
{
    const bool alpha = format == BlockFormat::kDxt5;
    std::vector<uint8_t> bytes(CompressedLevelBytes(format, level.width, level.height));
    uint8_t* out = bytes.data();
    for (uint32_t by = 0; by < BlocksAcross(level.height); ++by) {
        for (uint32_t bx = 0; bx < BlocksAcross(level.width); ++bx) {
            uint8_t texels[16][4];
            for (uint32_t i = 0; i < 16; ++i) {
                // Clamping repeats the last column and row: a level 2 wide reads columns 0, 1, 1,
                // 1.
                const uint32_t x = std::min(bx * 4 + i % 4, level.width - 1);
                const uint32_t y = std::min(by * 4 + i / 4, level.height - 1);
                std::memcpy(texels[i], level.Texel(x, y), 4);
                // stb_dxt wants a constant alpha when it keeps none.
                if (!alpha)
                    texels[i][3] = 255;
            }
            stb_compress_dxt_block(out, &texels[0][0], alpha ? 1 : 0, STB_DXT_HIGHQUAL);
            out += BlockBytes(format);
        }
    }
    return bytes;
}

Image DecompressLevel(const uint8_t* blocks, uint32_t width, uint32_t height, BlockFormat format)
{
    Image level(width, height);
    for (uint32_t by = 0; by < BlocksAcross(height); ++by) {
        for (uint32_t bx = 0; bx < BlocksAcross(width); ++bx) {
            uint8_t texels[16][4];
            if (format == BlockFormat::kDxt1) {
                DecodeColorBlock(blocks, false, texels);
            } else {
                DecodeColorBlock(blocks + 8, true, texels);
                DecodeAlphaBlock(blocks, texels);
            }
            blocks += BlockBytes(format);
            for (uint32_t i = 0; i < 16; ++i) {
                const uint32_t x = bx * 4 + i % 4, y = by * 4 + i / 4;
                // Drops the padding of a partial block: a 2 by 2 level keeps 4 of the 16 texels.
                if (x < width && y < height)
                    std::memcpy(level.Texel(x, y), texels[i], 4);
            }
        }
    }
    return level;
}
