/*
 * Follows images through the texture tools: halving them into a mip chain, writing and reading the
 * chain as DDS, and loading and saving PNG files. The file formats and the averaging are checked
 * against exact bytes, while the shipped textures, fetched by name, are checked by what can be
 * measured in them, such as seams, transparency and where the ink lies. An Image holds four bytes
 * per texel in the order red, green, blue, alpha. The encoding and loading functions report errors
 * as text, where an empty string means success.
 */
#include "tests/native/support/TextureSamples.h"
#include "tests/native/support/ScratchFolder.h"
#include "tools/common/FileBytes.h"
#include "tools/image/DdsFile.h"
#include "tools/image/ImageFile.h"
#include "tools/image/MipChain.h"
#include "tools/texbuild/ProceduralTextures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Replaces the image's buffer outright, so the list must hold width * height * 4 bytes; its length
// is not checked here.
Image Filled(uint32_t width, uint32_t height, std::vector<uint8_t> texels)
{
    Image image(width, height);
    image.rgba = std::move(texels);
    return image;
}

// Maps 0 to 0.0 and 255 to exactly 1.0, which is why tests may compare those two ends with
// EXPECT_EQ.
float Alpha(const Image& image, uint32_t x, uint32_t y)
{
    return image.Texel(x, y)[3] / 255.0f;
}

// How much neighbouring texels differ on average, across the image's own
// wrap-around edge and inside it.
void EdgeAndInsideDifferences(const Image& image, float& edge, float& inside)
{
    double wrap = 0, interior = 0;
    // Sums the differences of red, green and blue and leaves alpha out. The cast to double comes
    // before the subtraction, so the sum is not limited to whole bytes.
    const auto difference = [&](uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
        double sum = 0;
        for (int c = 0; c < 3; ++c)
            sum += std::fabs(double(image.Texel(x0, y0)[c]) - image.Texel(x1, y1)[c]);
        return sum;
    };
    // Both sides must be at least 2: with a side of 1, w / 2 - 1 would wrap around to a huge
    // unsigned coordinate.
    const uint32_t w = image.width, h = image.height;
    // Each row gives one pair across the wrap, last column against first, and one pair from the
    // two middle columns as the measure of what is normal for this image. The next loop does the
    // same for the rows.
    for (uint32_t i = 0; i < h; ++i) {
        wrap += difference(w - 1, i, 0, i);
        interior += difference(w / 2 - 1, i, w / 2, i);
    }
    for (uint32_t i = 0; i < w; ++i) {
        wrap += difference(i, h - 1, i, 0);
        interior += difference(i, h / 2 - 1, i, h / 2);
    }
    // There are h pairs from the first loop and w from the second, so both averages are per pair
    // of texels.
    edge = float(wrap / (w + h));
    inside = float(interior / (w + h));
}

}  // namespace

