/*
 * Checks the mesh file's byte layout through an image of one triangle that is encoded, then cut
 * short, lengthened or altered at a chosen offset. The checker must accept the sound image and
 * give a reason for each broken one. The packing of float colours into 32 bits is tested
 * separately.
 */
#include "formats/MeshFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Each call gives a new image, so a test may alter its own.
std::vector<uint8_t> Triangle()
{
    std::vector<MeshFileVertex> vertices(3);
    for (int i = 0; i < 3; ++i)
        vertices[i] = {{float(i), 0, 0}, {0, 0, -1}, {0, 0}, {1, 0.5f, 0}, 7};
    return EncodeMeshImage(vertices, {0, 1, 2});
}

// Overwrites four bytes in place; the offset must leave room for them, as nothing here checks it.
void Poke(std::vector<uint8_t>& image, size_t offset, int32_t value)
{
    std::memcpy(image.data() + offset, &value, sizeof value);
}

}  // namespace

TEST(MeshFormat, OneTriangleIs164BytesAndChecksClean)
{
    const std::vector<uint8_t> image = Triangle();
    EXPECT_EQ(image.size(), 164u);
    EXPECT_EQ(CheckMeshImage(image.data(), image.size()), "");
    std::vector<uint8_t> longer = image;
    longer.resize(200, 0xAB);
    EXPECT_EQ(CheckMeshImage(longer.data(), longer.size()), "") << "trailing bytes are allowed";
}

TEST(MeshFormat, EveryTruncationIsRefused)
{
    const std::vector<uint8_t> image = Triangle();
    // Covers every length from 0 to 163, including those that cut the header.
    for (size_t size = 0; size < image.size(); ++size)
        EXPECT_NE(CheckMeshImage(image.data(), size), "") << size;
}

TEST(MeshFormat, BadCountsAndIndicesAreRefusedWithTheReason)
{
    // The counts lie at offsets 0 and 4, and the first index at 8 + 3 * 48 = 152. Indices are read
    // as unsigned, so -1 is reported as 4294967295.
    struct Case {
        size_t offset;
        int32_t value;
        const char* reason;
    } cases[] = {
        {0, 0, "has a vertex count of 0"},
        {0, -3, "has a vertex count of -3"},
        {4, 0, "has a triangle count of 0"},
        {4, std::numeric_limits<int32_t>::min(), "has a triangle count of -2147483648"},
        {0, std::numeric_limits<int32_t>::max(), "need"},
        {4, std::numeric_limits<int32_t>::max(), "need"},
        {8 + 3 * 48 + 8, 3, "has the index 3 in triangle 0, not below its vertex count 3"},
        {8 + 3 * 48, -1, "has the index 4294967295"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> image = Triangle();
        Poke(image, c.offset, c.value);
        const std::string problem = CheckMeshImage(image.data(), image.size());
        EXPECT_NE(problem.find(c.reason), std::string::npos) << problem;
    }
}

TEST(MeshFormat, ColorsSaturateInsteadOfWrapping)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float huge = 1e30f;
    // Channels are cut, not rounded: 0.5 * 255 = 127.5 gives 7F. NaN gives 0.
    struct Case {
        float r, g, b;
        uint32_t packed;
    } cases[] = {
        {1.0f, 0.5f, 0.0f, 0xFFFF7F00},
        {1.01f, -0.01f, 0.0f, 0xFFFF0000},
        {huge, -huge, nan, 0xFFFF0000},
        {0.999f, 0.004f, 0.5f, 0xFFFE017F},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PackMeshColor(c.r, c.g, c.b), c.packed);
}
