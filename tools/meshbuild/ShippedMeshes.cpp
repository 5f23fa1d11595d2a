/*
 * Keeps one table of names, option strings and builder functions, from which the shipped meshes
 * are both built and listed as commands, so that both use the same cat seed. Filling the table
 * builds nothing: a mesh is made when a caller runs its `make`. The cat's material text and height
 * come from here too, the height from a cat of that same seed.
 */
#include "tools/meshbuild/ShippedMeshes.h"

#include "formats/MaterialText.h"
#include "tools/common/ToolShell.h"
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
        std::printf(
            "%s\n",
            ShippedCommandLine("meshbuild", mesh.name, mesh.name + ".mesh", mesh.options).c_str());
    }
    return 0;
}

std::string ShippedCatMaterialText()
{
    MaterialDescription cat = ShippedMeshMaterial();
    cat.comments = {
        "The cat. In the program's own scene it is loaded last, so its colour is the one",
        "that every mesh is drawn with; in a scene file it colours the cat's meshes. White",
        "leaves the textures and vertex colours as they are.",
    };
    cat.hasColor = true;
    std::string text;
    WriteMaterialText(cat, text);
    return text;
}

float ShippedCatHeight()
{
    // Measured once, at the first call, because it takes building the whole cat. The bounds start
    // at opposite infinities so that the first vertex sets both.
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
