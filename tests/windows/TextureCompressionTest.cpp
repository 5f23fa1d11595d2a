// The texture builder's DXT1 and DXT5 files as the program loads them: through
// its own texture loader (the header check, then D3DXCreateTextureFromFileW),
// on a device made as start-up makes it. Every level must hold the file's own
// blocks, and D3DX must decode them to what the builder's decoder gives.
#include "graphics/GraphicsContext.h"
#include "graphics/SafeRelease.h"
#include "graphics/TextureFile.h"
#include "testsupport/TestDevice.h"
#include "testsupport/WorkingFolder.h"
#include "tools/image/BlockCompression.h"
#include "tools/image/DdsFile.h"
#include "tools/image/MipChain.h"
#include "tools/texbuild/ProceduralTextures.h"

#include <d3dx9.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace {

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// One level as D3DX decodes it: copied into an A8R8G8B8 surface in system
// memory and read back as RGBA. Empty when a step fails.
Image DecodedByD3DX(IDirect3DTexture9* texture, UINT level, UINT width, UINT height)
{
    Image image;
    IDirect3DSurface9 *blocks = nullptr, *plain = nullptr;
    D3DLOCKED_RECT locked = {};
    if (SUCCEEDED(texture->GetSurfaceLevel(level, &blocks)) &&
        SUCCEEDED(g_graphics.device->CreateOffscreenPlainSurface(
            width, height, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &plain, nullptr)) &&
        SUCCEEDED(D3DXLoadSurfaceFromSurface(plain, nullptr, nullptr, blocks, nullptr, nullptr,
                                             D3DX_FILTER_NONE, 0)) &&
        SUCCEEDED(plain->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        image = Image(width, height);
        for (UINT y = 0; y < height; ++y) {
            const uint8_t* row = static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch;
            for (UINT x = 0; x < width; ++x) {
                const uint8_t* bgra = row + 4 * x;
                uint8_t* rgba = image.Texel(x, y);
                rgba[0] = bgra[2];
                rgba[1] = bgra[1];
                rgba[2] = bgra[0];
                rgba[3] = bgra[3];
            }
        }
        plain->UnlockRect();
    }
    SafeRelease(plain);
    SafeRelease(blocks);
    return image;
}

}  // namespace

TEST(TextureCompression, D3DXLoadsEveryLevelOfTheBuildersDxtFilesAndDecodesThemAsTheBuilderDoes)
{
    TestDevice device;
    ASSERT_TRUE(device.Created());
    WorkingFolder folder;
    const struct {
        const char* name;
        DdsFormat format;
        D3DFORMAT d3dFormat;
    } cases[] = {
        {"wood", DdsFormat::kDxt1, D3DFMT_DXT1},    {"stone", DdsFormat::kDxt1, D3DFMT_DXT1},
        {"fur", DdsFormat::kDxt1, D3DFMT_DXT1},     {"logo", DdsFormat::kDxt5, D3DFMT_DXT5},
        {"numbers", DdsFormat::kDxt5, D3DFMT_DXT5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " as " + DdsFormatName(c.format));
        Image top;
        for (const NamedTexture& texture : ShippedTextures())
            if (texture.name == c.name)
                top = texture.Make();
        ASSERT_EQ(CheckEncodable(top, c.format), "");
        const std::vector<Image> chain = BuildMipChain(top);
        const std::vector<uint8_t> file = EncodeDds(chain, c.format);
        const std::string path = std::string(c.name) + ".dds";
        WriteFile(path, file);

        IDirect3DTexture9* texture = nullptr;
        ASSERT_TRUE(LoadTextureFile(g_graphics.device, path.c_str(), &texture));
        ASSERT_EQ(texture->GetLevelCount(), chain.size());
        const BlockFormat blockFormat =
            c.format == DdsFormat::kDxt1 ? BlockFormat::kDxt1 : BlockFormat::kDxt5;
        const size_t blockBytes = c.format == DdsFormat::kDxt1 ? 8 : 16;
        size_t offset = kDdsHeaderBytes;
        for (UINT level = 0; level < chain.size(); ++level) {
            SCOPED_TRACE("level " + std::to_string(level));
            D3DSURFACE_DESC description = {};
            ASSERT_EQ(texture->GetLevelDesc(level, &description), D3D_OK);
            EXPECT_EQ(description.Format, c.d3dFormat);
            ASSERT_EQ(description.Width, chain[level].width);
            ASSERT_EQ(description.Height, chain[level].height);

            // The blocks, a row of blocks at a time (the pitch is per row of
            // blocks), as the file holds them.
            const UINT blocksAcross = (description.Width + 3) / 4,
                       blockRows = (description.Height + 3) / 4;
            const size_t levelBytes =
                CompressedLevelBytes(blockFormat, description.Width, description.Height);
            ASSERT_LE(offset + levelBytes, file.size());
            D3DLOCKED_RECT locked = {};
            ASSERT_EQ(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
            size_t differentRows = 0;
            for (UINT row = 0; row < blockRows; ++row)
                differentRows +=
                    std::memcmp(static_cast<const uint8_t*>(locked.pBits) + row * locked.Pitch,
                                file.data() + offset + row * blocksAcross * blockBytes,
                                blocksAcross * blockBytes) != 0;
            texture->UnlockRect(level);
            EXPECT_EQ(differentRows, 0u) << "rows of blocks that differ from the file";

            // Decoders may round the colours between the two ends of a block
            // differently (2/3 a + 1/3 b, 5:6:5 widened by repeating bits or
            // by scaling): a unit at most (Wine's D3DX differs by 1 on some
            // texels of every level).
            const Image ours = DecompressLevel(file.data() + offset, description.Width,
                                               description.Height, blockFormat);
            const Image theirs =
                DecodedByD3DX(texture, level, description.Width, description.Height);
            ASSERT_EQ(theirs.rgba.size(), ours.rgba.size()) << "D3DX did not decode the level";
            int worst = 0;
            for (size_t i = 0; i < ours.rgba.size(); ++i)
                worst = std::max(worst, std::abs(int(ours.rgba[i]) - theirs.rgba[i]));
            EXPECT_LE(worst, 1)
                << "largest difference of a channel between D3DX's decoding and the builder's";
            offset += levelBytes;
        }
        EXPECT_EQ(offset, file.size());
        SafeRelease(texture);
    }
}
