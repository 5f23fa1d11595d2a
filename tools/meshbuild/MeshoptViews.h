#pragma once
// EXT_meshopt_compression: the compressed bufferViews of a glTF decoded in
// place, with meshoptimizer's own decoders and filters, before any accessor
// reads them.
#include "tools/meshbuild/GltfExtensions.h"
#include "tools/meshbuild/TinyGltf.h"

// A range of `length` bytes at `offset` lies within `size` bytes, all in 64
// bits, so that no sum or product from a file can wrap.
bool RangeFits(uint64_t offset, uint64_t length, uint64_t size);

// Grows each fallback buffer to its length (zeros) and decodes every
// compressed view into its own range. Every offset, length, stride and
// count is checked against both buffers before a byte is written. Returns
// an empty string or what is wrong ("bufferView 3 runs past the end of its
// buffer").
std::string DecodeMeshoptViews(const GltfExtras& extras, tinygltf::Model& model);
