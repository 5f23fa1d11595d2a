#include "scene/ViewCull.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

constexpr float kNear = 0.1f, kFar = 100.0f;
const float kHalfHeight = std::tan(3.14159265f / 6.0f);  // 60 degrees vertically
constexpr float kAspect = 4.0f / 3.0f;

// The program's projection, with the eye at the origin looking along +z.
std::vector<float> Projection()
{
    const float ys = 1.0f / kHalfHeight, xs = ys / kAspect, q = kFar / (kFar - kNear);
    return {xs, 0, 0, 0, 0, ys, 0, 0, 0, 0, q, 1, 0, 0, -kNear * q, 0};
}

bool InsideClip(const std::vector<float>& m, const float p[3])
{
    float c[4];
    for (int j = 0; j < 4; ++j)
        c[j] = p[0] * m[j] + p[1] * m[4 + j] + p[2] * m[8 + j] + m[12 + j];
    return c[0] >= -c[3] && c[0] <= c[3] && c[1] >= -c[3] && c[1] <= c[3] && c[2] >= 0.0f &&
           c[2] <= c[3];
}

BoundingSphere Sphere(float x, float y, float z, float r)
{
    BoundingSphere s;
    s.center[0] = x;
    s.center[1] = y;
    s.center[2] = z;
    s.radius = r;
    return s;
}

TEST(ViewCull, SpheresJustInsideAndJustOutsideEachPlane)
{
    const ViewFrustum frustum = FrustumOfMatrix(Projection().data());
    const float r = 0.5f;
    const float z = 20.0f;
    const float x = z * kHalfHeight * kAspect, y = z * kHalfHeight;  // on the side planes
    // Along a side plane's inward normal, the centre is r / cos(angle) from
    // the plane's point at the same depth, measured along x or y.
    const float dx = r * std::sqrt(1.0f + kHalfHeight * kAspect * kHalfHeight * kAspect);
    const float dy = r * std::sqrt(1.0f + kHalfHeight * kHalfHeight);
    struct Case {
        const char* plane;
        BoundingSphere in, out;
    };
    const Case cases[] = {
        {"left", Sphere(-x - dx * 0.98f, 0, z, r), Sphere(-x - dx * 1.02f, 0, z, r)},
        {"right", Sphere(x + dx * 0.98f, 0, z, r), Sphere(x + dx * 1.02f, 0, z, r)},
        {"bottom", Sphere(0, -y - dy * 0.98f, z, r), Sphere(0, -y - dy * 1.02f, z, r)},
        {"top", Sphere(0, y + dy * 0.98f, z, r), Sphere(0, y + dy * 1.02f, z, r)},
        {"near", Sphere(0, 0, kNear - r * 0.98f, r), Sphere(0, 0, kNear - r * 1.02f, r)},
        {"far", Sphere(0, 0, kFar + r * 0.98f, r), Sphere(0, 0, kFar + r * 1.02f, r)},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(IsOutsideFrustum(frustum, c.in)) << c.plane;
        EXPECT_TRUE(IsOutsideFrustum(frustum, c.out)) << c.plane;
    }
    // Behind the eye, and in front of it straddling a plane.
    EXPECT_TRUE(IsOutsideFrustum(frustum, Sphere(0, 0, -5, 1)));
    EXPECT_FALSE(IsOutsideFrustum(frustum, Sphere(x, y, z, 0.01f)));
    EXPECT_FALSE(IsOutsideFrustum(frustum, Sphere(0, 0, -5, 6)));
}

TEST(ViewCull, DegenerateMatricesAndUnboundedSpheresCullNothing)
{
    const float zero[16] = {};
    EXPECT_FALSE(IsOutsideFrustum(FrustumOfMatrix(zero), Sphere(1e6f, 0, 0, 0)));
    const ViewFrustum frustum = FrustumOfMatrix(Projection().data());
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(IsOutsideFrustum(frustum, Sphere(0, 0, -50, inf)));
    EXPECT_FALSE(IsOutsideFrustum(frustum, Sphere(nan, 0, -50, 1)));
    const float points[2][3] = {{0, 0, 0}, {inf, 0, 0}};
    EXPECT_EQ(SphereAroundPoints(points, sizeof points[0], 2).radius, inf);
    EXPECT_EQ(SphereAroundPoints(points, sizeof points[0], 0).radius, 0.0f);
}

// Every point that a culled sphere holds is outside the clip volume, for
// spheres made around points and placed by scaled, turned and moved
// matrices all over the view, near its planes and behind the eye.
TEST(ViewCull, ACulledObjectHasNoPointInView)
{
    const std::vector<float> projection = Projection();
    const ViewFrustum frustum = FrustumOfMatrix(projection.data());
    uint32_t seed = 12345;
    const auto next = [&seed](float low, float high) {
        seed = seed * 1664525u + 1013904223u;
        return low + (high - low) * static_cast<float>(seed >> 8) / 16777216.0f;
    };
    int culled = 0, kept = 0;
    for (int object = 0; object < 2000; ++object) {
        float local[8][3];
        for (auto& p : local)
            for (float& v : p)
                v = next(-1.0f, 1.0f);
        const BoundingSphere sphere = SphereAroundPoints(local, sizeof local[0], 8);
        for (const auto& p : local) {
            float d2 = 0;
            for (int k = 0; k < 3; ++k)
                d2 += (p[k] - sphere.center[k]) * (p[k] - sphere.center[k]);
            ASSERT_LE(std::sqrt(d2), sphere.radius);
        }
        // Scale, a turn about y, then a move.
        const float s[3] = {next(0.1f, 3.0f), next(0.1f, 3.0f), next(0.1f, 3.0f)};
        const float a = next(0.0f, 6.3f), ca = std::cos(a), sa = std::sin(a);
        const float world[16] = {s[0] * ca,
                                 0,
                                 -s[0] * sa,
                                 0,
                                 0,
                                 s[1],
                                 0,
                                 0,
                                 s[2] * sa,
                                 0,
                                 s[2] * ca,
                                 0,
                                 next(-60, 60),
                                 next(-45, 45),
                                 next(-5, 110),
                                 1};
        const BoundingSphere placed = PlaceSphere(sphere, world, LargestScale(world));
        if (!IsOutsideFrustum(frustum, placed)) {
            ++kept;
            continue;
        }
        ++culled;
        for (const auto& p : local) {
            float w[3];
            for (int k = 0; k < 3; ++k)
                w[k] = p[0] * world[k] + p[1] * world[4 + k] + p[2] * world[8 + k] + world[12 + k];
            EXPECT_FALSE(InsideClip(projection, w)) << "object " << object;
        }
    }
    // Both kinds occur often enough for the check to mean something.
    EXPECT_GT(culled, 200);
    EXPECT_GT(kept, 200);
}

TEST(ViewCull, APlacedSphereFollowsItsMatrix)
{
    // Scaled by (2, 5, 3), a quarter turn about z, moved to (1, 2, 3).
    const float world[16] = {0, 2, 0, 0, -5, 0, 0, 0, 0, 0, 3, 0, 1, 2, 3, 1};
    EXPECT_FLOAT_EQ(LargestScale(world), 5.0f);
    const BoundingSphere placed = PlaceSphere(Sphere(1, 1, 1, 2), world, LargestScale(world));
    EXPECT_FLOAT_EQ(placed.center[0], -4.0f);
    EXPECT_FLOAT_EQ(placed.center[1], 4.0f);
    EXPECT_FLOAT_EQ(placed.center[2], 6.0f);
    EXPECT_FLOAT_EQ(placed.radius, 10.0f);
}

}  // namespace
