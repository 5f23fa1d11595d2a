/*
 * Writes a mip chain as the bytes of a DDS file and reads such bytes back into images, as
 * uncompressed A8R8G8B8, DXT1 or DXT5. Both directions share the header word offsets and
 * LevelBytes, so the size written for a level is the size the reader steps over. EncodeDds does
 * not check its input: CheckEncodable holds the rules on side lengths and alpha, and has to be
 * asked first. Failures come back as phrases that start with a verb ("is ...", "has ..."), for the
 * caller to put a file name in front; an empty string is success.
 */
#include "tools/texbuild/DdsFile.h"

#include "tools/texbuild/BlockCompression.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kMagic = 0x20534444;  // "DDS "
constexpr uint32_t kCaps = 0x1, kHeight = 0x2, kWidth = 0x4, kPitch = 0x8;
constexpr uint32_t kPixelFormat = 0x1000, kMipMapCount = 0x20000, kLinearSize = 0x80000;
constexpr uint32_t kAlphaPixels = 0x1, kFourCc = 0x4, kRgb = 0x40;
constexpr uint32_t kFourCcDxt1 = 0x31545844, kFourCcDxt5 = 0x35545844;  // "DXT1", "DXT5"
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

// The offset counts 32-bit words, so kFieldCaps (27) lands at byte 108. The value is copied in the
// machine's own byte order, which matches the little-endian file format only on a little-endian
// machine.
void Put(std::vector<uint8_t>& bytes, Field field, uint32_t value)
{
    std::memcpy(bytes.data() + 4 * field, &value, 4);
}

// Copies instead of casting the pointer, because the caller's buffer need not be aligned for
// 32-bit reads.
uint32_t Get(const uint8_t* bytes, Field field)
{
    uint32_t value;
    std::memcpy(&value, bytes + 4 * field, 4);
    return value;
}

bool IsCompressed(DdsFormat format)
{
    return format != DdsFormat::kA8R8G8B8;
}

// Meaningful only when IsCompressed holds; the uncompressed format would come out as kDxt5.
BlockFormat Blocks(DdsFormat format)
{
    return format == DdsFormat::kDxt1 ? BlockFormat::kDxt1 : BlockFormat::kDxt5;
}

// Uncompressed rows have no padding: 5 by 3 texels take 60 bytes.
size_t LevelBytes(DdsFormat format, uint32_t width, uint32_t height)
{
    return IsCompressed(format) ? CompressedLevelBytes(Blocks(format), width, height)
                                : size_t(width) * height * 4;
}

}  // namespace

const char* DdsFormatName(DdsFormat format)
{
    switch (format) {
    case DdsFormat::kDxt1:
        return "dxt1";
    case DdsFormat::kDxt5:
        return "dxt5";
    default:
        return "a8r8g8b8";
    }
}

// Compares against DdsFormatName, so the two directions cannot disagree. The match is exact, case
// included, and `format` keeps its value when nothing matches. A new format has to join this list
// as well as the switch above.
bool ParseDdsFormat(const std::string& name, DdsFormat& format)
{
    for (DdsFormat candidate : {DdsFormat::kA8R8G8B8, DdsFormat::kDxt1, DdsFormat::kDxt5})
        if (name == DdsFormatName(candidate)) {
            format = candidate;
            return true;
        }
    return false;
}

// Looks only at the top level. A 6 by 8 image is refused for DXT1 and DXT5, since 6 leaves a
// remainder of 2.
std::string CheckEncodable(const Image& top, DdsFormat format)
{
    if (!IsCompressed(format))
        return std::string();
    // Direct3D 9 makes a compressed texture only when its largest level is
    // whole blocks; the smaller mips may be partial.
    if (top.width % 4 || top.height % 4)
        return "is " + std::to_string(top.width) + " by " + std::to_string(top.height) +
               ", but " + DdsFormatName(format) + " needs sides that are multiples of 4";
    if (format == DdsFormat::kDxt1) {
        size_t seeThrough = 0;
        // Starts at 3 and steps by 4 to visit just the alpha bytes.
        for (size_t i = 3; i < top.rgba.size(); i += 4)
            seeThrough += top.rgba[i] != 255;
        if (seeThrough)
            return "has " + std::to_string(seeThrough) +
                   " texels that are not opaque, and dxt1 keeps no alpha (use --format dxt5)";
    }
    return std::string();
}

