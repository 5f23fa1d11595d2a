// DXT1 and DXT5 textures: the file layout, the blocks decoded by hand, and
// what compression does to the shipped textures at every mip level.
#include "tests/native/support/TextureSamples.h"
#include "tools/image/BlockCompression.h"
#include "tools/image/DdsFile.h"
#include "tools/image/MipChain.h"
#include "tools/texbuild/ProceduralTextures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace {

// An 8-bit channel value that RGB 5:6:5 holds exactly (bits repeated).
uint8_t Exact5(int value5)
{
    return uint8_t(value5 << 3 | value5 >> 2);
}
uint8_t Exact6(int value6)
{
    return uint8_t(value6 << 2 | value6 >> 4);
}

}  // namespace

TEST(DxtFile, HeaderNamesTheFourCcAndTheLinearSizeAndSmallMipsTakeWholeBlocks)
{
    Image top(8, 4);
    for (size_t i = 3; i < top.rgba.size(); i += 4)
        top.rgba[i] = 255;
    const std::vector<Image> chain = BuildMipChain(top);  // 8x4, 4x2, 2x1, 1x1
    const struct {
        DdsFormat format;
        uint32_t fourCc;
        size_t blockBytes;
    } formats[] = {{DdsFormat::kDxt1, 0x31545844, 8}, {DdsFormat::kDxt5, 0x35545844, 16}};
    for (const auto& f : formats) {
        SCOPED_TRACE(DdsFormatName(f.format));
        ASSERT_EQ(CheckEncodable(top, f.format), "");
        const std::vector<uint8_t> file = EncodeDds(chain, f.format);
        ASSERT_EQ(file.size(), 128 + f.blockBytes * (2 + 1 + 1 + 1));
        const std::vector<HeaderWord> header = {
            {0, 0x20534444, "magic \"DDS \""},
            {4, 124, "header size"},
            {8, 0x1 | 0x2 | 0x4 | 0x1000 | 0x20000 | 0x80000,
             "CAPS|HEIGHT|WIDTH|PIXELFORMAT|MIPMAPCOUNT|LINEARSIZE"},
            {12, 4, "height"},
            {16, 8, "width"},
            {20, uint32_t(2 * f.blockBytes), "linear size: the top level's two blocks"},
            {28, 4, "mip count"},
            {76, 32, "pixel format size"},
            {80, 0x4, "FOURCC"},
            {84, f.fourCc, "FourCC"},
            {88, 0, "no bit count"},
            {92, 0, "no red mask"},
            {104, 0, "no alpha mask"},
            {108, 0x1000 | 0x400000 | 0x8, "TEXTURE|MIPMAP|COMPLEX"},
            {112, 0, "caps 2"},
        };
        ExpectHeaderWords(file, header);

        std::vector<Image> levels;
        DdsFormat read = DdsFormat::kA8R8G8B8;
        ASSERT_EQ(DecodeDds(file.data(), file.size(), levels, &read), "");
        EXPECT_EQ(read, f.format);
        ASSERT_EQ(levels.size(), 4u);
        EXPECT_EQ(levels[2].width, 2u);
        EXPECT_EQ(levels[2].height, 1u);
        for (size_t size = kDdsHeaderBytes; size < file.size(); ++size)
            EXPECT_NE(DecodeDds(file.data(), size, levels), "") << "cut to " << size;
    }
}

