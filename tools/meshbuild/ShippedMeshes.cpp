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
        {"cube", [] { return Optimized(BuildCube()); }},
        {"plane", [] { return Optimized(BuildPlane()); }},
        {"cat", [] { return Optimized(BuildCat(kShippedCatSeed)); }},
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
