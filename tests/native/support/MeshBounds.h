#pragma once
// The box around a built mesh's vertex positions, for the mesh builder's tests.
#include "tools/meshbuild/BuiltMesh.h"
#include "tools/meshbuild/Vec3.h"

struct Bounds {
    Vec3 low{1e30f, 1e30f, 1e30f}, high{-1e30f, -1e30f, -1e30f};
    Vec3 Centre() const { return (low + high) * 0.5f; }
};

Bounds BoundsOf(const BuiltMesh& mesh);
