#pragma once
// The DDS files that the texture builder writes and the program loads through
// D3DX: uncompressed 32-bit A8R8G8B8 with a mip chain.
//
//   uint32  magic "DDS "
//   124-byte header: flags CAPS|HEIGHT|WIDTH|PITCH|PIXELFORMAT|MIPMAPCOUNT,
//           pitch = 4 * width, pixel format RGB|ALPHAPIXELS, 32 bits,
//           masks R 0x00FF0000 G 0x0000FF00 B 0x000000FF A 0xFF000000,
//           caps TEXTURE (|MIPMAP|COMPLEX when there is more than one level)
//   the levels, largest first, each height rows of width texels, a texel the
//           little-endian word 0xAARRGGBB (bytes blue, green, red, alpha)
#include "tools/texbuild/Image.h"

#include <string>
#include <vector>

constexpr size_t kDdsHeaderBytes = 4 + 124;

// The file image of a texture. `levels` starts with the largest; each next
// level must be half the size of the one before (at least 1).
std::vector<uint8_t> EncodeDds(const std::vector<Image>& levels);

// Reads a file image written by EncodeDds (and any DDS of the same layout).
// Returns what is wrong, in words that follow the file name ("is not ..."),
// or an empty string; `levels` then holds every level. Safe on any bytes.
std::string DecodeDds(const uint8_t* bytes, size_t size, std::vector<Image>& levels);
