// LoadTextureFile on copies of a shipped texture whose header has been
// changed, through D3DX on the device.
#include "formats/DdsHeader.h"
#include "graphics/GraphicsContext.h"
#include "graphics/SafeRelease.h"
#include "graphics/TextureFile.h"
#include "tests/native/support/DdsFiles.h"
#include "testsupport/TestDevice.h"
#include "testsupport/WorkingFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

constexpr size_t kFlagsOffset = 8;
constexpr size_t kMipCountOffset = 28;

uint32_t FieldOf(const std::string& bytes, size_t offset)
{
    uint32_t value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

std::string WithField(std::string bytes, size_t offset, uint32_t value)
{
    std::memcpy(&bytes[offset], &value, sizeof value);
    return bytes;
}

TEST(TextureFile, AMipCountIsJudgedByTheChainOnlyWhenTheHeaderFlagsIt)
{
    WorkingFolder folder;
    TestDevice device;
    ASSERT_TRUE(device.Created());
    // 256 by 256 with its whole chain of nine levels, the count flagged.
    const std::string logo = ReadRepositoryFile("data/logo.dds");
    ASSERT_GE(logo.size(), kDdsHeaderBytes);
    const uint32_t flags = FieldOf(logo, kFlagsOffset);
    ASSERT_NE(flags & kDdsMipMapCountFlag, 0u);
    ASSERT_EQ(FieldOf(logo, kMipCountOffset), 9u);
    const std::string unflagged = WithField(logo, kFlagsOffset, flags & ~kDdsMipMapCountFlag);

    struct Case {
        const char* label;
        std::string bytes;
        UINT levels;  // 0: refused
    } cases[] = {
        {"as shipped", logo, 9},
        // D3DX walks a flagged count of 2^32 - 1 for minutes before it gives up.
        {"a flagged count beyond the chain", WithField(logo, kMipCountOffset, 0xFFFFFFFF), 0},
        // Unflagged, the count does not limit the chain: D3DX reads the top
        // level and makes the others.
        {"an unflagged count of 0", WithField(unflagged, kMipCountOffset, 0), 9},
        // But it still sizes the file by the count, and refuses one too short
        // for it: the check leaves that to D3DX.
        {"an unflagged count beyond the chain", WithField(unflagged, kMipCountOffset, 4096), 0},
        // Walking 2^32 - 1 levels to size the file takes D3DX over 20 seconds
        // here, after which the sum has wrapped and the texture loads.
        {"an unflagged count of 2^32 - 1", WithField(unflagged, kMipCountOffset, 0xFFFFFFFF), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        folder.Write("texture.dds", c.bytes);
        IDirect3DTexture9* texture = reinterpret_cast<IDirect3DTexture9*>(1);
        const bool loaded = LoadTextureFile(g_graphics.device, "texture.dds", &texture);
        EXPECT_EQ(loaded, c.levels != 0);
        EXPECT_EQ(texture != nullptr, loaded);
        if (texture) {
            EXPECT_EQ(texture->GetLevelCount(), c.levels);
            D3DSURFACE_DESC top = {};
            texture->GetLevelDesc(0, &top);
            EXPECT_EQ(top.Width, 256u);
        }
        SafeRelease(texture);
    }
}

TEST(TextureFile, SizesPast32BitsAreRefusedBeforeD3DXReadsPastTheFile)
{
    WorkingFolder folder;
    TestDevice device;
    ASSERT_TRUE(device.Created());
    const DdsPixelFormat dxt1 = FourCcFormat(kDdsFourCcDxt1);
    const DdsPixelFormat dxt5 = FourCcFormat(kDdsFourCcDxt5);
    // Each header is followed by that many bytes of zeros.
    struct Case {
        const char* label;
        std::string bytes;
        bool loads;
    } cases[] = {
        {"16 by 16, whole", DdsFile(DescribedDds(16, 16, kDdsA8R8G8B8), 1024), true},
        {"16 by 16, one byte short", DdsFile(DescribedDds(16, 16, kDdsA8R8G8B8), 1023), false},
        // 16 GiB, which 32 bits wrap to 0: D3DX read past the file and crashed.
        {"65536 by 65536 in 4 KB", DdsFile(DescribedDds(65536, 65536, kDdsA8R8G8B8), 4096), false},
        {"65536 by 16384, exactly 2^32",
         DdsFile(DescribedDds(65536, 16384, kDdsA8R8G8B8), 4096), false},
        {"a volume 1024 deep",
         DdsFile(AsVolume(DescribedDds(1024, 1024, kDdsA8R8G8B8), 1024), 4096), false},
        {"a cube map", DdsFile(AsCubeMap(DescribedDds(16384, 16384, kDdsA8R8G8B8)), 4096), false},
        {"DXT1 131072 square", DdsFile(DescribedDds(131072, 131072, dxt1), 4096), false},
        {"DXT5 65536 square", DdsFile(DescribedDds(65536, 65536, dxt5), 4096), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        folder.Write("texture.dds", c.bytes);
        IDirect3DTexture9* texture = reinterpret_cast<IDirect3DTexture9*>(1);
        EXPECT_EQ(LoadTextureFile(g_graphics.device, "texture.dds", &texture), c.loads);
        EXPECT_EQ(texture != nullptr, c.loads);
        SafeRelease(texture);
    }
}

}  // namespace
