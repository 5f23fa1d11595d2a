// CheckDdsHeader on any bytes, against what its contract promises: a file
// that does not begin with "DDS " is left alone; one that does is refused
// when its header does not fit in the file, when a flagged mip count is
// longer than the chain that its width and height allow, when an unflagged
// one is more than the loader walks quickly, and, for a format of a kind that
// has a size, when that size is unknown, when the file is shorter than the
// levels it describes or when the loader's walk of the levels needs
// kDdsMaxFileBytes or more; nothing else is refused. So an accepted header
// lies inside the bytes, the mip chain that the loader walks for it is
// bounded, and its levels lie inside the file and inside 31 bits.
#include "formats/DdsHeader.h"

#include <cstdio>
#include <cstring>

namespace {

using Wide = unsigned __int128;

// The levels of a full chain for a top level of this width and height, from
// the position of the larger side's highest bit (a side of 0 counts as 1),
// rather than by halving as the check does.
uint32_t ChainLevels(uint32_t width, uint32_t height)
{
    const uint32_t side = (width > height ? width : height) | 1;
    return 32 - uint32_t(__builtin_clz(side));
}

struct Block {
    uint32_t width, height, bytes;
};

// The block of each format that the contract sizes; false for the others.
bool BlockOf(const DdsPixelFormat& format, Block& block)
{
    if (format.flags & kDdsFormatFourCc) {
        const struct {
            uint32_t fourCc;
            Block block;
        } known[] = {
            {kDdsFourCcDxt1, {4, 4, 8}},
            {kDdsFourCcDxt2, {4, 4, 16}},
            {kDdsFourCcDxt3, {4, 4, 16}},
            {kDdsFourCcDxt4, {4, 4, 16}},
            {kDdsFourCcDxt5, {4, 4, 16}},
            {kDdsFourCcUyvy, {2, 1, 4}},
            {kDdsFourCcYuy2, {2, 1, 4}},
            {kDdsFourCcRgbg, {2, 1, 4}},
            {kDdsFourCcGrgb, {2, 1, 4}},
            {36, {1, 1, 8}},
            {110, {1, 1, 8}},
            {111, {1, 1, 2}},
            {112, {1, 1, 4}},
            {113, {1, 1, 8}},
            {114, {1, 1, 4}},
            {115, {1, 1, 8}},
            {116, {1, 1, 16}},
            {117, {1, 1, 2}},
        };
        for (const auto& k : known)
            if (k.fourCc == format.fourCc) {
                block = k.block;
                return true;
            }
        return false;
    }
    if (format.bitCount == 0 || format.bitCount % 8 || format.bitCount > 128)
        return false;
    block = {1, 1, format.bitCount / 8};
    return true;
}

// The file's bytes for `levels` levels, in 128 bits: a side of level l is the
// top side shifted right by l (at least 1 below the top level).
Wide FileBytes(const DdsFileHeader& header, const Block& block, uint32_t levels)
{
    const bool volume = (header.caps2 & kDdsCaps2Volume) || (header.flags & kDdsDepthFlag);
    const Wide depth = volume && header.depth ? header.depth : 1;
    Wide sum = 0;
    for (uint32_t level = 0; level < (levels ? levels : 1); ++level) {
        const auto side = [&](Wide top, uint32_t across) -> Wide {
            Wide s = level == 0 ? top : (level < 64 ? top >> level : 0);
            if (level > 0 && s == 0)
                s = 1;
            if (across == 1)
                return s;
            const Wide blocks = (s + across - 1) / across;
            return blocks ? blocks : 1;
        };
        Wide d = level < 64 ? depth >> level : 0;
        sum += side(header.width, block.width) * side(header.height, block.height) * (d ? d : 1) *
               block.bytes;
    }
    return sum * ((header.caps2 & kDdsCaps2CubeMap) ? 6 : 1) + kDdsHeaderBytes;
}

// Why the contract refuses these bytes, or null.
const char* ContractRefusal(const uint8_t* data, size_t size)
{
    if (size < 4 || std::memcmp(data, "DDS ", 4) != 0)
        return nullptr;
    DdsFileHeader header;
    if (size < sizeof header)
        return "a header that does not fit in the file";
    std::memcpy(&header, data, sizeof header);
    const bool flagged = header.flags & kDdsMipMapCountFlag;
    if (flagged && header.mipMapCount > ChainLevels(header.width, header.height))
        return "a flagged mip count longer than the chain";
    if (!flagged && header.mipMapCount > kDdsMaxUnflaggedMipCount)
        return "an unflagged mip count above the loader's bound";
    constexpr uint32_t kinds = kDdsFormatAlpha | kDdsFormatFourCc | kDdsFormatPaletteIndexed8 |
                               kDdsFormatRgb | kDdsFormatYuv | kDdsFormatLuminance |
                               kDdsFormatBumpDuDv;
    if (!(header.pixelFormat.flags & kinds))
        return nullptr;
    Block block;
    if (!BlockOf(header.pixelFormat, block))
        return "a format whose size is unknown";
    const Wide described = FileBytes(header, block, flagged ? header.mipMapCount : 1);
    const Wide walked = FileBytes(header, block, header.mipMapCount);
    if (described > kDdsMaxFileBytes || walked > kDdsMaxFileBytes)
        return "levels past the loader's reach";
    if (described > size)
        return "a file shorter than its levels";
    return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const bool refused = !CheckDdsHeader(data, size).empty();
    const char* refusal = ContractRefusal(data, size);
    if (refused && !refusal) {
        std::fprintf(stderr, "refused a header that the contract accepts\n");
        __builtin_trap();
    }
    if (!refused && refusal) {
        std::fprintf(stderr, "accepted %s\n", refusal);
        __builtin_trap();
    }
    return 0;
}
