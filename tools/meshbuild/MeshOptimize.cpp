#include "tools/meshbuild/MeshOptimize.h"

#include <meshoptimizer.h>

#include <algorithm>

namespace {

// meshoptimizer's best ordering rescores every triangle around a vertex each
// time one of them is taken, so a vertex that many triangles share (a fan's
// centre, a cone's apex, copies of one triangle) makes it take time that
// grows with the square of their number: 100k copies of a triangle took 27 s.
// Past this many triangles at one vertex the mesh is ordered by the FIFO
// ordering, whose cost grows with the triangles alone, at a few more cache
// misses. Every shipped mesh stays below it, so each keeps its bytes.
constexpr unsigned kMostTrianglesAtAVertex = 64;

// The cache size that the FIFO ordering plans for: below the 16 or more
// entries of the cards that the program runs on.
constexpr unsigned kFifoCacheSize = 16;

unsigned MostTrianglesAtAVertex(const std::vector<uint32_t>& indices, size_t vertexCount)
{
    std::vector<unsigned> counts(vertexCount);
    unsigned most = 0;
    for (uint32_t index : indices)
        most = std::max(most, ++counts[index]);
    return most;
}

}  // namespace

void WeldAndOptimize(BuiltMesh& mesh)
{
    if (mesh.indices.empty())
        return;
    const size_t indexCount = mesh.indices.size();
    std::vector<unsigned int> remap(mesh.vertices.size());
    const size_t unique = meshopt_generateVertexRemap(remap.data(), mesh.indices.data(), indexCount,
                                                      mesh.vertices.data(), mesh.vertices.size(),
                                                      sizeof(MeshFileVertex));
    std::vector<MeshFileVertex> vertices(unique);
    std::vector<uint32_t> indices(indexCount);
    meshopt_remapVertexBuffer(vertices.data(), mesh.vertices.data(), mesh.vertices.size(),
                              sizeof(MeshFileVertex), remap.data());
    meshopt_remapIndexBuffer(indices.data(), mesh.indices.data(), indexCount, remap.data());

    if (MostTrianglesAtAVertex(indices, unique) > kMostTrianglesAtAVertex)
        meshopt_optimizeVertexCacheFifo(mesh.indices.data(), indices.data(), indexCount, unique,
                                        kFifoCacheSize);
    else
        meshopt_optimizeVertexCache(mesh.indices.data(), indices.data(), indexCount, unique);
    mesh.vertices.resize(unique);
    // Vertices that no triangle uses are dropped here.
    const size_t used =
        meshopt_optimizeVertexFetch(mesh.vertices.data(), mesh.indices.data(), indexCount,
                                    vertices.data(), unique, sizeof(MeshFileVertex));
    mesh.vertices.resize(used);
}
