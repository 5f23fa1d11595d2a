/*
 * Builds closed surfaces in two stages: a list of rings first, then a triangle mesh over it.
 * EllipsoidRings and TubeRings lay out rings from one pole to the other, and SweepRings joins each
 * ring to the next. SweepRings goes over the surface twice, first with shared points to find the
 * smooth normals and the facing, then with extra vertices where the texture needs its own
 * coordinates. Nothing is kept between calls.
 */
#include "tools/meshbuild/SweptSurface.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPi = 3.14159265358979f;

// The curve between p1 and p2: t = 0 gives p1 and t = 1 gives p2, while p0 and p3 only bend it, so
// neighbouring pieces meet.
Vec3 CatmullRom(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float t)
{
    const float t2 = t * t, t3 = t2 * t;
    return 0.5f * ((2.0f * p1) + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                   (3.0f * p1 - p0 - 3.0f * p2 + p3) * t3);
}

// Any unit vector at right angles to `direction`.
Vec3 Perpendicular(Vec3 direction)
{
    // Expects a unit direction. Near the y axis the cross product with y would almost vanish, so x
    // is used there instead.
    const Vec3 other = std::fabs(direction.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
    return Normalize(Cross(direction, other));
}

}  // namespace

float RepeatsAround(float radiusU, float radiusV, float tile)
{
    // Ramanujan's approximation of an ellipse's perimeter.
    const float a = radiusU, b = radiusV;
    // For a circle with both radii 1 this is kPi * (6 - 4), the exact 2 kPi.
    const float perimeter = kPi * (3 * (a + b) - std::sqrt((3 * a + b) * (a + 3 * b)));
    // A whole number of repeats lets the texture meet itself at the seam. The circle of radius 1
    // with a tile of 2 gives 3.14, so 3 repeats.
    return std::max(1.0f, std::round(perimeter / tile));
}

