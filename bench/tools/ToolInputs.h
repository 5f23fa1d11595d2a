#pragma once
// Large inputs for the content tools, made on the spot. Portable.
#include <string>

// A Wavefront OBJ of a gently waved grid with about `triangles` triangles,
// with positions, texture coordinates and normals, faces as v/vt/vn triples.
bool WriteGridObj(const std::string& path, int triangles);
// The same grid as a binary glTF (.glb): one node, one primitive of float
// positions, normals and texture coordinates and 32-bit indices, in the
// same order and with the same numbers as the OBJ.
bool WriteGridGlb(const std::string& path, int triangles);
// A size by size RGBA PNG with gradients, noise and a varying alpha, so that
// it compresses about as much as a painted texture.
bool WriteTestPng(const std::string& path, int size);
// An OBJ of `triangles` triangles that all share one vertex: a fan, as a
// disc's or a cone's cap is made.
bool WriteFanObj(const std::string& path, int triangles);
// An OBJ of `triangles` copies of one triangle, as a careless export writes.
bool WriteCopiesObj(const std::string& path, int triangles);

enum class GltfBufferForm { kDataUri, kGlb, kExternal };
// A glTF model of about `bytes` bytes on disk: a small grid and, in the same
// buffer, bytes that no accessor reads (as animations or pictures take up
// room), with the buffer in a base64 data URI, in a .glb's BIN chunk or in
// a .bin beside the .gltf (`path` with ".bin" for ".gltf"). Returns false
// when a file cannot be written.
bool WriteLargeGltf(const std::string& path, GltfBufferForm form, size_t bytes);
