// CheckDdsHeader on any bytes, against what its contract promises: a file
// that does not begin with "DDS " is left alone; one that does is refused
// when its header does not fit in the file, when a flagged mip count is
// longer than the chain that its width and height allow, and when an
// unflagged one is more than the loader walks quickly; nothing else is
// refused. So an accepted header lies inside the bytes, and the mip chain
// that the loader walks for it is bounded.
#include "graphics/DdsHeader.h"

#include <cstdio>
#include <cstring>

namespace {

// The levels of a full chain for a top level of this width and height, from
// the position of the larger side's highest bit (a side of 0 counts as 1),
// rather than by halving as the check does.
uint32_t ChainLevels(uint32_t width, uint32_t height)
{
    const uint32_t side = (width > height ? width : height) | 1;
    return 32 - uint32_t(__builtin_clz(side));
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
    if (header.flags & kDdsMipMapCountFlag) {
        if (header.mipMapCount > ChainLevels(header.width, header.height))
            return "a flagged mip count longer than the chain";
        return nullptr;
    }
    if (header.mipMapCount > kDdsMaxUnflaggedMipCount)
        return "an unflagged mip count above the loader's bound";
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
