#pragma once
// The DDS files that the texture builder writes and the program loads through
// D3DX, in the layout of formats/DdsLayout.h: uncompressed 32-bit A8R8G8B8,
// or DXT1 or DXT5 blocks, with a mip chain.
//
//   A8R8G8B8: flags CAPS|HEIGHT|WIDTH|PITCH|PIXELFORMAT|MIPMAPCOUNT,
//         pitch = 4 * width, pixel format kDdsA8R8G8B8
//   DXT1, DXT5: flags CAPS|HEIGHT|WIDTH|PIXELFORMAT|MIPMAPCOUNT|LINEARSIZE,
//         linear size = the bytes of the largest level, pixel format FOURCC
//         with the FourCC "DXT1" or "DXT5", no bit count and no masks
//   caps TEXTURE (|MIPMAP|COMPLEX when there is more than one level)
//   the levels: for DXT1 and DXT5 the blocks of BlockCompression.h
#include "formats/DdsLayout.h"
#include "tools/texbuild/Image.h"

#include <string>
#include <vector>

enum class DdsFormat { kA8R8G8B8, kDxt1, kDxt5 };

// The format's name on the command line ("a8r8g8b8", "dxt1", "dxt5"), and
// back; ParseDdsFormat returns false for any other name.
const char* DdsFormatName(DdsFormat format);
bool ParseDdsFormat(const std::string& name, DdsFormat& format);

// What keeps a top level of this image from being written in this format, in
// words that follow its name ("has ..."), or an empty string. DXT1 keeps no
// alpha, so every texel must be opaque; the blocks want sides that are
// multiples of 4.
std::string CheckEncodable(const Image& top, DdsFormat format);

// The file image of a texture. `levels` starts with the largest; each next
// level must be half the size of the one before (at least 1), and the top one
// must pass CheckEncodable.
std::vector<uint8_t> EncodeDds(const std::vector<Image>& levels,
                               DdsFormat format = DdsFormat::kA8R8G8B8);

// Reads a file image written by EncodeDds (and any DDS of the same layouts).
// Returns what is wrong, in words that follow the file name ("is not ..."),
// or an empty string; `levels` then holds every level, decoded, and `format`
// (when given) the file's format. Safe on any bytes.
std::string DecodeDds(const uint8_t* bytes, size_t size, std::vector<Image>& levels,
                      DdsFormat* format = nullptr);
