#include "formats/DdsHeader.h"

#include <algorithm>
#include <cstring>

namespace {

// Far above any file the check accepts, and far below 2^64: products of
// saturated values stay exact enough to compare.
constexpr uint64_t kSaturated = uint64_t(1) << 48;

uint64_t Product(uint64_t a, uint64_t b)
{
    if (a != 0 && b > kSaturated / a)
        return kSaturated;
    return std::min(a * b, kSaturated);
}

// A format's size: blocks of blockWidth by blockHeight texels, blockBytes each.
struct BlockSize {
    uint32_t blockWidth;
    uint32_t blockHeight;
    uint32_t blockBytes;
};

bool FormatBlockSize(const DdsPixelFormat& format, BlockSize& size)
{
    if (format.flags & kDdsFormatFourCc) {
        switch (format.fourCc) {
        case kDdsFourCcDxt1:
            size = {4, 4, 8};
            return true;
        case kDdsFourCcDxt2:
        case kDdsFourCcDxt3:
        case kDdsFourCcDxt4:
        case kDdsFourCcDxt5:
            size = {4, 4, 16};
            return true;
        case kDdsFourCcUyvy:
        case kDdsFourCcYuy2:
        case kDdsFourCcRgbg:
        case kDdsFourCcGrgb:
            size = {2, 1, 4};
            return true;
        // Direct3D format numbers stand in the FourCC for these.
        case 111:  // R16F
            size = {1, 1, 2};
            return true;
        case 112:  // G16R16F
        case 114:  // R32F
            size = {1, 1, 4};
            return true;
        case 36:   // A16B16G16R16
        case 110:  // Q16W16V16U16
        case 113:  // A16B16G16R16F
        case 115:  // G32R32F
            size = {1, 1, 8};
            return true;
        case 116:  // A32B32G32R32F
            size = {1, 1, 16};
            return true;
        case 117:  // CxV8U8
            size = {1, 1, 2};
            return true;
        default:
            return false;
        }
    }
    if (format.bitCount == 0 || format.bitCount % 8 != 0 || format.bitCount > 128)
        return false;
    size = {1, 1, format.bitCount / 8};
    return true;
}

constexpr uint32_t kSizedFormatKinds = kDdsFormatAlpha | kDdsFormatFourCc |
                                       kDdsFormatPaletteIndexed8 | kDdsFormatRgb | kDdsFormatYuv |
                                       kDdsFormatLuminance | kDdsFormatBumpDuDv;

}  // namespace

bool DdsFileBytes(const DdsFileHeader& header, uint32_t mipLevels, uint64_t& bytes)
{
    BlockSize block = {};
    if (!(header.pixelFormat.flags & kSizedFormatKinds) ||
        !FormatBlockSize(header.pixelFormat, block))
        return false;
    // A loader that reads the depth for either mark reads it for both.
    const bool volume = (header.caps2 & kDdsCaps2Volume) || (header.flags & kDdsDepthFlag);
    uint64_t width = header.width;
    uint64_t height = header.height;
    uint64_t depth = volume ? std::max<uint32_t>(header.depth, 1) : 1;
    uint64_t levelsBytes = 0;
    for (uint32_t level = 0; level < std::max<uint32_t>(mipLevels, 1); ++level) {
        // An uncompressed level of width 0 has no bytes; a compressed one
        // still has one block.
        const uint64_t across =
            block.blockWidth == 1
                ? width
                : std::max<uint64_t>(1, (width + block.blockWidth - 1) / block.blockWidth);
        const uint64_t down =
            block.blockHeight == 1
                ? height
                : std::max<uint64_t>(1, (height + block.blockHeight - 1) / block.blockHeight);
        const uint64_t levelBytes =
            Product(Product(Product(across, down), block.blockBytes), depth);
        levelsBytes = std::min(levelsBytes + levelBytes, kSaturated);
        width = std::max<uint64_t>(1, width / 2);
        height = std::max<uint64_t>(1, height / 2);
        depth = std::max<uint64_t>(1, depth / 2);
        // Past the chain every level is one texel (or block): the rest is a product.
        if (width == 1 && height == 1 && depth == 1 && level + 1 < mipLevels) {
            levelsBytes = std::min(levelsBytes + Product(block.blockBytes, mipLevels - level - 1),
                                   kSaturated);
            break;
        }
    }
    const uint64_t faces = (header.caps2 & kDdsCaps2CubeMap) ? 6 : 1;
    bytes = std::min(Product(levelsBytes, faces) + kDdsHeaderBytes, kSaturated);
    return true;
}

std::string CheckDdsHeader(const uint8_t* bytes, size_t size, uint64_t fileBytes)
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
    const bool countFlagged = (header.flags & kDdsMipMapCountFlag) != 0;
    if (!countFlagged && header.mipMapCount > kDdsMaxUnflaggedMipCount)
        return "leaves " + std::to_string(header.mipMapCount) +
               " in its mip count, unflagged, which the loader walks all the same";
    if (countFlagged) {
        uint32_t levels = 1;
        for (uint32_t side = std::max(header.width, header.height); side > 1; side /= 2)
            ++levels;
        if (header.mipMapCount > levels)
            return "claims " + std::to_string(header.mipMapCount) + " mip levels, more than its " +
                   std::to_string(header.width) + " by " + std::to_string(header.height) +
                   " texels allow";
    }
    if (!(header.pixelFormat.flags & kSizedFormatKinds))
        return std::string();  // no format that any loader can size
    uint64_t described = 0;
    uint64_t walked = 0;
    if (!DdsFileBytes(header, countFlagged ? header.mipMapCount : 1, described) ||
        !DdsFileBytes(header, header.mipMapCount, walked))
        return "has a pixel format whose size the program does not know";
    if (std::max(described, walked) > kDdsMaxFileBytes)
        return "describes " + std::to_string(std::max(described, walked)) +
               " bytes or more, more than the loader can address";
    if (fileBytes < described)
        return "is " + std::to_string(fileBytes) + " bytes long, shorter than the " +
               std::to_string(described) + " bytes that its header describes";
    return std::string();
}
