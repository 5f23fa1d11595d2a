// The texture builder's DecodeDds on any bytes (its "topng" command reads
// any file that it is given). A file that it accepts must hold every level
// that it hands back: as many as the header counts (one when the count is
// not flagged or 0), no more than the chain of the top level's size allows,
// each half the one before and at least 1, and all of their bytes inside the
// file. A refused file leaves no levels.
#include "tools/image/DdsFile.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

void Fail(const char* what)
{
    std::fprintf(stderr, "accepted a file %s\n", what);
    __builtin_trap();
}

uint32_t ChainLevels(uint32_t width, uint32_t height)
{
    const uint32_t side = (width > height ? width : height) | 1;
    return 32 - uint32_t(__builtin_clz(side));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<Image> levels(1);
    DdsFormat format = DdsFormat::kA8R8G8B8;
    if (!DecodeDds(data, size, levels, &format).empty()) {
        if (!levels.empty()) {
            std::fprintf(stderr, "refused a file but left levels behind\n");
            __builtin_trap();
        }
        return 0;
    }
    if (size < kDdsHeaderBytes)
        Fail("shorter than its header");
    DdsFileHeader header;
    std::memcpy(&header, data, sizeof header);
    const uint32_t flaggedCount = header.flags & kDdsMipMapCountFlag ? header.mipMapCount : 0;
    const uint32_t count = flaggedCount ? flaggedCount : 1;
    if (levels.size() != count)
        Fail("whose levels are not the ones that its header counts");
    if (count > ChainLevels(header.width, header.height))
        Fail("with more levels than its chain allows");

    // A texel is 4 bytes uncompressed; a block of 4 by 4 texels 8 bytes in
    // DXT1 and 16 in DXT5.
    const uint64_t blockBytes = format == DdsFormat::kDxt1 ? 8 : 16;
    uint64_t width = header.width, height = header.height, fileBytes = kDdsHeaderBytes;
    for (const Image& level : levels) {
        if (level.width != width || level.height != height ||
            level.rgba.size() != size_t(width) * height * 4)
            Fail("with a level of the wrong size");
        fileBytes += format == DdsFormat::kA8R8G8B8
                         ? width * height * 4
                         : (width + 3) / 4 * ((height + 3) / 4) * blockBytes;
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
    }
    if (fileBytes > size)
        Fail("too short for its levels");
    return 0;
}
