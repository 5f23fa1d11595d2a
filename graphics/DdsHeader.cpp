#include "graphics/DdsHeader.h"

#include <algorithm>
#include <cstring>

std::string CheckDdsHeader(const uint8_t* bytes, size_t size)
{
    if (!bytes || size < 4 || std::memcmp(bytes, "DDS ", 4) != 0)
        return std::string();
    if (size < kDdsHeaderBytes)
        return "is too short to hold a DDS header";
    DdsFileHeader header;
    std::memcpy(&header, bytes, sizeof header);
    // Without its flag the count does not say how many levels the file
    // holds, and a writer may leave garbage there; but the loader here still
    // walks the field to size the file.
    if (!(header.flags & kDdsMipMapCountFlag)) {
        if (header.mipMapCount > kDdsMaxUnflaggedMipCount)
            return "leaves " + std::to_string(header.mipMapCount) +
                   " in its mip count, unflagged, which the loader walks all the same";
        return std::string();
    }
    uint32_t levels = 1;
    for (uint32_t side = std::max(header.width, header.height); side > 1; side /= 2)
        ++levels;
    if (header.mipMapCount > levels)
        return "claims " + std::to_string(header.mipMapCount) + " mip levels, more than its " +
               std::to_string(header.width) + " by " + std::to_string(header.height) +
               " texels allow";
    return std::string();
}