// `levels` must not be empty and must run from the largest level down, since the header describes
// the first and the data follows in the given order.
std::vector<uint8_t> EncodeDds(const std::vector<Image>& levels, DdsFormat format)
{
    // Zero-filled, so fields not set below stay 0. DecodeDds relies on that: it wants a zero
    // second caps word, and a zero four-character code for uncompressed data.
    std::vector<uint8_t> bytes(kDdsHeaderBytes, 0);
    const Image& top = levels.front();
    const bool chain = levels.size() > 1;
    Put(bytes, kFieldMagic, kMagic);
    Put(bytes, kFieldSize, 124);
    Put(bytes, kFieldHeight, top.height);
    Put(bytes, kFieldWidth, top.width);
    Put(bytes, kFieldMipCount, uint32_t(levels.size()));
    Put(bytes, kFieldFormatSize, 32);
    Put(bytes, kFieldCaps, kCapsTexture | (chain ? kCapsMipMap | kCapsComplex : 0));
    if (IsCompressed(format)) {
        Put(bytes, kFieldFlags, kCaps | kHeight | kWidth | kPixelFormat | kMipMapCount | kLinearSize);
        // For compressed data this word holds the byte size of the whole top level, as kLinearSize
        // announces; for uncompressed data it holds the bytes of one row, under kPitch.
        Put(bytes, kFieldPitch, uint32_t(LevelBytes(format, top.width, top.height)));
        Put(bytes, kFieldFormatFlags, kFourCc);
        Put(bytes, kFieldFourCc, format == DdsFormat::kDxt1 ? kFourCcDxt1 : kFourCcDxt5);
        for (const Image& level : levels) {
            const std::vector<uint8_t> blocks = CompressLevel(level, Blocks(format));
            bytes.insert(bytes.end(), blocks.begin(), blocks.end());
        }
        return bytes;
    }
    Put(bytes, kFieldFlags, kCaps | kHeight | kWidth | kPitch | kPixelFormat | kMipMapCount);
    Put(bytes, kFieldPitch, 4 * top.width);
    Put(bytes, kFieldFormatFlags, kRgb | kAlphaPixels);
    Put(bytes, kFieldBitCount, 32);
    Put(bytes, kFieldRedMask, kRedMask);
    Put(bytes, kFieldGreenMask, kGreenMask);
    Put(bytes, kFieldBlueMask, kBlueMask);
    Put(bytes, kFieldAlphaMask, kAlphaMask);
    for (const Image& level : levels) {
        for (size_t i = 0; i < level.rgba.size(); i += 4) {
            const uint8_t* t = &level.rgba[i];
            // Images hold r, g, b, a, while the masks describe a little-endian word with blue in
            // its lowest byte. Texel 10, 20, 30, 255 is stored as 30, 20, 10, 255, which reads as
            // 0xFF0A141E.
            const uint8_t texel[4] = {t[2], t[1], t[0], t[3]};
            bytes.insert(bytes.end(), texel, texel + 4);
        }
    }
    return bytes;
}

