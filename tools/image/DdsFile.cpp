/*
 * Writes and reads DDS files that hold one plain texture and its mips, as A8R8G8B8, DXT1 or DXT5.
 * Encoding fills a header from the first level and appends the levels from largest to smallest.
 * Decoding checks the header field by field, then walks the levels, deriving each size from the
 * one before, as the file stores no offsets. LevelBytes gives both directions the same level
 * sizes. Problems are returned as text that starts with a verb, so that the caller can put the
 * picture's name in front.
 */
#include "tools/image/DdsFile.h"

#include "tools/image/BlockCompression.h"

#include <algorithm>
#include <cstring>

namespace {

bool IsCompressed(DdsFormat format)
{
    return format != DdsFormat::kA8R8G8B8;
}

// Ask this only of a compressed format: anything but DXT1, A8R8G8B8 included, comes out as DXT5.
BlockFormat Blocks(DdsFormat format)
{
    return format == DdsFormat::kDxt1 ? BlockFormat::kDxt1 : BlockFormat::kDxt5;
}

size_t LevelBytes(DdsFormat format, uint32_t width, uint32_t height)
{
    return IsCompressed(format) ? CompressedLevelBytes(Blocks(format), width, height)
                                : size_t(width) * height * 4;
}

}  // namespace

// These names are also what ParseDdsFormat accepts, so changing one changes the accepted spelling
// too.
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

// The match is exact, case included, and `format` keeps its old value when nothing matches.
bool ParseDdsFormat(const std::string& name, DdsFormat& format)
{
    for (DdsFormat candidate : {DdsFormat::kA8R8G8B8, DdsFormat::kDxt1, DdsFormat::kDxt5})
        if (name == DdsFormatName(candidate)) {
            format = candidate;
            return true;
        }
    return false;
}

std::string CheckEncodable(const Image& top, DdsFormat format)
{
    if (!IsCompressed(format))
        return std::string();
    // Direct3D 9 makes a compressed texture only when its largest level is
    // whole blocks; the smaller mips may be partial.
    if (top.width % 4 || top.height % 4)
        return "is " + std::to_string(top.width) + " by " + std::to_string(top.height) + ", but " +
               DdsFormatName(format) + " needs sides that are multiples of 4";
    if (format == DdsFormat::kDxt1) {
        size_t seeThrough = 0;
        // Alpha is every fourth byte from index 3; each comparison adds 0 or 1, which makes the
        // sum a count of texels.
        for (size_t i = 3; i < top.rgba.size(); i += 4)
            seeThrough += top.rgba[i] != 255;
        if (seeThrough)
            return "has " + std::to_string(seeThrough) +
                   " texels that are not opaque, and dxt1 keeps no alpha (use --format dxt5)";
    }
    return std::string();
}

// `levels` must not be empty, and must run from the largest level down. The rules of
// CheckEncodable are not tested again here, so call that first.
std::vector<uint8_t> EncodeDds(const std::vector<Image>& levels, DdsFormat format)
{
    const Image& top = levels.front();
    const bool chain = levels.size() > 1;
    // Zeroed first, so that the fields not set below are 0; DecodeDds refuses a file whose caps2
    // is anything else.
    DdsFileHeader header = {};
    header.magic = kDdsMagic;
    header.size = kDdsHeaderFieldBytes;
    header.height = top.height;
    header.width = top.width;
    header.mipMapCount = uint32_t(levels.size());
    header.caps = kDdsCapsTexture | (chain ? kDdsCapsMipMap | kDdsCapsComplex : 0);
    if (IsCompressed(format)) {
        header.flags = kDdsCapsFlag | kDdsHeightFlag | kDdsWidthFlag | kDdsPixelFormatFlag |
                       kDdsMipMapCountFlag | kDdsLinearSizeFlag;
        // The size of the top level alone, not of the chain: 8 by 8 in DXT1 is four blocks, 32
        // bytes. The uncompressed branch stores the bytes of one row instead.
        header.pitchOrLinearSize = uint32_t(LevelBytes(format, top.width, top.height));
        header.pixelFormat.size = kDdsPixelFormatBytes;
        header.pixelFormat.flags = kDdsFormatFourCc;
        header.pixelFormat.fourCc = format == DdsFormat::kDxt1 ? kDdsFourCcDxt1 : kDdsFourCcDxt5;
    } else {
        header.flags = kDdsCapsFlag | kDdsHeightFlag | kDdsWidthFlag | kDdsPitchFlag |
                       kDdsPixelFormatFlag | kDdsMipMapCountFlag;
        header.pitchOrLinearSize = 4 * top.width;
        header.pixelFormat = kDdsA8R8G8B8;
    }
    // The header goes out just as it lies in memory, so the layout of DdsFileHeader is the layout
    // of the file.
    const uint8_t* headerBytes = reinterpret_cast<const uint8_t*>(&header);
    std::vector<uint8_t> bytes(headerBytes, headerBytes + sizeof header);
    // Sized once: growing by doubling would hold up to twice the file.
    size_t total = bytes.size();
    for (const Image& level : levels)
        total += size_t(LevelBytes(format, level.width, level.height));
    bytes.reserve(total);
    if (IsCompressed(format)) {
        for (const Image& level : levels) {
            const std::vector<uint8_t> blocks = CompressLevel(level, Blocks(format));
            bytes.insert(bytes.end(), blocks.begin(), blocks.end());
        }
        return bytes;
    }
    for (const Image& level : levels) {
        for (size_t i = 0; i < level.rgba.size(); i += 4) {
            const uint8_t* t = &level.rgba[i];
            // A8R8G8B8 is a little-endian word with blue in its lowest byte, so red and blue trade
            // places on the way from RGBA.
            const uint8_t texel[4] = {t[2], t[1], t[0], t[3]};
            bytes.insert(bytes.end(), texel, texel + 4);
        }
    }
    return bytes;
}

