/*
 * Rebuilds the mesh's two arrays in three passes: weld, reorder triangles, reorder vertices. The
 * vertex order follows the index order, so the vertex pass has to come last.
 */
#include "tools/meshbuild/MeshOptimize.h"

#include <meshoptimizer.h>

void WeldAndOptimize(BuiltMesh& mesh)
{
    // A mesh without indices is left as it is, vertices included.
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

    // The passes alternate between the local arrays and the mesh's, so each reads a finished copy
    // while writing the other.
    meshopt_optimizeVertexCache(mesh.indices.data(), indices.data(), indexCount, unique);
    // Room for every welded vertex, cut to the number written afterwards.
    mesh.vertices.resize(unique);
    // Vertices that no triangle uses are dropped here.
    const size_t used =
        meshopt_optimizeVertexFetch(mesh.vertices.data(), mesh.indices.data(), indexCount,
                                    vertices.data(), unique, sizeof(MeshFileVertex));
    mesh.vertices.resize(used);
}
