#pragma once
// DXT1 and DXT5 texel blocks, as Direct3D 9 reads them (also known as BC1 and
// BC3). A level is cut into blocks of 4 by 4 texels, stored row of blocks by
// row of blocks, left to right; a level smaller than 4 on a side (the 2x2 and
// 1x1 mips) still takes whole blocks.
//
//   DXT1, 8 bytes: colours c0 and c1 as little-endian RGB 5:6:5 words, then
//         32 bits of 2-bit indices, texel (0, 0) in the lowest bits, row by
//         row. When c0 > c1 the four colours are c0, c1, (2 c0 + c1) / 3 and
//         (c0 + 2 c1) / 3; otherwise c0, c1, (c0 + c1) / 2 and transparent
//         black.
//   DXT5, 16 bytes: alphas a0 and a1, 48 bits of 3-bit indices in the same
//         order (a0 > a1: a0, a1 and six steps between them; otherwise a0,
//         a1, four steps, 0 and 255), then a DXT1 colour block, always read
//         with four colours.
#include "tools/image/Image.h"

enum class BlockFormat { kDxt1, kDxt5 };

// The bytes of one level of this size.
size_t CompressedLevelBytes(BlockFormat format, uint32_t width, uint32_t height);

// Compresses one level with stb_dxt in its high-quality mode. Texels past the
// level's edge are copies of the edge, so that a partial block fits only the
// texels that exist. DXT1 keeps no alpha: every texel comes out opaque.
std::vector<uint8_t> CompressLevel(const Image& level, BlockFormat format);

// Decodes one level. `blocks` must hold CompressedLevelBytes(format, width,
// height) bytes.
Image DecompressLevel(const uint8_t* blocks, uint32_t width, uint32_t height, BlockFormat format);
