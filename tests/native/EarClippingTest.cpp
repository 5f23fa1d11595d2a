#include "tools/meshbuild/EarClipping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Flat {
    double x, y;
};

// A ring of `segments` around (0, 0) between the two radii, cut open from
// the outer circle to the inner one along +x and back: the outer circle
// counter-clockwise, the inner one clockwise, the cut's two ends twice.
std::vector<Flat> KeyholeRing(int segments, double outer, double inner)
{
    std::vector<Flat> ring;
    for (int i = 0; i <= segments; ++i)
        ring.push_back(
            {outer * std::cos(2 * kPi * i / segments), outer * std::sin(2 * kPi * i / segments)});
    for (int i = segments; i >= 0; --i)
        ring.push_back(
            {inner * std::cos(2 * kPi * i / segments), inner * std::sin(2 * kPi * i / segments)});
    return ring;
}

// A comb: `teeth` upright teeth on a bar, every gap between them a notch.
std::vector<Flat> Comb(int teeth)
{
    std::vector<Flat> comb{{0, 0}, {2.0 * teeth - 1, 0}};
    for (int i = teeth - 1; i >= 0; --i) {
        comb.push_back({2.0 * i + 1, 3});
        comb.push_back({2.0 * i, 3});
        if (i > 0) {
            comb.push_back({2.0 * i, 1});
            comb.push_back({2.0 * i - 1, 1});
        }
    }
    return comb;
}

std::vector<Flat> Star(int points, double outer, double inner)
{
    std::vector<Flat> star;
    for (int i = 0; i < 2 * points; ++i) {
        const double r = i % 2 ? inner : outer, a = kPi * i / points;
        star.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return star;
}

// A square spiral: a corridor of width 1 winding inwards, its turns all
// bent the same way on the outside and the other way inside.
std::vector<Flat> Spiral()
{
    return {{0, 0}, {9, 0}, {9, 9}, {2, 9}, {2, 4}, {5, 4},  {5, 5},
            {3, 5}, {3, 8}, {8, 8}, {8, 1}, {1, 1}, {1, 10}, {0, 10}};
}

// The polygon in a plane of 3D space: x along `u`, y along `v`, from `origin`.
struct Plane {
    const char* name;
    Vec3 origin, u, v;
};

std::vector<Vec3> Placed(const std::vector<Flat>& flat, const Plane& plane)
{
    std::vector<Vec3> corners;
    for (const Flat& p : flat)
        corners.push_back(plane.origin + plane.u * float(p.x) + plane.v * float(p.y));
    return corners;
}

struct Vector {
    double x, y, z;
};

Vector CrossOf(const Vec3& a, const Vec3& b, const Vec3& c)
{
    const double ux = double(b.x) - a.x, uy = double(b.y) - a.y, uz = double(b.z) - a.z;
    const double vx = double(c.x) - a.x, vy = double(c.y) - a.y, vz = double(c.z) - a.z;
    return {uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
}

// The polygon's normal as the sum of its edges' cross products, as long as
// twice its area.
Vector AreaNormal(const std::vector<Vec3>& corners)
{
    Vector sum{0, 0, 0};
    for (size_t i = 1; i + 1 < corners.size(); ++i) {
        const Vector c = CrossOf(corners[0], corners[i], corners[i + 1]);
        sum = {sum.x + c.x, sum.y + c.y, sum.z + c.z};
    }
    return sum;
}

double Dot(const Vector& a, const Vector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

}  // namespace

// Each polygon in each plane: the triangles, all facing as the polygon
// does, cover exactly its area (so none overlaps another or sticks out).
TEST(EarClipping, SplitsPolygonsOfEveryShapeIntoTrianglesThatCoverThemOnceAndFaceTheirWay)
{
    const struct {
        const char* name;
        std::vector<Flat> corners;
        size_t triangleCount;  // 0: not looked at
    } polygons[] = {
        {"convex pentagon", {{0, 0}, {2, 0}, {3, 1.5}, {1, 2.5}, {-1, 1.5}}, 3},
        {"L", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 3}, {0, 3}}, 4},
        {"reflex corner 0", {{0, 0}, {-1, 2}, {-2, -1}, {2, -1}, {1, 2}}, 3},
        {"dart", {{0, 0}, {2, 1}, {0, 3}, {1, 1}}, 2},
        {"U, whose fan crosses the notch",
         {{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}},
         6},
        {"comb of 8 teeth", Comb(8), 0},
        {"star of 7 points", Star(7, 2, 0.6), 12},
        {"spiral", Spiral(), 12},
        {"keyhole ring of 66 corners", KeyholeRing(32, 2, 1), 64},
        {"keyhole ring of 258 corners", KeyholeRing(128, 2, 1.9), 256},
        {"square with corners on its edges",
         {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}},
         6},
        {"repeated corners", {{0, 0}, {0, 0}, {2, 0}, {2, 2}, {2, 2}, {2, 2}, {0, 2}}, 2},
        {"sliver 1 by 1e-4", {{0, 0}, {1, 0}, {1, 1e-4}, {0.5, 1e-4}, {0, 1e-4}}, 0},
        {"corner bent in by 1e-6", {{0, 0}, {1, 0}, {1, 1}, {0.5, 1 - 1e-6}, {0, 1}}, 3},
        {"corner bent out by 1e-6", {{0, 0}, {1, 0}, {1, 1}, {0.5, 1 + 1e-6}, {0, 1}}, 3},
        {"notch of 1e-4 in a long edge",
         {{0, 0}, {1, 0}, {1, 1}, {0.5001, 1}, {0.5, 0.9999}, {0.4999, 1}, {0, 1}},
         5},
    };
    const Vec3 tiltedU = Normalize({0.6f, 0.0f, -0.8f}),
               tiltedV = Normalize(Cross({0.3f, 0.9f, 0.2f}, tiltedU));
    const Plane planes[] = {
        {"xy", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
        {"xy seen from behind", {0, 0, 0}, {0, 1, 0}, {1, 0, 0}},
        {"tilted", {0.5f, -2, 1}, tiltedU, tiltedV},
        // Rounding to floats moves corners within the plane only.
        {"far out and small", {100, -100, 50}, {0, 0, 0.1f}, {0.1f, 0, 0}},
    };
    for (const auto& polygon : polygons) {
        for (const Plane& plane : planes) {
            const std::string where = std::string(polygon.name) + " in plane " + plane.name;
            const std::vector<Vec3> corners = Placed(polygon.corners, plane);
            std::vector<uint32_t> triangles{7, 7, 7};  // kept: results are appended
            ASSERT_EQ(ClipEars(corners.data(), corners.size(), triangles), EarClipping::kClean)
                << where;
            ASSERT_EQ(triangles.size() % 3, 0u);
            ASSERT_EQ(std::vector<uint32_t>(triangles.begin(), triangles.begin() + 3),
                      (std::vector<uint32_t>{7, 7, 7}));
            triangles.erase(triangles.begin(), triangles.begin() + 3);
            if (polygon.triangleCount) {
                EXPECT_EQ(triangles.size() / 3, polygon.triangleCount) << where;
            }
            EXPECT_LE(triangles.size() / 3, corners.size() - 2) << where;

            const Vector normal = AreaNormal(corners);
            const double area = std::sqrt(Dot(normal, normal)) / 2;
            double covered = 0;
            for (size_t t = 0; t < triangles.size(); t += 3) {
                ASSERT_LT(std::max({triangles[t], triangles[t + 1], triangles[t + 2]}),
                          corners.size());
                const Vector n = CrossOf(corners[triangles[t]], corners[triangles[t + 1]],
                                         corners[triangles[t + 2]]);
                EXPECT_GT(Dot(n, normal), 0) << where << ", triangle " << t / 3;
                covered += std::sqrt(Dot(n, n)) / 2;
            }
            EXPECT_NEAR(covered / area, 1.0, 1e-6) << where;
        }
    }
}

