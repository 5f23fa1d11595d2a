#include "graphics/DdsHeader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// The flags of a shipped texture: caps, height, width, pixel format, mip count.
constexpr uint32_t kFlags = 0x0002100F;

std::vector<uint8_t> Header(uint32_t width, uint32_t height, uint32_t mipCount,
                            uint32_t flags = kFlags)
{
    std::vector<uint8_t> bytes(kDdsHeaderBytes, 0);
    std::memcpy(bytes.data(), "DDS ", 4);
    const uint32_t fields[] = {124, flags, height, width, 0, 0, mipCount};
    std::memcpy(bytes.data() + 4, fields, sizeof fields);
    return bytes;
}

}  // namespace

TEST(DdsHeader, FlaggedMipCountsBeyondTheChainAreRefusedAndOtherFilesLeftAlone)
{
    struct Case {
        std::vector<uint8_t> bytes;
        bool refused;
    } cases[] = {
        {Header(256, 256, 9), false},
        {Header(256, 256, 0), false},
        {Header(512, 64, 10), false},
        {Header(1, 1, 1), false},
        {Header(256, 256, 10), true},
        {Header(512, 64, 11), true},
        {Header(256, 256, 0x7FFFFFFF), true},
        {Header(256, 256, 0xFFFFFFFF), true},
        {Header(0, 0, 2), true},
        {{'D', 'D', 'S', ' ', 124, 0}, true},
        // A count that the flags do not mark is not judged by the chain, only
        // by what the loader can walk.
        {Header(256, 256, 10, kFlags & ~kDdsMipMapCountFlag), false},
        {Header(0, 0, 2, 0), false},
        {Header(1, 1, 2, kDdsMipMapCountFlag), true},
        {Header(256, 256, kDdsMaxUnflaggedMipCount, 0), false},
        {Header(256, 256, kDdsMaxUnflaggedMipCount + 1, 0), true},
        {Header(256, 256, 0xFFFFFFFF, kFlags & ~kDdsMipMapCountFlag), true},
        {{0x89, 'P', 'N', 'G'}, false},
        {{}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(!CheckDdsHeader(c.bytes.data(), c.bytes.size()).empty(), c.refused)
            << c.bytes.size();
}
