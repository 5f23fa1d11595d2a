#pragma once
// glTF accessors read with every rule checked before a byte is read: the
// accessor, its bufferView and its buffer in range of each other in 64 bits
// (count times stride included), the stride at least an element, sparse
// indices and values in their views and their indices below the count.
// Every component type (signed and unsigned bytes and shorts, unsigned
// ints, floats), `normalized`, byteStride and sparse substitution.
#include "tools/meshbuild/TinyGltf.h"

#include <cstdint>
#include <string>
#include <vector>

// More elements than this in one accessor are refused, and more vertices or
// triangles than this in the whole model: 2^24 vertices make an 800 MB
// .mesh, far beyond what the program draws, and the limit bounds what a
// small file may ask to be made (an accessor without a bufferView is that
// many zeros).
constexpr uint64_t kMostAccessorElements = uint64_t(1) << 24;

// Accessor `index` as floats, `components` of them an element (its type must
// have that many: 1 for SCALAR, 2 for VEC2, 3 for VEC3, 4 for VEC4; a
// `components` of 0 takes 3 or 4), normalized integers mapped to 0..1 or
// -1..1 and the others converted as they are. `values` gets the elements one
// after another; `*read` (when given) is set to what the accessor has. Returns an
// empty string or what is wrong ("accessor 4 runs past the end of
// bufferView 2").
std::string ReadAccessorFloats(const tinygltf::Model& model, int index, int components,
                               std::vector<float>& values, int* read = nullptr);

// Accessor `index` as vertex indices: SCALAR, unsigned bytes, shorts or
// ints, not normalized.
std::string ReadAccessorIndices(const tinygltf::Model& model, int index,
                                std::vector<uint32_t>& values);
