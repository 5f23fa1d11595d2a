/*
 * One table pairs each mesh's name and options with the function that builds it, and the printed
 * commands come from that same table. Listing the table builds no mesh; calling an entry's
 * function does.
 */
#include "tools/meshbuild/ShippedMeshes.h"

#include "tools/meshbuild/CatModel.h"
#include "tools/meshbuild/MeshOptimize.h"
#include "tools/meshbuild/Primitives.h"

#include <cmath>
#include <cstdio>

namespace {

BuiltMesh Optimized(BuiltMesh mesh)
{
    WeldAndOptimize(mesh);
    return mesh;
}

}  // namespace

const std::vector<NamedMesh>& ShippedMeshes()
{
    // Made on the first call and kept, so the returned reference stays valid. The lambdas capture
    // nothing, which lets them convert to plain function pointers.
    static const std::vector<NamedMesh> meshes = {
        {"cube", "",
         [] {
             return Optimized(BuildCube());
         }},
        {"plane", "",
         [] {
             return Optimized(BuildPlane());
         }},
        {"cat", "--seed " + std::to_string(kShippedCatSeed),
         [] {
             return Optimized(BuildCat(kShippedCatSeed));
         }},
    };
    return meshes;
}

int PrintShippedMeshes()
{
    for (const NamedMesh& mesh : ShippedMeshes()) {
        const std::string line = mesh.name + " " + mesh.name + ".mesh" +
                                 (mesh.options.empty() ? "" : " " + mesh.options);
        std::printf("%s\n", line.c_str());
    }
    return 0;
}

float ShippedCatHeight()
{
    // Measured once, because it takes building a whole cat.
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
