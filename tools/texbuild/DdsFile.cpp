#include "tools/texbuild/DdsFile.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kMagic = 0x20534444;  // "DDS "
constexpr uint32_t kCaps = 0x1, kHeight = 0x2, kWidth = 0x4, kPitch = 0x8;
constexpr uint32_t kPixelFormat = 0x1000, kMipMapCount = 0x20000;
constexpr uint32_t kAlphaPixels = 0x1, kRgb = 0x40;
constexpr uint32_t kCapsComplex = 0x8, kCapsTexture = 0x1000, kCapsMipMap = 0x400000;
constexpr uint32_t kRedMask = 0x00FF0000, kGreenMask = 0x0000FF00, kBlueMask = 0x000000FF,
                   kAlphaMask = 0xFF000000;

// Word offsets of the fields, counted from the magic.
enum Field {
    kFieldMagic = 0,
    kFieldSize = 1,
    kFieldFlags = 2,
    kFieldHeight = 3,
    kFieldWidth = 4,
    kFieldPitch = 5,
    kFieldMipCount = 7,
    kFieldFormatSize = 19,
    kFieldFormatFlags = 20,
    kFieldFourCc = 21,
    kFieldBitCount = 22,
    kFieldRedMask = 23,
    kFieldGreenMask = 24,
    kFieldBlueMask = 25,
    kFieldAlphaMask = 26,
    kFieldCaps = 27,
    kFieldCaps2 = 28,
};

void Put(std::vector<uint8_t>& bytes, Field field, uint32_t value)
{
    std::memcpy(bytes.data() + 4 * field, &value, 4);
}

uint32_t Get(const uint8_t* bytes, Field field)
{
    uint32_t value;
    std::memcpy(&value, bytes + 4 * field, 4);
    return value;
}

}  // namespace

std::vector<uint8_t> EncodeDds(const std::vector<Image>& levels)
{
    std::vector<uint8_t> bytes(kDdsHeaderBytes, 0);
    const Image& top = levels.front();
    const bool chain = levels.size() > 1;
    Put(bytes, kFieldMagic, kMagic);
    Put(bytes, kFieldSize, 124);
    Put(bytes, kFieldFlags, kCaps | kHeight | kWidth | kPitch | kPixelFormat | kMipMapCount);
    Put(bytes, kFieldHeight, top.height);
    Put(bytes, kFieldWidth, top.width);
    Put(bytes, kFieldPitch, 4 * top.width);
    Put(bytes, kFieldMipCount, uint32_t(levels.size()));
    Put(bytes, kFieldFormatSize, 32);
    Put(bytes, kFieldFormatFlags, kRgb | kAlphaPixels);
    Put(bytes, kFieldBitCount, 32);
    Put(bytes, kFieldRedMask, kRedMask);
    Put(bytes, kFieldGreenMask, kGreenMask);
    Put(bytes, kFieldBlueMask, kBlueMask);
    Put(bytes, kFieldAlphaMask, kAlphaMask);
    Put(bytes, kFieldCaps, kCapsTexture | (chain ? kCapsMipMap | kCapsComplex : 0));
    for (const Image& level : levels) {
        for (size_t i = 0; i < level.rgba.size(); i += 4) {
            const uint8_t* t = &level.rgba[i];
            const uint8_t texel[4] = {t[2], t[1], t[0], t[3]};
            bytes.insert(bytes.end(), texel, texel + 4);
        }
    }
    return bytes;
}

std::string DecodeDds(const uint8_t* bytes, size_t size, std::vector<Image>& levels)
{
    levels.clear();
    if (!bytes || size < kDdsHeaderBytes)
        return "is " + std::to_string(size) + " bytes long, shorter than a DDS header";
    if (Get(bytes, kFieldMagic) != kMagic)
        return "does not start with \"DDS \"";
    if (Get(bytes, kFieldSize) != 124 || Get(bytes, kFieldFormatSize) != 32)
        return "has a header of the wrong size";
    const uint32_t formatFlags = Get(bytes, kFieldFormatFlags);
    if ((formatFlags & kRgb) == 0 || (formatFlags & kAlphaPixels) == 0 ||
        Get(bytes, kFieldFourCc) != 0 || Get(bytes, kFieldBitCount) != 32 ||
        Get(bytes, kFieldRedMask) != kRedMask || Get(bytes, kFieldGreenMask) != kGreenMask ||
        Get(bytes, kFieldBlueMask) != kBlueMask || Get(bytes, kFieldAlphaMask) != kAlphaMask)
        return "is not uncompressed 32-bit A8R8G8B8";
    if (Get(bytes, kFieldCaps2) != 0)
        return "is a cube map or a volume, not a plain texture";
    const uint32_t width = Get(bytes, kFieldWidth), height = Get(bytes, kFieldHeight);
    if (width == 0 || height == 0 || width > 16384 || height > 16384)
        return "has the size " + std::to_string(width) + " by " + std::to_string(height);
    uint32_t count = 1;
    if (Get(bytes, kFieldFlags) & kMipMapCount)
        count = std::max(1u, Get(bytes, kFieldMipCount));
    if (count > 15)
        return "has " + std::to_string(count) + " mip levels";

    size_t offset = kDdsHeaderBytes;
    uint32_t w = width, h = height;
    for (uint32_t level = 0; level < count; ++level) {
        const size_t levelBytes = size_t(w) * h * 4;
        if (size - offset < levelBytes) {
            levels.clear();
            return "is " + std::to_string(size) + " bytes long, too short for level " +
                   std::to_string(level) + " (" + std::to_string(w) + " by " +
                   std::to_string(h) + ")";
        }
        Image image(w, h);
        for (size_t i = 0; i < levelBytes; i += 4) {
            const uint8_t* t = bytes + offset + i;
            image.rgba[i] = t[2];
            image.rgba[i + 1] = t[1];
            image.rgba[i + 2] = t[0];
            image.rgba[i + 3] = t[3];
        }
        levels.push_back(std::move(image));
        offset += levelBytes;
        if (w == 1 && h == 1 && level + 1 < count) {
            levels.clear();
            return "has more mip levels than a 1 by 1 level allows";
        }
        w = std::max(1u, w / 2);
        h = std::max(1u, h / 2);
    }
    return std::string();
}