TEST(Dds, HeaderDescribesA8R8G8B8WithTheWholeMipChain)
{
    Image top(8, 4);
    top.Texel(0, 0)[0] = 1;
    top.Texel(0, 0)[1] = 2;
    top.Texel(0, 0)[2] = 3;
    top.Texel(0, 0)[3] = 4;
    const std::vector<uint8_t> file = EncodeDds(BuildMipChain(top));
    // The 128 bytes are the magic word and the 124-byte header. The levels 8x4, 4x2, 2x1 and 1x1
    // hold 43 texels of 4 bytes, 300 bytes in all. The test stops here on a wrong size because the
    // checks below read at fixed offsets.
    ASSERT_EQ(file.size(), 128u + 4 * (8 * 4 + 4 * 2 + 2 * 1 + 1 * 1));
    // Each row is a byte offset in the file, the 32-bit word expected there and its meaning. The
    // pitch is that of the top level, 8 texels of 4 bytes.
    const std::vector<HeaderWord> header = {
        {0, 0x20534444, "magic \"DDS \""},
        {4, 124, "header size"},
        {8, 0x1 | 0x2 | 0x4 | 0x8 | 0x1000 | 0x20000,
         "CAPS|HEIGHT|WIDTH|PITCH|PIXELFORMAT|MIPMAPCOUNT"},
        {12, 4, "height"},
        {16, 8, "width"},
        {20, 32, "pitch"},
        {24, 0, "depth"},
        {28, 4, "mip count"},
        {76, 32, "pixel format size"},
        {80, 0x40 | 0x1, "RGB|ALPHAPIXELS"},
        {84, 0, "no FourCC"},
        {88, 32, "bits"},
        {92, 0x00FF0000, "red mask"},
        {96, 0x0000FF00, "green mask"},
        {100, 0x000000FF, "blue mask"},
        {104, 0xFF000000, "alpha mask"},
        {108, 0x1000 | 0x400000 | 0x8, "TEXTURE|MIPMAP|COMPLEX"},
        {112, 0, "caps 2"},
    };
    ExpectHeaderWords(file, header);
    // Texels are the words 0xAARRGGBB: blue, green, red, alpha in memory.
    EXPECT_EQ(file[128], 3);
    EXPECT_EQ(file[129], 2);
    EXPECT_EQ(file[130], 1);
    EXPECT_EQ(file[131], 4);

    // With a single level the mip map and complex bits must be gone from the caps, leaving 0x1000
    // alone.
    const std::vector<uint8_t> single = EncodeDds({Image(1, 1)});
    EXPECT_EQ(Word(single, 28), 1u);
    EXPECT_EQ(Word(single, 108), 0x1000u) << "one level is neither a mip map nor complex";
}

TEST(Dds, DecodeReadsBackEveryLevel)
{
    const std::vector<Image> levels = BuildMipChain(Shipped("logo"));
    const std::vector<uint8_t> file = EncodeDds(levels);
    std::vector<Image> decoded;
    // The decoder must accept the file before its levels are looked at; the count is checked next
    // for the same reason, as the loop indexes decoded by the levels that went in.
    ASSERT_EQ(DecodeDds(file.data(), file.size(), decoded), "");
    ASSERT_EQ(decoded.size(), levels.size());
    for (size_t i = 0; i < levels.size(); ++i) {
        EXPECT_EQ(decoded[i].width, levels[i].width);
        EXPECT_EQ(decoded[i].rgba, levels[i].rgba) << "level " << i;
    }
}

TEST(Dds, DecodeRefusesEveryTruncationAndOtherLayouts)
{
    const std::vector<uint8_t> file = EncodeDds(BuildMipChain(Image(4, 4)));
    std::vector<Image> levels;
    // The 4x4 image has levels of 16, 4 and 1 texels, so the file is 212 bytes and each length
    // from 0 to 211 must be refused, even one that lacks just the last byte.
    for (size_t size = 0; size < file.size(); ++size)
        EXPECT_NE(DecodeDds(file.data(), size, levels), "") << size;
    EXPECT_TRUE(levels.empty());
    // Each case overwrites one header word of a valid 4x4 file with three levels. The two mip
    // counts differ in their reason: 4 is one more than this size can have, while 16 is refused as
    // a number in itself.
    const struct {
        size_t offset;
        uint32_t value;
        const char* reason;
    } cases[] = {
        {0, 0x20534443, "does not start with \"DDS \""},
        {4, 100, "has a header of the wrong size"},
        {84, 0x31545844,
         "is not uncompressed 32-bit A8R8G8B8, DXT1 or DXT5"},           // "DXT1" without FOURCC
        {80, 0x4, "is not uncompressed 32-bit A8R8G8B8, DXT1 or DXT5"},  // FOURCC without one
        {88, 24, "is not uncompressed 32-bit A8R8G8B8, DXT1 or DXT5"},
        {92, 0x000000FF, "is not uncompressed 32-bit A8R8G8B8, DXT1 or DXT5"},
        {80, 0x40, "is not uncompressed 32-bit A8R8G8B8, DXT1 or DXT5"},
        {112, 0x200, "is a cube map or a volume, not a plain texture"},
        {16, 0, "has the size 0 by 4"},
        {28, 4, "has more mip levels than a 1 by 1 level allows"},
        {28, 16, "has 16 mip levels"},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> changed = file;
        std::memcpy(changed.data() + c.offset, &c.value, 4);
        EXPECT_EQ(DecodeDds(changed.data(), changed.size(), levels), c.reason) << c.offset;
    }
}

