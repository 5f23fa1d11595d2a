/*
 * Joins, checks, reads and writes triangle meshes. Writing goes through CheckBuiltMesh, then
 * EncodeMeshImage and WriteWholeFile; reading goes through ReadWholeFile and DecodeMeshImage, and
 * both directions apply CheckMeshImage. The geometric functions look vertices up through the index
 * list without checking it, so they need a mesh whose indices are in range.
 */
#include "tools/meshbuild/BuiltMesh.h"

#include "tools/common/FileBytes.h"

#include <cmath>
#include <cstring>

void Append(BuiltMesh& mesh, const BuiltMesh& part)
{
    // Taken before the insertion, while it still equals the number of older vertices: with 8 of
    // them, the part's index 2 becomes 10.
    const uint32_t base = uint32_t(mesh.vertices.size());
    mesh.vertices.insert(mesh.vertices.end(), part.vertices.begin(), part.vertices.end());
    for (uint32_t index : part.indices)
        mesh.indices.push_back(base + index);
}

Vec3 WindingNormal(const BuiltMesh& mesh, size_t triangle)
{
    const Vec3 a = PositionOf(mesh.vertices[mesh.indices[3 * triangle]]);
    const Vec3 b = PositionOf(mesh.vertices[mesh.indices[3 * triangle + 1]]);
    const Vec3 c = PositionOf(mesh.vertices[mesh.indices[3 * triangle + 2]]);
    return Cross(b - a, c - a);
}

std::string CheckBuiltMesh(const BuiltMesh& mesh)
{
    if (mesh.indices.size() % 3 != 0)
        return "has " + std::to_string(mesh.indices.size()) + " indices, not whole triangles";
    // The file holds both counts as signed 32-bit numbers.
    if (mesh.vertices.size() > 0x7FFFFFFF || mesh.TriangleCount() > 0x7FFFFFFF)
        return "is too large for the file's counts";
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        const float* floats = mesh.vertices[i].position;
        for (int f = 0; f < 11; ++f)
            if (!std::isfinite(floats[f]))
                return "has a value that is not a finite number in vertex " + std::to_string(i);
    }
    // Encoding first puts the mesh through the same check that DecodeMeshImage applies on reading.
    const std::vector<uint8_t> image = EncodeMeshImage(mesh.vertices, mesh.indices);
    return CheckMeshImage(image.data(), image.size());
}

size_t CountMisorientedTriangles(const BuiltMesh& mesh)
{
    size_t count = 0;
    for (size_t t = 0; t < mesh.TriangleCount(); ++t) {
        const Vec3 winding = WindingNormal(mesh, t);
        Vec3 normals;
        for (int k = 0; k < 3; ++k)
            normals += NormalOf(mesh.vertices[mesh.indices[3 * t + k]]);
        // The cross product's length is twice the triangle's area, so areas below 5e-13 are passed
        // over.
        if (Length(winding) < 1e-12f)
            continue;
        // A sum of normals that is zero or at right angles to the winding normal counts as a
        // disagreement too.
        if (Dot(winding, normals) <= 0)
            ++count;
    }
    return count;
}

std::string WriteMeshFile(const std::string& path, const BuiltMesh& mesh)
{
    const std::string problem = CheckBuiltMesh(mesh);
    // The messages of CheckBuiltMesh start with a verb so that they can follow the subject named
    // here, as in "the mesh for PATH has 7 indices, not whole triangles".
    if (!problem.empty())
        return "the mesh for " + path + " " + problem;
    return WriteWholeFile(path, EncodeMeshImage(mesh.vertices, mesh.indices));
}

std::string DecodeMeshImage(const uint8_t* bytes, size_t size, BuiltMesh& mesh)
{
    // Emptied first, so a refused image leaves no earlier mesh behind.
    mesh = BuiltMesh();
    const std::string problem = CheckMeshImage(bytes, size);
    if (!problem.empty())
        return problem;
    // Vertices first, then triangles, hence the factor of 3 for the indices. The sizes and copies
    // below rely on the check having passed. memcpy is used because `bytes` need not be aligned
    // for an int32_t.
    int32_t counts[2];
    std::memcpy(counts, bytes, sizeof counts);
    mesh.vertices.resize(size_t(counts[0]));
    mesh.indices.resize(3 * size_t(counts[1]));
    std::memcpy(mesh.vertices.data(), bytes + kMeshHeaderBytes,
                sizeof(MeshFileVertex) * mesh.vertices.size());
    std::memcpy(mesh.indices.data(),
                bytes + kMeshHeaderBytes + sizeof(MeshFileVertex) * mesh.vertices.size(),
                sizeof(uint32_t) * mesh.indices.size());
    return std::string();
}

std::string ReadMeshFile(const std::string& path, BuiltMesh& mesh)
{
    mesh = BuiltMesh();
    std::vector<uint8_t> bytes;
    const std::string error = ReadWholeFile(path, bytes);
    if (!error.empty())
        return error;
    const std::string problem = DecodeMeshImage(bytes.data(), bytes.size(), mesh);
    return problem.empty() ? problem : path + " " + problem;
}
