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