// Each side is halved and rounded down but never goes below 1, and the chain ends when both are 1.
// So 5x3 gives 2x1 and then 1x1, three levels, and 1x8 keeps its width of 1 through four levels.
TEST(MipChain, GoesDownToOneByOne)
{
    const struct {
        uint32_t width, height, levels;
        uint32_t secondWidth, secondHeight;
    } cases[] = {
        {512, 64, 10, 256, 32}, {256, 256, 9, 128, 128}, {1, 1, 1, 1, 1},
        {5, 3, 3, 2, 1},        {1, 8, 4, 1, 4},
    };
    for (const auto& c : cases) {
        const std::vector<Image> chain = BuildMipChain(Image(c.width, c.height));
        ASSERT_EQ(chain.size(), c.levels) << c.width << "x" << c.height;
        EXPECT_EQ(FullMipCount(c.width, c.height), c.levels);
        EXPECT_EQ(chain.back().width, 1u);
        EXPECT_EQ(chain.back().height, 1u);
        // A 1x1 image has no second level, so chain[1] would be out of range.
        if (c.levels > 1) {
            EXPECT_EQ(chain[1].width, c.secondWidth);
            EXPECT_EQ(chain[1].height, c.secondHeight);
        }
    }
}

TEST(MipChain, AveragesColorsWeightedByAlpha)
{
    // Colours are weighted by alpha, alpha itself is averaged plainly. For red at 255 beside blue
    // at 85 the weights add up to 340: red is 255 * 255 / 340 = 191, blue 255 * 85 / 340 = 64, and
    // alpha (255 + 85) / 2 = 170. When all weights are 0 there is nothing to divide by, so the
    // plain average stands in. In the 3x1 case 255 / 3 gives 85.
    const struct {
        const char* what;
        Image source;
        std::vector<uint8_t> expected;
    } cases[] = {
        {"opaque red among transparent green keeps red",
         Filled(2, 2, {255, 0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0}),
         {255, 0, 0, 64}},
        {"all transparent keeps the plain average",
         Filled(2, 2, {0, 255, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 0, 255, 0}),
         {0, 128, 128, 0}},
        {"all opaque is the plain average",
         Filled(2, 2, {0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255}),
         {128, 128, 128, 255}},
        {"alpha weights the colours",
         Filled(2, 1, {255, 0, 0, 255, 0, 0, 255, 85}),
         {191, 0, 64, 170}},
        {"an odd side weighs the middle texel half",
         Filled(3, 1, {0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255}),
         {85, 85, 85, 255}},
    };
    for (const auto& c : cases) {
        const Image smaller = Downsample(c.source);
        EXPECT_EQ(smaller.rgba, c.expected) << c.what;
    }
}

TEST(ShippedTextures, HavePowerOfTwoSizesMaterialOnesOpaqueOverlayOnesWithAlpha)
{
    const struct {
        const char* name;
        uint32_t width, height;
        bool opaque;
    } cases[] = {
        {"wood", 256, 256, true},  {"stone", 512, 512, true},   {"fur", 256, 256, true},
        {"logo", 256, 256, false}, {"numbers", 512, 64, false},
    };
    // A texture added to the shipped set must get a row in the table above, or this stops the
    // test.
    ASSERT_EQ(ShippedTextures().size(), std::size(cases));
    for (const auto& c : cases) {
        const Image& image = Shipped(c.name);
        EXPECT_EQ(image.width, c.width) << c.name;
        EXPECT_EQ(image.height, c.height) << c.name;
        size_t transparent = 0;
        // Starts at the first alpha byte and steps from texel to texel, counting those with alpha
        // 0; partly transparent texels do not count.
        for (size_t i = 3; i < image.rgba.size(); i += 4)
            transparent += image.rgba[i] == 0;
        // The size divided by 4 is the number of texels, and by 4 again a quarter of them. For the
        // 512x64 numbers more than 8192 of 32768 texels must be fully transparent.
        if (c.opaque)
            EXPECT_EQ(transparent, 0u) << c.name;
        else
            EXPECT_GT(transparent, image.rgba.size() / 4 / 4)
                << c.name << ": too little shows through";
    }
}

