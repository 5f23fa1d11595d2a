#pragma once
#include "tools/meshbuild/BuiltMesh.h"

// Welds vertices that are identical in all twelve floats, orders the
// triangles for the vertex cache and then the vertices by first use
// (meshoptimizer). The triangles keep their winding. Deterministic.
void WeldAndOptimize(BuiltMesh& mesh);