// On any failure `levels` is left empty and `formatOut`, which may be null, is not written. Bytes
// after the last level are ignored.
std::string DecodeDds(const uint8_t* bytes, size_t size, std::vector<Image>& levels,
                      DdsFormat* formatOut)
{
    levels.clear();
    if (!bytes || size < kDdsHeaderBytes)
        return "is " + std::to_string(size) + " bytes long, shorter than a DDS header";
    DdsFileHeader header;
    // Copied out rather than read in place, as `bytes` may have any alignment.
    std::memcpy(&header, bytes, sizeof header);
    if (header.magic != kDdsMagic)
        return "does not start with \"DDS \"";
    const DdsPixelFormat& pixels = header.pixelFormat;
    if (header.size != kDdsHeaderFieldBytes || pixels.size != kDdsPixelFormatBytes)
        return "has a header of the wrong size";
    DdsFormat format = DdsFormat::kA8R8G8B8;
    // The FourCC flag decides first; the bit count and masks are looked at only without it, and
    // must then match A8R8G8B8 exactly.
    if (pixels.flags & kDdsFormatFourCc) {
        if (pixels.fourCc != kDdsFourCcDxt1 && pixels.fourCc != kDdsFourCcDxt5)
            return "is not uncompressed 32-bit A8R8G8B8, DXT1 or DXT5";
        format = pixels.fourCc == kDdsFourCcDxt1 ? DdsFormat::kDxt1 : DdsFormat::kDxt5;
    } else if ((pixels.flags & kDdsFormatRgb) == 0 || (pixels.flags & kDdsFormatAlphaPixels) == 0 ||
               pixels.fourCc != 0 || pixels.bitCount != kDdsA8R8G8B8.bitCount ||
               pixels.redMask != kDdsA8R8G8B8.redMask ||
               pixels.greenMask != kDdsA8R8G8B8.greenMask ||
               pixels.blueMask != kDdsA8R8G8B8.blueMask ||
               pixels.alphaMask != kDdsA8R8G8B8.alphaMask) {
        return "is not uncompressed 32-bit A8R8G8B8, DXT1 or DXT5";
    }
    if (header.caps2 != 0)
        return "is a cube map or a volume, not a plain texture";
    const uint32_t width = header.width, height = header.height;
    if (width == 0 || height == 0 || width > 16384 || height > 16384)
        return "has the size " + std::to_string(width) + " by " + std::to_string(height);
    // The count is believed only when its flag is set, and a stored 0 is taken as one level.
    uint32_t count = 1;
    if (header.flags & kDdsMipMapCountFlag)
        count = std::max(1u, header.mipMapCount);
    // The largest side allowed, 16384, is 2 to the 14th and so has 15 levels down to 1.
    if (count > 15)
        return "has " + std::to_string(count) + " mip levels";

    size_t offset = kDdsHeaderBytes;
    uint32_t w = width, h = height;
    for (uint32_t level = 0; level < count; ++level) {
        const size_t levelBytes = LevelBytes(format, w, h);
        // `offset` never passes `size`, as each level is checked before it is added, so the
        // subtraction cannot wrap. The check also comes before the level's image is allocated.
        if (size - offset < levelBytes) {
            levels.clear();
            return "is " + std::to_string(size) + " bytes long, too short for level " +
                   std::to_string(level) + " (" + std::to_string(w) + " by " + std::to_string(h) +
                   ")";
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
        // A 4 by 4 texture has three levels, so a count of 4 is refused once level 2 is read. A
        // chain that stops early is accepted.
        if (w == 1 && h == 1 && level + 1 < count) {
            levels.clear();
            return "has more mip levels than a 1 by 1 level allows";
        }
        // The shorter side stays at 1 while the other shrinks: 8 by 2, 4 by 1, 2 by 1, 1 by 1.
        w = std::max(1u, w / 2);
        h = std::max(1u, h / 2);
    }
    if (formatOut)
        *formatOut = format;
    return std::string();
}