TEST(ShippedTextures, MaterialTexturesTileWithoutASeam)
{
    for (const char* name : {"wood", "stone", "fur"}) {
        float edge = 0, inside = 0;
        EdgeAndInsideDifferences(Shipped(name), edge, inside);
        // The edge may differ somewhat more than the middle: with 10 inside, up to 17 is allowed.
        // The added 2 keeps a very smooth texture, whose inside difference is near 0, from failing
        // over rounding.
        EXPECT_LT(edge, 1.5f * inside + 2.0f) << name << ": the wrap-around edge shows";
    }
}

TEST(ShippedTextures, SameSeedSameTextureOtherSeedAnother)
{
    // The three functions must share one signature, or the type of this list could not be deduced.
    // Making a texture twice with seed 5 also shows that no state is carried from one call to the
    // next.
    for (auto make : {MakeWood, MakeStone, MakeFur}) {
        EXPECT_EQ(make(64, 5).rgba, make(64, 5).rgba);
        EXPECT_NE(make(64, 5).rgba, make(64, 6).rgba);
    }
}

TEST(Logo, IsOpaqueInTheMiddleAndTransparentAtTheCorners)
{
    const Image& logo = Shipped("logo");
    for (uint32_t x : {0u, 255u})
        for (uint32_t y : {0u, 255u})
            EXPECT_EQ(Alpha(logo, x, y), 0.0f) << x << "," << y;
    EXPECT_EQ(Alpha(logo, 128, 110), 1.0f);
}

TEST(Numbers, EachDigitIsCentredInItsColumnWithNothingAcrossTheBorders)
{
    const Image& numbers = Shipped("numbers");
    // 512 / 10 is 51.2, so the borders fall inside texels. Digit 3 runs from x = 153 up to, but
    // not including, 204, and its centre is expected at 179.2.
    const float column = numbers.width / 10.0f;
    for (int digit = 0; digit < 10; ++digit) {
        // Alpha serves as weight: the sum of weight times position over the sum of weights is the
        // digit's centre of mass. The 0.5 added to x measures from the middle of a texel.
        double mass = 0, moment = 0;
        for (uint32_t y = 0; y < numbers.height; ++y)
            for (uint32_t x = uint32_t(digit * column); x < uint32_t((digit + 1) * column); ++x) {
                mass += Alpha(numbers, x, y);
                moment += Alpha(numbers, x, y) * (x + 0.5);
            }
        // Stops on an empty column, where the division below would have no meaning.
        ASSERT_GT(mass, 100) << digit;
        EXPECT_NEAR(moment / mass, (digit + 0.5) * column, 2.0) << digit;
        // For digit 0 this is the left edge of the image.
        const uint32_t border = uint32_t(digit * column);
        for (uint32_t y = 0; y < numbers.height; ++y)
            EXPECT_EQ(Alpha(numbers, border, y), 0.0f) << "ink on the border left of " << digit;
    }
}

TEST(Numbers, TheBandFromThreeTenthsToFourTenthsShowsAThree)
{
    // Light, opaque ink of the glyph itself (not its darker rim).
    const Image& numbers = Shipped("numbers");
    const auto ink = [&](float u, float v) {
        const uint8_t* t = numbers.Texel(uint32_t(u * numbers.width), uint32_t(v * numbers.height));
        return t[3] > 200 && t[0] > 200;
    };
    // Steps by half a texel so that no column between from and to is skipped, and stops at the
    // first ink.
    const auto inkAcross = [&](float from, float to, float v) {
        for (float u = from; u <= to; u += 0.5f / numbers.width)
            if (ink(u, v))
                return true;
        return false;
    };
    // Top and bottom strokes, both bowls closed on the right, open on the left
    // at mid-height, where the two bowls meet in the middle.
    const float left = 0.3f, third = 0.1f / 3;
    EXPECT_TRUE(inkAcross(left + third, left + 2 * third, 0.13f)) << "top";
    EXPECT_TRUE(inkAcross(left + third, left + 2 * third, 0.87f)) << "bottom";
    EXPECT_TRUE(inkAcross(left + 2 * third, left + 3 * third, 0.32f)) << "upper bowl";
    EXPECT_TRUE(inkAcross(left + 2 * third, left + 3 * third, 0.7f)) << "lower bowl";
    EXPECT_TRUE(inkAcross(left + third, left + 2 * third, 0.5f)) << "middle";
    EXPECT_FALSE(inkAcross(left, left + third, 0.5f)) << "a 3 is open on the left";
    // The counterpart of the check before it: at the same height the 0 does have ink on its left,
    // so finding none beside the 3 says something about its shape.
    EXPECT_TRUE(inkAcross(0.0f, third, 0.5f)) << "the 0 in its own column is closed there";
}