BuiltMesh SweepRings(const std::vector<Ring>& rings, int segments, const SurfaceLook& look)
{
    // The points of the surface without the texture seam: poles once,
    // other rings `segments` times.
    const int ringCount = int(rings.size());
    // With 4 rings of 8 segments, the poles are points 0 and 17 and the rings between them take 1
    // to 8 and 9 to 16. Segment 8 wraps round to segment 0, which closes the ring.
    const auto pointIndex = [&](int ring, int segment) {
        if (ring == 0)
            return 0;
        if (ring == ringCount - 1)
            return 1 + (ringCount - 2) * segments;
        return 1 + (ring - 1) * segments + segment % segments;
    };
    const int pointCount = 2 + (ringCount - 2) * segments;
    std::vector<Vec3> points(pointCount);
    for (int r = 0; r < ringCount; ++r) {
        // A pole is written `segments` times into one slot; its radius of 0 makes each write the
        // same point.
        for (int s = 0; s < segments; ++s) {
            const float angle = 2 * kPi * s / segments;
            const Ring& ring = rings[r];
            points[pointIndex(r, s)] = ring.centre + ring.axisU * (std::cos(angle) * ring.radiusU) +
                                       ring.axisV * (std::sin(angle) * ring.radiusV);
        }
    }

    // Triangles between neighbouring rings, over the seamless points.
    std::vector<int> triangles;
    for (int r = 0; r + 1 < ringCount; ++r) {
        for (int s = 0; s < segments; ++s) {
            const int a = pointIndex(r, s), b = pointIndex(r, s + 1);
            const int c = pointIndex(r + 1, s), d = pointIndex(r + 1, s + 1);
            // At the first pole a and b are one point, and at the last pole c and d are, so the
            // triangle holding both would have no area and is left out.
            if (r > 0)
                triangles.insert(triangles.end(), {a, c, b});
            if (r + 2 < ringCount)
                triangles.insert(triangles.end(), {b, c, d});
        }
    }
    // Which way these face depends on how the rings turn; make them face
    // away from the middle of the surface.
    Vec3 middle;
    for (const Vec3& p : points)
        middle += p;
    middle = middle * (1.0f / pointCount);
    // Over a closed surface this sum is six times its signed volume, so its sign gives the facing
    // even where a bent tube has its middle outside itself.
    float outwards = 0;
    std::vector<Vec3> normals(pointCount);
    for (size_t t = 0; t < triangles.size(); t += 3) {
        const Vec3 a = points[triangles[t]], b = points[triangles[t + 1]],
                   c = points[triangles[t + 2]];
        // Left at its full length, twice the triangle's area, so that larger triangles weigh more
        // in the normals of their corners.
        const Vec3 n = Cross(b - a, c - a);
        outwards += Dot(n, (a + b + c) * (1.0f / 3) - middle);
        for (int k = 0; k < 3; ++k)
            normals[triangles[t + k]] += n;
    }
    const bool flip = outwards < 0;
    for (Vec3& n : normals)
        n = Normalize(flip ? -n : n);

    // The vertices, with the seam and the poles split for the texture.
    BuiltMesh mesh;
    // Here each ring, poles included, has segments + 1 vertices. The first and last share a
    // position and a normal but differ in u, without which the last segment would run the texture
    // backwards to 0.
    const auto vertexIndex = [&](int ring, int segment) {
        return uint32_t(ring * (segments + 1) + segment);
    };
    for (int r = 0; r < ringCount; ++r) {
        for (int s = 0; s <= segments; ++s) {
            const Vec3 p = points[pointIndex(r, s)];
            const Vec3 n = normals[pointIndex(r, s)];
            float u = look.uRepeats * s / segments, v = rings[r].v;
            if (r == 0 || r == ringCount - 1)
                u = look.uRepeats * (s + 0.5f) / segments;
            if (look.fixedTexcoord) {
                u = look.u;
                v = look.v;
            }
            mesh.vertices.push_back({{p.x, p.y, p.z},
                                     {n.x, n.y, n.z},
                                     {u, v},
                                     {look.color.x, look.color.y, look.color.z},
                                     0});
        }
    }
    // The same split into triangles as above, so the normals fit. Swapping the last two indices
    // turns a triangle round when the first pass found the surface inside out.
    for (int r = 0; r + 1 < ringCount; ++r) {
        for (int s = 0; s < segments; ++s) {
            const uint32_t a = vertexIndex(r, s), b = vertexIndex(r, s + 1);
            const uint32_t c = vertexIndex(r + 1, s), d = vertexIndex(r + 1, s + 1);
            if (r > 0) {
                if (flip)
                    mesh.indices.insert(mesh.indices.end(), {a, b, c});
                else
                    mesh.indices.insert(mesh.indices.end(), {a, c, b});
            }
            if (r + 2 < ringCount) {
                if (flip)
                    mesh.indices.insert(mesh.indices.end(), {b, d, c});
                else
                    mesh.indices.insert(mesh.indices.end(), {b, c, d});
            }
        }
    }
    return mesh;
}

std::vector<Ring> EllipsoidRings(Vec3 centre, Vec3 axis0, Vec3 axis1, Vec3 poleAxis, int rings,
                                 float tile)
{
    std::vector<Ring> result;
    const float length = Length(poleAxis) * 2;
    for (int r = 0; r <= rings; ++r) {
        // Goes from 0 to half a turn, so `rings` steps give rings + 1 rings, the first at the tip
        // of poleAxis.
        const float angle = kPi * r / rings;
        const float across = std::sin(angle);
        Ring ring;
        ring.centre = centre + poleAxis * std::cos(angle);
        ring.axisU = Normalize(axis0);
        ring.axisV = Normalize(axis1);
        // The sine of kPi as a float is not exactly 0, so the poles are set to 0 outright.
        ring.radiusU = (r == 0 || r == rings) ? 0 : Length(axis0) * across;
        ring.radiusV = (r == 0 || r == rings) ? 0 : Length(axis1) * across;
        // Measured along the pole axis, not over the curved surface: a poleAxis of length 2 and a
        // tile of 2 give v = 0, 1 and 2 at the first pole, the equator and the last pole.
        ring.v = length * (1 - std::cos(angle)) / 2 / tile;
        result.push_back(ring);
    }
    return result;
}

