#include "graphics/DdsHeader.h"

#include <cstring>

namespace {

uint32_t ReadUint32(const uint8_t* bytes)
{
    uint32_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

}  // namespace

std::string CheckDdsHeader(const uint8_t* bytes, size_t size)
{
    if (!bytes || size < 4 || std::memcmp(bytes, "DDS ", 4) != 0)
        return std::string();
    if (size < kDdsHeaderBytes)
        return "is too short to hold a DDS header";
    const uint32_t flags = ReadUint32(bytes + 8);
    const uint32_t height = ReadUint32(bytes + 12);
    const uint32_t width = ReadUint32(bytes + 16);
    const uint32_t mipCount = ReadUint32(bytes + 28);
    // Without its flag the count does not say how many levels the file
    // holds, and a writer may leave garbage there; but the loader here still
    // walks the field to size the file.
    if (!(flags & kDdsMipMapCountFlag)) {
        if (mipCount > kDdsMaxUnflaggedMipCount)
            return "leaves " + std::to_string(mipCount) +
                   " in its mip count, unflagged, which the loader walks all the same";
        return std::string();
    }
    uint32_t levels = 1;
    for (uint32_t side = width > height ? width : height; side > 1; side /= 2)
        ++levels;
    if (mipCount > levels)
        return "claims " + std::to_string(mipCount) + " mip levels, more than its " +
               std::to_string(width) + " by " + std::to_string(height) + " texels allow";
    return std::string();
}