TEST(EarClipping, ConvexPolygonsBecomeTheFanAroundTheirFirstCorner)
{
    const std::vector<Vec3> hexagon =
        Placed(Star(3, 1, 1), {"xy", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    std::vector<uint32_t> triangles;
    ASSERT_EQ(ClipEars(hexagon.data(), hexagon.size(), triangles), EarClipping::kClean);
    EXPECT_EQ(triangles, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5}));
    triangles.clear();
    const Vec3 degenerate[] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}};
    ASSERT_EQ(ClipEars(degenerate, 3, triangles), EarClipping::kClean) << "a triangle is as it is";
    EXPECT_EQ(triangles, (std::vector<uint32_t>{0, 1, 2}));
}

// Faces that no triangles can cover soundly still end, with at most
// count - 2 triangles, and say so.
TEST(EarClipping, PolygonsWithoutAreaOrThatCrossThemselvesAreSaidToBeSo)
{
    const float nan = std::nanf("");
    const struct {
        const char* name;
        std::vector<Vec3> corners;
        EarClipping outcome;
    } cases[] = {
        {"too few corners", {{0, 0, 0}, {1, 0, 0}}, EarClipping::kNoArea},
        {"all on one line", {{0, 0, 0}, {1, 1, 0}, {3, 3, 0}, {2, 2, 0}}, EarClipping::kNoArea},
        {"all at one point", {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}}, EarClipping::kNoArea},
        {"a corner not a number",
         {{0, 0, 0}, {1, 0, 0}, {1, nan, 0}, {0, 1, 0}},
         EarClipping::kNoArea},
        {"bow tie", {{0, 0, 0}, {4, 0, 0}, {0, 1, 0}, {1, 2, 0}}, EarClipping::kTangled},
        {"bow tie of no area", {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {2, 2, 0}}, EarClipping::kNoArea},
        {"pentagram",
         Placed({{1, 0}, {-0.81, 0.59}, {0.31, -0.95}, {0.31, 0.95}, {-0.81, -0.59}},
                {"xy", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}}),
         EarClipping::kTangled},
        {"loop drawn twice",
         Placed({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}, {1, 0}, {1, 1}, {0, 1}},
                {"xy", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}}),
         EarClipping::kTangled},
    };
    for (const auto& c : cases) {
        std::vector<uint32_t> triangles;
        EXPECT_EQ(ClipEars(c.corners.data(), c.corners.size(), triangles), c.outcome) << c.name;
        EXPECT_LE(triangles.size() / 3, c.corners.size() < 3 ? 0 : c.corners.size() - 2) << c.name;
        for (uint32_t index : triangles)
            EXPECT_LT(index, c.corners.size()) << c.name;
    }
}