TEST(DxtBlocks, DecodeAsDirect3DReadsThem)
{
    // Colours c0 = 0xF800 (red) and c1 = 0x001F (blue); indices 0, 1, 2, 3
    // in the first four texels, 0 elsewhere.
    const uint8_t fourColors[8] = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0, 0, 0};
    // The same colours swapped (c0 < c1): three colours and transparent black.
    const uint8_t threeColors[8] = {0x1F, 0x00, 0x00, 0xF8, 0xE4, 0, 0, 0};
    // Alphas 255 and 0 (a0 > a1: six steps between), indices 0, 1, 2, 7 in the
    // first four texels; then the four-colour block.
    const uint8_t eightAlphas[16] = {255,  0,    0x88, 0x0E, 0,    0, 0, 0,
                                     0x00, 0xF8, 0x1F, 0x00, 0xE4, 0, 0, 0};
    // Alphas 50 and 200 (a0 <= a1: four steps, then 0 and 255), indices 2, 5,
    // 6, 7; its colour block has c0 < c1, which DXT5 still reads as four colours.
    const uint8_t sixAlphas[16] = {50,   200,  0xAA, 0x0F, 0,    0, 0, 0,
                                   0x1F, 0x00, 0x00, 0xF8, 0xE4, 0, 0, 0};
    const struct {
        const char* what;
        const uint8_t* block;
        BlockFormat format;
        uint8_t texels[4][4];
        uint8_t indexZero[4];  // the texels whose indices are all 0
    } cases[] = {
        {"DXT1, c0 > c1",
         fourColors,
         BlockFormat::kDxt1,
         {{255, 0, 0, 255}, {0, 0, 255, 255}, {170, 0, 85, 255}, {85, 0, 170, 255}},
         {255, 0, 0, 255}},
        {"DXT1, c0 <= c1",
         threeColors,
         BlockFormat::kDxt1,
         {{0, 0, 255, 255}, {255, 0, 0, 255}, {128, 0, 128, 255}, {0, 0, 0, 0}},
         {0, 0, 255, 255}},
        {"DXT5, a0 > a1",
         eightAlphas,
         BlockFormat::kDxt5,
         {{255, 0, 0, 255}, {0, 0, 255, 0}, {170, 0, 85, 219}, {85, 0, 170, 36}},
         {255, 0, 0, 255}},
        {"DXT5, a0 <= a1",
         sixAlphas,
         BlockFormat::kDxt5,
         {{0, 0, 255, 80}, {255, 0, 0, 170}, {85, 0, 170, 0}, {170, 0, 85, 255}},
         {0, 0, 255, 50}},
    };
    for (const auto& c : cases) {
        const Image block = DecompressLevel(c.block, 4, 4, c.format);
        for (uint32_t i = 0; i < 4; ++i)
            EXPECT_EQ(std::vector<uint8_t>(block.Texel(i, 0), block.Texel(i, 0) + 4),
                      std::vector<uint8_t>(c.texels[i], c.texels[i] + 4))
                << c.what << ", texel " << i;
        const uint8_t* rest = block.Texel(0, 3);
        EXPECT_EQ(std::vector<uint8_t>(rest, rest + 4),
                  std::vector<uint8_t>(c.indexZero, c.indexZero + 4))
            << c.what << ": the last row";
    }
}

TEST(DxtBlocks, TwoColorsABlockThatRgb565HoldsComeBackExactlyAtEverySize)
{
    // Each block of an image holds two colours that 5:6:5 stores exactly, so
    // that the only error left would be the encoder's or the decoder's:
    // channels swapped, indices in the wrong order, edges padded wrongly.
    for (uint32_t side : {16u, 4u, 2u, 1u}) {
        Image image(side, side / 2 ? side / 2 : 1);
        for (uint32_t y = 0; y < image.height; ++y)
            for (uint32_t x = 0; x < image.width; ++x) {
                const int block = int(x / 4 + 3 * (y / 4));
                const bool second = (x + 2 * y) % 3 == 0;
                uint8_t* t = image.Texel(x, y);
                t[0] = second ? Exact5(31 - block) : Exact5(block * 3);
                t[1] = second ? Exact6(block * 5) : Exact6(63 - block);
                t[2] = second ? Exact5(block) : Exact5(20);
                t[3] = second ? 255 : uint8_t(16 * block);
            }
        for (BlockFormat format : {BlockFormat::kDxt1, BlockFormat::kDxt5}) {
            Image expected = image;
            if (format == BlockFormat::kDxt1)
                for (size_t i = 3; i < expected.rgba.size(); i += 4)
                    expected.rgba[i] = 255;
            const std::vector<uint8_t> blocks = CompressLevel(image, format);
            ASSERT_EQ(blocks.size(), CompressedLevelBytes(format, image.width, image.height));
            EXPECT_EQ(DecompressLevel(blocks.data(), image.width, image.height, format).rgba,
                      expected.rgba)
                << (format == BlockFormat::kDxt1 ? "DXT1 " : "DXT5 ") << image.width << "x"
                << image.height;
        }
    }
}

