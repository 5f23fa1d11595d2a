#pragma once
// The meshes that data/ ships, by file name, with the settings they are made with.
#include "tools/meshbuild/BuiltMesh.h"

#include <string>
#include <vector>

constexpr uint32_t kShippedCatSeed = 7;

struct NamedMesh {
    std::string name;  // the file name without ".mesh"
    BuiltMesh (*make)();
};

// Each mesh welded and ordered (WeldAndOptimize), as it is written.
const std::vector<NamedMesh>& ShippedMeshes();

// The height of the shipped cat, soles to ear tips, as built: what
// `meshbuild obj --fit` scales other models to.
float ShippedCatHeight();
