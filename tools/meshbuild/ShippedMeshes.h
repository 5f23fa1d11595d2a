#pragma once
// The meshes that data/ ships, by file name, with the settings they are made with.
#include "tools/meshbuild/BuiltMesh.h"

#include <string>
#include <vector>

constexpr uint32_t kShippedCatSeed = 7;

struct NamedMesh {
    std::string name;     // the file name without ".mesh"; also the command that makes it
    std::string options;  // what that command takes to make this mesh ("--seed 7")
    BuiltMesh (*make)();
};

// Each mesh welded and ordered (WeldAndOptimize), as it is written.
const std::vector<NamedMesh>& ShippedMeshes();

// `meshbuild shipped`: the command that makes each shipped mesh, one a line,
// as it runs in the game's folder ("meshbuild cat data/cat.mesh --seed 7").
// Returns the exit code.
int PrintShippedMeshes();

// data/cat.mat.lua, the cat's material, which `meshbuild all` writes too: an
// import's --material replaces it.
std::string ShippedCatMaterialText();

// The height of the shipped cat, soles to ear tips, as built: what
// `meshbuild obj --fit` scales other models to.
float ShippedCatHeight();
