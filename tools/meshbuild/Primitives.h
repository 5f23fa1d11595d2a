#pragma once
// The simple shipped meshes.
#include "tools/meshbuild/BuiltMesh.h"

// A cube of side 1 centred at the origin: four vertices a face with the
// face's normal, texture coordinates 0 to 1 across each face, white.
BuiltMesh BuildCube();

struct PlaneOptions {
    float size = 60;     // side of the square, centred at the origin
    float height = -1;   // y of the plane
    int cells = 12;      // grid cells along each side
    float repeats = 15;  // times the texture repeats along each side
};

// A horizontal square facing up (+y), white, as a grid of cells so that no
// triangle is huge.
BuiltMesh BuildPlane(const PlaneOptions& options = PlaneOptions());
