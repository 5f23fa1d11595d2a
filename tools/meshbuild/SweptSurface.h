#pragma once
// Closed smooth surfaces made ring by ring, from which the cat is put
// together: ellipsoids, tubes along curves with rounded ends, and cones.
#include "tools/meshbuild/BuiltMesh.h"

#include <vector>

// One loop of the surface: the points centre + cos(a) radiusU axisU +
// sin(a) radiusV axisV for the angle a around it. A ring of radius 0 is a
// pole; the first and last rings must be poles so that the surface is closed.
struct Ring {
    Vec3 centre;
    Vec3 axisU, axisV;  // unit vectors across the surface, at right angles
    float radiusU = 0, radiusV = 0;
    float v = 0;  // texture coordinate v of the ring
};

struct SurfaceLook {
    Vec3 color{1, 1, 1};
    float uRepeats = 1;  // times the texture goes around each ring
    // When set, every vertex takes this texture coordinate instead: a small
    // detail then shows one even patch of the texture, tinted by its colour.
    bool fixedTexcoord = false;
    float u = 0, v = 0;
};

// The surface through the rings with `segments` vertices around each ring.
// Normals are smooth (area-weighted over the triangles around each point);
// the triangles are wound to face outwards.
BuiltMesh SweepRings(const std::vector<Ring>& rings, int segments, const SurfaceLook& look);

// Texture repeats around a ring for a texture that covers `tile` units.
float RepeatsAround(float radiusU, float radiusV, float tile);

// An ellipsoid with the given centre and semi-axes (each a vector whose
// length is the radius; at right angles to each other). Its poles lie on
// the third axis. v runs from pole to pole over the length / tile.
std::vector<Ring> EllipsoidRings(Vec3 centre, Vec3 axis0, Vec3 axis1, Vec3 poleAxis, int rings,
                                 float tile);

// A tube along the Catmull-Rom curve through `points` (at least two), with
// a radius that goes from `radiusStart` to `radiusEnd` along it, each end
// closed by a half-ellipsoid `capStart` / `capEnd` times the radius long.
// `flatten` scales the cross-section across the curve's first normal
// (1 keeps it round). v is the arc length over the tile.
std::vector<Ring> TubeRings(const std::vector<Vec3>& points, float radiusStart, float radiusEnd,
                            int bodyRings, int capRings, float capStart, float capEnd, float tile,
                            float flatten = 1.0f, Vec3 firstNormal = {0, 0, 0});
