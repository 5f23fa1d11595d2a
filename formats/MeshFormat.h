#pragma once
// The mesh file (.mesh), read by the program and written by the mesh builder.
// Little-endian, no signature, no padding:
//
//   int32   vertex count V
//   int32   triangle count T
//   MeshFileVertex[V]
//   uint32[3 * T]          one triangle list, indices below V
//
// Bytes after the triangles are allowed and ignored. Triangles are wound
// clockwise as seen from their front (left-handed; the device culls
// counter-clockwise triangles). Portable: no platform headers.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct MeshFileVertex {
    float position[3];
    float normal[3];
    float texcoord[2];
    float color[3];  // red, green, blue, 0 to 1
    float unused;    // has no effect
};
static_assert(sizeof(MeshFileVertex) == 48, "the file's vertex is twelve floats");

constexpr size_t kMeshHeaderBytes = 8;
constexpr size_t kMeshTriangleBytes = 12;

// What is wrong with a mesh file image, in words that follow the file name
// ("is shorter than ..."), or an empty string when the image can be drawn:
// both counts positive, the size at least 8 + 48 V + 12 T, every index below V.
// Safe on any bytes.
std::string CheckMeshImage(const uint8_t* bytes, size_t size);

// The packed D3DCOLOR of a file colour: alpha 255, each channel the product
// with 255 truncated toward zero and saturated to 0..255 (NaN gives 0).
uint32_t PackMeshColor(float red, float green, float blue);

// The file colour that PackMeshColor packs to the level nearest to
// `display` (0 to 1) of 256: the middle of that level, so that the
// truncation lands on it. Values outside 0 to 1 come back as they are.
float MeshColorForLevel(float display);

// The file image of a mesh.
std::vector<uint8_t> EncodeMeshImage(const std::vector<MeshFileVertex>& vertices,
                                     const std::vector<uint32_t>& indices);