// On failure `levels` is empty and `formatOut` untouched; `formatOut` may be null. Bytes after the
// last level are ignored.
std::string DecodeDds(const uint8_t* bytes, size_t size, std::vector<Image>& levels, DdsFormat* formatOut)
{
    levels.clear();
    if (!bytes || size < kDdsHeaderBytes)
        return "is " + std::to_string(size) + " bytes long, shorter than a DDS header";
    if (Get(bytes, kFieldMagic) != kMagic)
        return "does not start with \"DDS \"";
    if (Get(bytes, kFieldSize) != 124 || Get(bytes, kFieldFormatSize) != 32)
        return "has a header of the wrong size";
    const uint32_t formatFlags = Get(bytes, kFieldFormatFlags);
    DdsFormat format = DdsFormat::kA8R8G8B8;
    if (formatFlags & kFourCc) {
        const uint32_t fourCc = Get(bytes, kFieldFourCc);
        if (fourCc != kFourCcDxt1 && fourCc != kFourCcDxt5)
            return "is not uncompressed 32-bit A8R8G8B8, DXT1 or DXT5";
        format = fourCc == kFourCcDxt1 ? DdsFormat::kDxt1 : DdsFormat::kDxt5;
    } else if ((formatFlags & kRgb) == 0 || (formatFlags & kAlphaPixels) == 0 ||
               Get(bytes, kFieldFourCc) != 0 || Get(bytes, kFieldBitCount) != 32 ||
               Get(bytes, kFieldRedMask) != kRedMask || Get(bytes, kFieldGreenMask) != kGreenMask ||
               Get(bytes, kFieldBlueMask) != kBlueMask || Get(bytes, kFieldAlphaMask) != kAlphaMask) {
        return "is not uncompressed 32-bit A8R8G8B8, DXT1 or DXT5";
    }
    if (Get(bytes, kFieldCaps2) != 0)
        return "is a cube map or a volume, not a plain texture";
    const uint32_t width = Get(bytes, kFieldWidth), height = Get(bytes, kFieldHeight);
    if (width == 0 || height == 0 || width > 16384 || height > 16384)
        return "has the size " + std::to_string(width) + " by " + std::to_string(height);
    // The count field matters only when its flag is set, and a flagged count of 0 still means one
    // level.
    uint32_t count = 1;
    if (Get(bytes, kFieldFlags) & kMipMapCount)
        count = std::max(1u, Get(bytes, kFieldMipCount));
    // The largest side allowed, 16384, is 2 to the 14th, so a full chain down to 1 has 15 levels.
    if (count > 15)
        return "has " + std::to_string(count) + " mip levels";

    size_t offset = kDdsHeaderBytes;
    uint32_t w = width, h = height;
    for (uint32_t level = 0; level < count; ++level) {
        const size_t levelBytes = LevelBytes(format, w, h);
        // `offset` never exceeds `size`, so the subtraction cannot wrap, whereas adding the level
        // size to the offset could. Checking before decoding also keeps the reads below inside the
        // buffer.
        if (size - offset < levelBytes) {
            levels.clear();
            return "is " + std::to_string(size) + " bytes long, too short for level " +
                   std::to_string(level) + " (" + std::to_string(w) + " by " +
                   std::to_string(h) + ")";
        }
        if (IsCompressed(format)) {
            levels.push_back(DecompressLevel(bytes + offset, w, h, Blocks(format)));
        } else {
            Image image(w, h);
            for (size_t i = 0; i < levelBytes; i += 4) {
                const uint8_t* t = bytes + offset + i;
                image.rgba[i] = t[2];
                image.rgba[i + 1] = t[1];
                image.rgba[i + 2] = t[0];
                image.rgba[i + 3] = t[3];
            }
            levels.push_back(std::move(image));
        }
        offset += levelBytes;
        // A 4 by 2 image has the levels 4 by 2, 2 by 1 and 1 by 1, so a count of 4 is refused here
        // after the third.
        if (w == 1 && h == 1 && level + 1 < count) {
            levels.clear();
            return "has more mip levels than a 1 by 1 level allows";
        }
        // Halves round down and stop at 1, so a long image keeps shrinking on one side: 10 by 3, 5
        // by 1, 2 by 1, 1 by 1.
        w = std::max(1u, w / 2);
        h = std::max(1u, h / 2);
    }
    if (formatOut)
        *formatOut = format;
    return std::string();
}