TEST(ImageFile, PngRoundTripsAndItsErrorsNameTheFile)
{
    ScratchFolder folder("texbuild");
    const std::string png = (folder.path / "small.png").string();
    // The texels with alpha 128 and 40 would come back changed if saving or loading multiplied the
    // colours by alpha.
    const Image small =
        Filled(2, 2, {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 40});
    ASSERT_EQ(SavePng(png, small), "");
    Image loaded;
    ASSERT_EQ(LoadImageFile(png, loaded), "");
    EXPECT_EQ(loaded.width, 2u);
    EXPECT_EQ(loaded.rgba, small.rgba);

    const std::vector<uint8_t> dds = EncodeDds(BuildMipChain(loaded));
    std::vector<Image> levels;
    ASSERT_EQ(DecodeDds(dds.data(), dds.size(), levels), "");
    EXPECT_EQ(levels.size(), 2u);
    EXPECT_EQ(levels[0].rgba, small.rgba);

    const std::string notPng = std::string(MYGAME_FIXTURES_DIR) + "/not-a-png.png";
    const std::string error = LoadImageFile(notPng, loaded);
    // A search from the end that may only match at position 0 tests for a prefix. The text after
    // the bracket is left open, so its wording may change.
    EXPECT_EQ(error.rfind(notPng + " is not an image that can be read (", 0), 0u) << error;
    // The image still held the 2x2 picture loaded above, so a width of 0 shows that a failed load
    // empties it.
    EXPECT_EQ(loaded.width, 0u);
    const std::string missing = (folder.path / "missing.png").string();
    EXPECT_EQ(LoadImageFile(missing, loaded),
              "cannot open " + missing + ": No such file or directory");
    // The folder "no" was not made, so the file cannot be created inside it. The check covers only
    // the start of the message.
    EXPECT_EQ(
        WriteWholeFile((folder.path / "no" / "x.dds").string(), dds).rfind("cannot create ", 0),
        0u);
}

TEST(ImageFile, AppleCgBIPngComesOutInRgbaOrderWithStraightAlpha)
{
    // cgbi.png: a CgBI chunk before IHDR, raw deflate without the zlib
    // wrapper, texels stored blue, green, red, alpha with the colours
    // premultiplied. Made from the straight texels opaque red, green at alpha
    // 128, (40, 80, 200) at alpha 64 and a transparent one.
    Image image;
    ASSERT_EQ(LoadImageFile(std::string(MYGAME_FIXTURES_DIR) + "/cgbi.png", image), "");
    ASSERT_EQ(image.width, 2u);
    ASSERT_EQ(image.height, 2u);
    // Blue 200 at alpha 64 is stored as 200 * 64 / 255 = 50, and dividing it out again gives 50 *
    // 255 / 64 = 199. Red and green go through 10 and 20 and round back to 40 and 80, so only blue
    // shows the loss. The texel with alpha 0 must come out as zeros.
    const std::vector<uint8_t> expected = {255, 0,  0,   255, 0, 255, 0, 128,
                                           40,  80, 199, 64,  0, 0,   0, 0};
    EXPECT_EQ(image.rgba, expected) << "premultiplied (50, 20, 10) at 64 is 199 blue once divided";
}
