/*
 * Grows a box over the vertex positions; a mesh without vertices keeps the inverted starting box,
 * low at 1e30 and high at -1e30.
 */
#include "tests/native/support/MeshBounds.h"

#include <cmath>

Bounds BoundsOf(const BuiltMesh& mesh)
{
    Bounds b;
    for (const MeshFileVertex& v : mesh.vertices) {
        b.low = {std::fmin(b.low.x, v.position[0]), std::fmin(b.low.y, v.position[1]),
                 std::fmin(b.low.z, v.position[2])};
        b.high = {std::fmax(b.high.x, v.position[0]), std::fmax(b.high.y, v.position[1]),
                  std::fmax(b.high.z, v.position[2])};
    }
    return b;
}
