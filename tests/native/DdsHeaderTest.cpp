#include "formats/DdsHeader.h"
#include "tests/native/support/DdsFiles.h"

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

DdsFileHeader Unflagged(DdsFileHeader header)
{
    header.flags &= ~kDdsMipMapCountFlag;
    return header;
}

std::string Check(const DdsFileHeader& header, uint64_t fileBytes)
{
    return CheckDdsHeader(reinterpret_cast<const uint8_t*>(&header), sizeof header, fileBytes);
}

}  // namespace

TEST(DdsHeader, FilesShorterThanTheirLevelsOrPastTheLoadersReachAreRefused)
{
    const DdsPixelFormat dxt1 = FourCcFormat(kDdsFourCcDxt1);
    const DdsPixelFormat dxt5 = FourCcFormat(kDdsFourCcDxt5);
    // One more than the file holds is refused, exactly its length is not.
    struct Fits {
        const char* label;
        DdsFileHeader header;
        uint64_t bytes;  // after the header
    } fits[] = {
        {"256 square with its chain", DescribedDds(256, 256, kDdsA8R8G8B8, 9), 4 * 87381},
        {"top level only", DescribedDds(256, 64, kDdsA8R8G8B8), 4 * 256 * 64},
        {"an unflagged count", Unflagged(DescribedDds(256, 64, kDdsA8R8G8B8, 9)), 4 * 256 * 64},
        {"DXT1 with its chain to 1 by 1", DescribedDds(8, 8, dxt1, 4), 8 * (4 + 1 + 1 + 1)},
        {"DXT5 not a multiple of 4", DescribedDds(5, 3, dxt5), 16 * 2},
        {"a volume", AsVolume(DescribedDds(16, 16, kDdsA8R8G8B8, 5), 4),
         4 * (16 * 16 * 4 + 8 * 8 * 2 + 4 * 4 + 2 * 2 + 1)},
        {"a cube map", AsCubeMap(DescribedDds(16, 16, dxt1)), 6 * 8 * 16},
        {"16-bit floats by format number", DescribedDds(4, 4, FourCcFormat(113)), 8 * 16},
        {"packed two-texel blocks", DescribedDds(3, 2, FourCcFormat(kDdsFourCcYuy2)), 4 * 2 * 2},
        {"a width of 0", DescribedDds(0, 4, kDdsA8R8G8B8, 1), 0},
    };
    for (const Fits& c : fits) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Check(c.header, kDdsHeaderBytes + c.bytes), "");
        if (c.bytes > 0) {
            EXPECT_NE(Check(c.header, kDdsHeaderBytes + c.bytes - 1), "");
        }
    }

    // Sizes that wrap in 32 bits: each is refused whatever the file's length,
    // a few kilobytes as a hostile file has or all that the loader can take.
    struct Overflow {
        const char* label;
        DdsFileHeader header;
    } overflows[] = {
        {"width by height", DescribedDds(65536, 65536, kDdsA8R8G8B8)},
        {"width by height by texel to exactly 2^32", DescribedDds(65536, 16384, kDdsA8R8G8B8)},
        {"the largest sides", DescribedDds(0xFFFFFFFF, 0xFFFFFFFF, FourCcFormat(116))},
        {"depth", AsVolume(DescribedDds(1024, 1024, kDdsA8R8G8B8), 1024)},
        {"depth alone", AsVolume(DescribedDds(1, 1, kDdsA8R8G8B8), 0xFFFFFFFF)},
        {"the mip chain past a top level under 2^31", DescribedDds(23000, 23000, kDdsA8R8G8B8, 15)},
        {"an unflagged count that the loader walks all the same",
         Unflagged(DescribedDds(23000, 23000, kDdsA8R8G8B8, 2))},
        {"six faces", AsCubeMap(DescribedDds(16384, 16384, kDdsA8R8G8B8))},
        {"DXT1 blocks", DescribedDds(131072, 131072, dxt1)},
        {"DXT5 blocks", DescribedDds(65536, 65536, dxt5)},
    };
    for (const Overflow& c : overflows) {
        SCOPED_TRACE(c.label);
        EXPECT_NE(Check(c.header, kDdsHeaderBytes + 4096), "");
        EXPECT_NE(Check(c.header, kDdsMaxFileBytes), "");
        EXPECT_NE(Check(c.header, ~uint64_t(0)), "");
    }
    const DdsFileHeader top = DescribedDds(23000, 23000, kDdsA8R8G8B8);
    EXPECT_EQ(Check(top, kDdsHeaderBytes + uint64_t(4) * 23000 * 23000), "");

    // Formats without a size that the check knows are refused; a header
    // with no format of a kind is left to the loader, which has none for it.
    EXPECT_NE(Check(DescribedDds(4, 4, FourCcFormat(0x31495441)), 1 << 20), "");  // "ATI1"
    DdsPixelFormat oddBits = kDdsA8R8G8B8;
    oddBits.bitCount = 12;
    EXPECT_NE(Check(DescribedDds(4, 4, oddBits), 1 << 20), "");
    DdsPixelFormat noKind = kDdsA8R8G8B8;
    noKind.flags = 0;
    EXPECT_EQ(Check(DescribedDds(65536, 65536, noKind), 4096), "");
}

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