std::vector<Ring> TubeRings(const std::vector<Vec3>& points, float radiusStart, float radiusEnd,
                            int bodyRings, int capRings, float capStart, float capEnd, float tile,
                            float flatten, Vec3 firstNormal)
{
    // Samples of the curve with their parallel-transported frames.
    std::vector<Vec3> centres, tangents;
    const int pieces = int(points.size()) - 1;
    for (int i = 0; i <= bodyRings; ++i) {
        const float s = float(i) / bodyRings * pieces;
        // The last sample falls on the end of the curve, where int(s) would name a piece that does
        // not exist. With 4 points, s = 3 becomes piece 2 with t = 1.
        const int piece = std::min(int(s), pieces - 1);
        const float t = s - piece;
        // At the ends of the curve the missing neighbour is replaced by the end point itself.
        const Vec3 p0 = points[std::max(piece - 1, 0)], p1 = points[piece];
        const Vec3 p2 = points[piece + 1], p3 = points[std::min(piece + 2, pieces)];
        centres.push_back(CatmullRom(p0, p1, p2, p3, t));
    }
    for (int i = 0; i <= bodyRings; ++i) {
        const Vec3 ahead = centres[std::min(i + 1, bodyRings)],
                   behind = centres[std::max(i - 1, 0)];
        tangents.push_back(Normalize(ahead - behind));
    }
    // firstNormal must not run along the first tangent, or nothing is left of it once that part is
    // taken away.
    Vec3 normal = Length(firstNormal) > 0
                      ? Normalize(firstNormal - tangents[0] * Dot(firstNormal, tangents[0]))
                      : Perpendicular(tangents[0]);
    std::vector<Vec3> normals{normal};
    for (int i = 1; i <= bodyRings; ++i) {
        // Each normal starts from the one before and loses only what lies along the new tangent,
        // so the rings follow the bends without sudden twists.
        normal = Normalize(normal - tangents[i] * Dot(normal, tangents[i]));
        normals.push_back(normal);
    }

    std::vector<float> lengths{0};
    for (int i = 1; i <= bodyRings; ++i)
        lengths.push_back(lengths.back() + Length(centres[i] - centres[i - 1]));
    const float total = lengths.back();

    std::vector<Ring> result;
    // Goes by arc length, not by ring number, so uneven samples still taper evenly. The curve must
    // have some length, as `total` divides here.
    const auto radiusAt = [&](int i) {
        return radiusStart + (radiusEnd - radiusStart) * lengths[i] / total;
    };
    const auto makeRing = [&](Vec3 centre, Vec3 tangent, Vec3 n, float radius, float v) {
        Ring ring;
        ring.centre = centre;
        ring.axisU = n;
        ring.axisV = Normalize(Cross(tangent, n));
        ring.radiusU = radius * flatten;
        ring.radiusV = radius;
        ring.v = v / tile;
        return ring;
    };
    const float startLength = radiusStart * capStart, endLength = radiusEnd * capEnd;
    // k = 0 makes the pole, so capRings must be at least 1. With 3 the angles are 0, 30 and 60
    // degrees; 90 would repeat the first body ring.
    for (int k = 0; k < capRings; ++k) {
        const float angle = 0.5f * kPi * k / capRings;
        const float back = startLength * std::cos(angle);
        result.push_back(makeRing(centres[0] - tangents[0] * back, tangents[0], normals[0],
                                  radiusStart * std::sin(angle), startLength - back));
    }
    for (int i = 0; i <= bodyRings; ++i)
        result.push_back(
            makeRing(centres[i], tangents[i], normals[i], radiusAt(i), startLength + lengths[i]));
    // Counts down so that the rings shrink away from the body and the pole at k = 0 comes last.
    for (int k = capRings - 1; k >= 0; --k) {
        const float angle = 0.5f * kPi * k / capRings;
        const float ahead = endLength * std::cos(angle);
        result.push_back(makeRing(centres[bodyRings] + tangents[bodyRings] * ahead,
                                  tangents[bodyRings], normals[bodyRings],
                                  radiusEnd * std::sin(angle), startLength + total + ahead));
    }
    return result;
}