TEST(DxtShippedTextures, EveryLevelStaysWithinTheFormatsError)
{
    // Root mean square error per channel, over texels that show (weighted by
    // alpha), and the alpha error. DXT interpolates between two 5:6:5 colours
    // a block, so a few units of error are the format's own on the noise of
    // the material textures; the overlay's sharp ink and rims, and the small
    // mips where every texel differs, cost more (measured: the largest is
    // 21 on the logo's 8x8 level). DXT5's alpha is 8 steps between two
    // exact ends: no texel may be further from its source than a step of its
    // block's range (and rounding), and the fully transparent and fully
    // opaque texels of the overlay stay exactly so.
    const struct {
        const char* name;
        DdsFormat format;
        double topRms, anyLevelRms;
    } cases[] = {
        {"wood", DdsFormat::kDxt1, 3.0, 4.0},     {"stone", DdsFormat::kDxt1, 3.0, 6.5},
        {"fur", DdsFormat::kDxt1, 3.0, 5.0},      {"logo", DdsFormat::kDxt5, 5.0, 24.0},
        {"numbers", DdsFormat::kDxt5, 8.5, 18.0},
    };
    for (const auto& c : cases) {
        const std::vector<Image> source = BuildMipChain(Shipped(c.name));
        ASSERT_EQ(CheckEncodable(source[0], c.format), "") << c.name;
        const std::vector<uint8_t> file = EncodeDds(source, c.format);
        std::vector<Image> decoded;
        ASSERT_EQ(DecodeDds(file.data(), file.size(), decoded), "") << c.name;
        ASSERT_EQ(decoded.size(), source.size()) << c.name;
        for (size_t level = 0; level < source.size(); ++level) {
            SCOPED_TRACE(std::string(c.name) + " level " + std::to_string(level));
            const Image &from = source[level], &to = decoded[level];
            ASSERT_EQ(to.width, from.width);
            ASSERT_EQ(to.height, from.height);
            double squared = 0, weight = 0;
            int worstAlphaExcess = 0;
            size_t edgesLost = 0;
            for (uint32_t y = 0; y < from.height; ++y)
                for (uint32_t x = 0; x < from.width; ++x) {
                    const uint8_t *s = from.Texel(x, y), *d = to.Texel(x, y);
                    const double a = s[3] / 255.0;
                    for (int ch = 0; ch < 3; ++ch)
                        squared += a * (double(s[ch]) - d[ch]) * (double(s[ch]) - d[ch]);
                    weight += 3 * a;
                    if (c.format == DdsFormat::kDxt1) {
                        EXPECT_EQ(d[3], 255) << x << "," << y;
                        continue;
                    }
                    edgesLost += (s[3] == 0 || s[3] == 255) && d[3] != s[3];
                    // The alpha range of the block that holds the texel.
                    int low = 255, high = 0;
                    for (uint32_t by = y / 4 * 4; by < std::min(from.height, y / 4 * 4 + 4); ++by)
                        for (uint32_t bx = x / 4 * 4; bx < std::min(from.width, x / 4 * 4 + 4);
                             ++bx) {
                            low = std::min<int>(low, from.Texel(bx, by)[3]);
                            high = std::max<int>(high, from.Texel(bx, by)[3]);
                        }
                    const int allowed = (high - low + 13) / 14 + 1;
                    worstAlphaExcess =
                        std::max(worstAlphaExcess, std::abs(int(s[3]) - d[3]) - allowed);
                }
            if (weight > 0) {
                EXPECT_LT(std::sqrt(squared / weight), level == 0 ? c.topRms : c.anyLevelRms);
            }
            EXPECT_LE(worstAlphaExcess, 0);
            EXPECT_EQ(edgesLost, 0u) << "transparent or opaque texels that are no longer so";
        }
    }
}

TEST(DxtFile, CheckEncodableRefusesWhatTheFormatCannotHold)
{
    Image opaque(8, 8), clear(8, 8), odd(6, 8);
    for (size_t i = 3; i < opaque.rgba.size(); i += 4)
        opaque.rgba[i] = 255;
    clear.rgba = opaque.rgba;
    clear.rgba[3] = 254;
    clear.rgba[7] = 0;
    const struct {
        const Image& image;
        DdsFormat format;
        std::string problem;
    } cases[] = {
        {opaque, DdsFormat::kDxt1, ""},
        {clear, DdsFormat::kDxt5, ""},
        {clear, DdsFormat::kA8R8G8B8, ""},
        {odd, DdsFormat::kA8R8G8B8, ""},
        {clear, DdsFormat::kDxt1,
         "has 2 texels that are not opaque, and dxt1 keeps no alpha (use --format dxt5)"},
        {odd, DdsFormat::kDxt5, "is 6 by 8, but dxt5 needs sides that are multiples of 4"},
        {Image(4, 2), DdsFormat::kDxt1, "is 4 by 2, but dxt1 needs sides that are multiples of 4"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckEncodable(c.image, c.format), c.problem) << DdsFormatName(c.format);

    DdsFormat format = DdsFormat::kA8R8G8B8;
    EXPECT_TRUE(ParseDdsFormat("dxt5", format));
    EXPECT_EQ(format, DdsFormat::kDxt5);
    EXPECT_FALSE(ParseDdsFormat("DXT5", format));
    EXPECT_FALSE(ParseDdsFormat("dxt3", format));
}
