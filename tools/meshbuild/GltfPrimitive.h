#pragma once
// The steps that bring one glTF primitive's data in, each on its own: its
// accessors read and checked against each other, its strip or fan taken
// apart into triangles, and each vertex's UV and colour picked. Where it
// lands is the import's shared step, VertexPlacement (ImportOptions.h).
#include "tools/meshbuild/GltfExtensions.h"
#include "tools/meshbuild/TinyGltf.h"
#include "tools/meshbuild/Vec3.h"

#include <cstdint>
#include <string>
#include <vector>

// A primitive's vertices as floats: POSITION (three a vertex), NORMAL (three
// or none), the UV set that its material's base colour texture uses (two or
// none), COLOR_0 (three or four, `colorComponents`, or none), every one of
// them as long as the positions; and its indices, each below the vertex
// count (0 to the count less one without an index accessor).
struct PrimitiveData {
    std::vector<float> positions, normals, texcoords, colors;
    int colorComponents = 0;
    std::vector<uint32_t> indices;

    size_t VertexCount() const { return positions.size() / 3; }
};

// Reads the primitive's data, TEXCOORD_<uvSet> for its UVs. Returns an
// empty string or what is wrong ("accessor 3 (NORMAL) has 4 elements, but
// the positions have 5").
std::string ReadPrimitive(const tinygltf::Model& model, const tinygltf::Primitive& primitive,
                          uint64_t uvSet, PrimitiveData& data);

// A primitive's triangles as vertex indices, three a triangle, in the
// file's winding: the list, or the strip and the fan taken apart as glTF
// draws them. Triangles that repeat a vertex draw nothing and are left out.
std::vector<uint32_t> Triangles(int mode, const std::vector<uint32_t>& indices);

// Where the picture is read for the file's (u, v): through the base colour
// texture's KHR_texture_transform. `uv` may be `fileUv`.
void MapUv(const UvMapping& mapping, const float* fileUv, float* uv);

// The colour of vertex `v`: COLOR_0 (its alpha dropped), else the
// material's colour, COLOR_0 taken from linear to display values.
Vec3 VertexColor(const PrimitiveData& data, size_t v, const Vec3& materialColor);
