#pragma once
// The few facts of a DDS file's header that decide whether it is safe to
// hand to the texture loader. Portable: no platform headers.
#include "formats/DdsLayout.h"

#include <cstddef>
#include <cstdint>
#include <string>

// D3DX under Wine sizes the file by the mip count field even when the flag is
// clear, walking it level by level (2^32 - 1 levels take it over 20
// seconds); up to this many cost it well under a millisecond.
constexpr uint32_t kDdsMaxUnflaggedMipCount = 0x10000;

// D3DX takes a file's length and its own sum of the levels' bytes in 32
// bits, and at least one version wraps that sum; below 2^31 neither can.
constexpr uint64_t kDdsMaxFileBytes = 0x7FFFFFFF;

// The bytes that the header says its file holds: the magic and header, then
// every level of every face (six for a cube map), each of its depth slices
// (a volume's), in the pixel format's texel or block size, worked out in 64
// bits and saturating far above kDdsMaxFileBytes. Counts the levels that
// `mipLevels` gives (at least one). False when the pixel format has no size
// that the check knows: a FourCC other than DXT1 to DXT5, the packed
// two-texel formats and the Direct3D format numbers of 16-bit and 32-bit
// channels, or a texel size of no whole bytes (0 included); a format with no
// flag of a kind (RGB, luminance, alpha, bump, YUV, palette, FourCC) has
// no size either and also gives false.
bool DdsFileBytes(const DdsFileHeader& header, uint32_t mipLevels, uint64_t& bytes);

// What is wrong with the start of a DDS file, or an empty string. `bytes`
// holds the file's first `size` bytes, `fileBytes` is the whole file's
// length. Only files that begin with "DDS " are judged (other images go to
// the loader as they are); such a file must hold its whole 124-byte header,
// and a mip count that its flags mark as valid may not exceed the levels
// that its width and height allow: the loader spends seconds to minutes on a
// count of billions before it gives up. An unflagged count may be garbage
// that a loader ignores, and is refused only above kDdsMaxUnflaggedMipCount.
// A format of a kind that has a size (see DdsFileBytes) must have one that
// the check knows; the file must then hold the levels that the header
// describes (the flagged count, else one), and the loader's own walk (by
// the count even when unflagged) may not need kDdsMaxFileBytes or more.
std::string CheckDdsHeader(const uint8_t* bytes, size_t size, uint64_t fileBytes);

// For a whole file in memory.
inline std::string CheckDdsHeader(const uint8_t* bytes, size_t size)
{
    return CheckDdsHeader(bytes, size, size);
}
