#pragma once
// DDS headers and files that describe what a test needs: a size and a pixel
// format, made a volume or a cube map. Portable: the Windows tests include it
// too.
#include "formats/DdsLayout.h"

#include <cstdint>
#include <string>

// A texture of `mipCount` levels with the flags a converter writes: caps,
// height, width, pixel format and mip count.
inline DdsFileHeader DescribedDds(uint32_t width, uint32_t height, const DdsPixelFormat& format,
                                  uint32_t mipCount = 1)
{
    DdsFileHeader header = {};
    header.magic = kDdsMagic;
    header.size = kDdsHeaderFieldBytes;
    header.flags = kDdsCapsFlag | kDdsHeightFlag | kDdsWidthFlag | kDdsPixelFormatFlag |
                   kDdsMipMapCountFlag;
    header.width = width;
    header.height = height;
    header.mipMapCount = mipCount;
    header.pixelFormat = format;
    header.caps = kDdsCapsTexture;
    return header;
}

inline DdsPixelFormat FourCcFormat(uint32_t fourCc)
{
    return {kDdsPixelFormatBytes, kDdsFormatFourCc, fourCc, 0, 0, 0, 0, 0};
}

inline DdsFileHeader AsVolume(DdsFileHeader header, uint32_t depth)
{
    header.flags |= kDdsDepthFlag;
    header.depth = depth;
    header.caps2 = kDdsCaps2Volume;
    return header;
}

inline DdsFileHeader AsCubeMap(DdsFileHeader header)
{
    header.caps2 = kDdsCaps2CubeMap | 0xFC00;  // all six faces
    return header;
}

// The header followed by `pixelBytes` zero bytes.
inline std::string DdsFile(const DdsFileHeader& header, size_t pixelBytes)
{
    return std::string(reinterpret_cast<const char*>(&header), sizeof header) +
           std::string(pixelBytes, '\0');
}
