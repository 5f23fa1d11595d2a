#include "tools/meshbuild/ShippedMeshes.h"

#include "tools/meshbuild/CatModel.h"
#include "tools/meshbuild/MeshOptimize.h"
#include "tools/meshbuild/Primitives.h"

#include <cmath>

namespace {

BuiltMesh Optimized(BuiltMesh mesh)
{
    WeldAndOptimize(mesh);
    return mesh;
}

}  // namespace

const std::vector<NamedMesh>& ShippedMeshes()
{
    static const std::vector<NamedMesh> meshes = {
        {"cube", "a unit cube", [] { return Optimized(BuildCube()); }},
        {"plane", "the ground, 60 by 60 at y = -1, the texture 15 times along each side",
         [] { return Optimized(BuildPlane()); }},
        {"cat", "the cat, seed 7", [] { return Optimized(BuildCat(kShippedCatSeed)); }},
    };
    return meshes;
}

float ShippedCatHeight()
{
    static const float height = [] {
        const BuiltMesh cat = BuildCat(kShippedCatSeed);
        float low = INFINITY, high = -INFINITY;
        for (const MeshFileVertex& v : cat.vertices) {
            low = std::fmin(low, v.position[1]);
            high = std::fmax(high, v.position[1]);
        }
        return high - low;
    }();
    return height;
}
