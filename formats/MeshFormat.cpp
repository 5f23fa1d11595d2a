/*
 * Checks and builds mesh file images and converts colours between floats and bytes. CheckMeshImage
 * goes in stages, each relying on the one before: header, positive counts, total size, then
 * indices. EncodeMeshImage writes the same layout without checking it, and MeshColorForLevel
 * counters the truncation in PackMeshColor.
 */
#include "formats/MeshFormat.h"

#include <cmath>
#include <cstring>

namespace {

int32_t ReadInt32(const uint8_t* bytes)
{
    int32_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

uint32_t SaturatedChannel(float value)
{
    const float scaled = value * 255.0f;
    // Both range tests come before the cast, since converting NaN or a float outside the integer's
    // range is undefined.
    if (!(scaled > 0.0f))  // also NaN
        return 0;
    if (scaled >= 255.0f)
        return 255;
    return static_cast<uint32_t>(scaled);
}

}  // namespace

float MeshColorForLevel(float display)
{
    if (!(display > 0.0f) || display >= 1.0f)
        return display;
    // Rounds to the nearest level, then aims at its middle: 0.5 gives level 128 and returns 128.5
    // / 255, which packs to 128, while 0.5 itself would pack to 127.
    const float level = std::floor(display * 255.0f + 0.5f);
    if (level <= 0.0f)
        return 0.0f;
    // Level 255 has no middle within range, as 255.5 / 255 exceeds 1.
    return level >= 255.0f ? 1.0f : (level + 0.5f) / 255.0f;
}

std::string CheckMeshImage(const uint8_t* bytes, size_t size)
{
    if (!bytes || size < kMeshHeaderBytes)
        return "is " + std::to_string(size) + " bytes long, shorter than its 8-byte header";
    const int32_t vertexCount = ReadInt32(bytes);
    const int32_t triangleCount = ReadInt32(bytes + 4);
    if (vertexCount <= 0)
        return "has a vertex count of " + std::to_string(vertexCount);
    if (triangleCount <= 0)
        return "has a triangle count of " + std::to_string(triangleCount);

    // Both counts are below 2^31, so this cannot overflow 64 bits.
    const uint64_t needed = kMeshHeaderBytes +
                            sizeof(MeshFileVertex) * static_cast<uint64_t>(vertexCount) +
                            kMeshTriangleBytes * static_cast<uint64_t>(triangleCount);
    if (static_cast<uint64_t>(size) < needed)
        return "is " + std::to_string(size) + " bytes long, but " + std::to_string(vertexCount) +
               " vertices and " + std::to_string(triangleCount) + " triangles need " +
               std::to_string(needed) + " bytes";

    // The size check has shown that this offset fits in size_t and lies inside the image.
    const uint8_t* indices = bytes + kMeshHeaderBytes + sizeof(MeshFileVertex) * vertexCount;
    const uint64_t indexCount = 3 * static_cast<uint64_t>(triangleCount);
    for (uint64_t i = 0; i < indexCount; ++i) {
        uint32_t index;
        std::memcpy(&index, indices + 4 * i, sizeof index);
        if (index >= static_cast<uint32_t>(vertexCount))
            return "has the index " + std::to_string(index) + " in triangle " +
                   std::to_string(i / 3) + ", not below its vertex count " +
                   std::to_string(vertexCount);
    }
    return std::string();
}

uint32_t PackMeshColor(float red, float green, float blue)
{
    // Red 1, green 0.5 and blue 0 pack to 0xFFFF7F00.
    return 0xFF000000u | SaturatedChannel(red) << 16 | SaturatedChannel(green) << 8 |
           SaturatedChannel(blue);
}

std::vector<uint8_t> EncodeMeshImage(const std::vector<MeshFileVertex>& vertices,
                                     const std::vector<uint32_t>& indices)
{
    // Division by 3 drops a trailing partial triangle here, in the image size and in the copy
    // alike: 7 indices give 2 triangles and 6 stored indices.
    const int32_t counts[2] = {static_cast<int32_t>(vertices.size()),
                               static_cast<int32_t>(indices.size() / 3)};
    std::vector<uint8_t> image(kMeshHeaderBytes + sizeof(MeshFileVertex) * vertices.size() +
                               sizeof(uint32_t) * 3 * (indices.size() / 3));
    // The host and the target are both little-endian.
    std::memcpy(image.data(), counts, sizeof counts);
    // An empty vector's data() may be null, which memcpy does not allow even for zero bytes.
    if (!vertices.empty())
        std::memcpy(image.data() + kMeshHeaderBytes, vertices.data(),
                    sizeof(MeshFileVertex) * vertices.size());
    if (indices.size() >= 3)
        std::memcpy(image.data() + kMeshHeaderBytes + sizeof(MeshFileVertex) * vertices.size(),
                    indices.data(), sizeof(uint32_t) * 3 * (indices.size() / 3));
    return image;
}
