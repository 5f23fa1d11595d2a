#pragma once
// A mesh as the builders make it: the vertices and the triangle list of a
// .mesh file (formats/MeshFormat.h), triangles wound clockwise as seen from
// their front in the left-handed system.
#include "formats/MeshFormat.h"
#include "tools/meshbuild/Vec3.h"

#include <string>
#include <vector>

struct BuiltMesh {
    std::vector<MeshFileVertex> vertices;
    std::vector<uint32_t> indices;  // three per triangle

    size_t TriangleCount() const { return indices.size() / 3; }
};

// Adds the vertices and triangles of `part` to `mesh`.
void Append(BuiltMesh& mesh, const BuiltMesh& part);

inline Vec3 PositionOf(const MeshFileVertex& v)
{
    return {v.position[0], v.position[1], v.position[2]};
}
inline Vec3 NormalOf(const MeshFileVertex& v)
{
    return {v.normal[0], v.normal[1], v.normal[2]};
}

// The front-facing normal of triangle `triangle` from its winding: clockwise
// from the front in a left-handed system, so (b - a) x (c - a). Not normalised.
Vec3 WindingNormal(const BuiltMesh& mesh, size_t triangle);

// What is wrong with a mesh before it is written, or an empty string: the
// rules of CheckMeshImage (positive counts, indices below the vertex count)
// and every float that means something finite (the unused twelfth has no
// effect and is not looked at).
std::string CheckBuiltMesh(const BuiltMesh& mesh);

// The number of triangles whose winding disagrees with their vertex normals
// (the winding normal points away from the sum of the three normals).
// Triangles too small to have a direction are not counted.
size_t CountMisorientedTriangles(const BuiltMesh& mesh);

// Checks the mesh and writes it as a .mesh file. Returns an empty string or
// the error.
std::string WriteMeshFile(const std::string& path, const BuiltMesh& mesh);

// Reads a .mesh file, checked with CheckMeshImage. Returns an empty string or
// the error.
std::string ReadMeshFile(const std::string& path, BuiltMesh& mesh);

// The mesh in a file image, checked with CheckMeshImage; bytes after the
// triangles are ignored. Returns an empty string or what is wrong.
std::string DecodeMeshImage(const uint8_t* bytes, size_t size, BuiltMesh& mesh);
