#pragma once
// Which objects can touch a pixel: bounding spheres against the six planes
// of the view frustum. Portable: matrices are 16 floats in Direct3D's order
// (row vectors, a point is transformed as p * M), and the clip volume is
// Direct3D's (-w <= x, y <= w, 0 <= z <= w).
#include <cstddef>

struct BoundingSphere {
    float center[3] = {0.0f, 0.0f, 0.0f};
    // Infinite (never outside) for points that are not all finite: what the
    // device would make of those cannot be known here.
    float radius = 0.0f;
};

// A sphere around `count` points, the first `stride` bytes apart from the
// next, each three floats: the centre of their box and the distance to the
// farthest one, widened a little so that rounding never leaves a point
// outside. Zero points give the empty sphere at the origin.
BoundingSphere SphereAroundPoints(const void* first, size_t stride, size_t count);

// The factor by which `world` stretches a radius at most: the length of the
// longest of its first three rows (the images of the three axes).
float LargestScale(const float world[16]);

// `local` carried by `world`, its radius stretched by `scale` (LargestScale).
BoundingSphere PlaceSphere(const BoundingSphere& local, const float world[16], float scale);

// The six planes of the frustum of `worldToScreen` (world to clip space),
// each (a, b, c, d) with a unit normal pointing inwards: a point p is inside
// a plane when a px + b py + c pz + d >= 0. A plane of a degenerate matrix
// (a zero normal) is all zero and holds every point.
struct ViewFrustum {
    float planes[6][4] = {};
};
ViewFrustum FrustumOfMatrix(const float worldToScreen[16]);

// True when the sphere lies wholly outside one of the planes, farther than
// rounding in the device's own transform could ever bring it back in: then
// nothing of what it holds can reach a pixel.
bool IsOutsideFrustum(const ViewFrustum& frustum, const BoundingSphere& sphere);
