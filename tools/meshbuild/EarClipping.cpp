#include "tools/meshbuild/EarClipping.h"

#include <algorithm>
#include <cmath>

namespace {

// Tolerances relative to the square of the polygon's size: a corner whose
// turn spans less than this much area is straight, a point that far outside
// a triangle's edge still counts as on it. Far below what float positions
// can tell apart, far above the rounding of the doubles worked in here.
constexpr double kFlat = 1e-12;

struct Point {
    double x, y;
};

bool operator==(Point a, Point b)
{
    return a.x == b.x && a.y == b.y;
}

// Twice the signed area of (a, b, c): positive when they turn left.
double Turn(Point a, Point b, Point c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

enum class Corner { kConvex, kStraight, kReflex };

// The working arrays, kept from one polygon to the next so that a file of
// millions of faces does not allocate for each.
struct Scratch {
    std::vector<Point> points;
    std::vector<size_t> next, previous;
    std::vector<Corner> kind;
};

class Polygon {
public:
    // Takes the corners in scratch.points.
    Polygon(Scratch& scratch, double tolerance)
        : points_(scratch.points),
          next_(scratch.next),
          previous_(scratch.previous),
          kind_(scratch.kind),
          tolerance_(tolerance),
          count_(points_.size())
    {
        next_.resize(count_);
        previous_.resize(count_);
        kind_.resize(count_);
        for (size_t i = 0; i < count_; ++i) {
            next_[i] = (i + 1) % count_;
            previous_[i] = (i + count_ - 1) % count_;
        }
        for (size_t i = 0; i < count_; ++i)
            kind_[i] = Classify(i);
    }

    size_t Count() const { return count_; }
    size_t Next(size_t i) const { return next_[i]; }
    size_t Previous(size_t i) const { return previous_[i]; }
    Corner Kind(size_t i) const { return kind_[i]; }

    // An ear: a convex corner whose triangle holds no other corner, on its
    // edges included. A corner at the same place as one of the triangle's
    // own is the other side of a keyhole's cut and does not count. Only
    // corners that are not convex need looking at: if any corner lies in
    // the triangle, one of them does.
    bool IsEar(size_t i) const
    {
        if (kind_[i] != Corner::kConvex)
            return false;
        const size_t p = previous_[i], n = next_[i];
        const Point a = points_[p], b = points_[i], c = points_[n];
        for (size_t j = next_[n]; j != p; j = next_[j]) {
            if (kind_[j] == Corner::kConvex)
                continue;
            const Point q = points_[j];
            if (q == a || q == b || q == c)
                continue;
            if (Turn(a, b, q) >= -tolerance_ && Turn(b, c, q) >= -tolerance_ &&
                Turn(c, a, q) >= -tolerance_)
                return false;
        }
        return true;
    }

    void Remove(size_t i)
    {
        const size_t p = previous_[i], n = next_[i];
        next_[p] = n;
        previous_[n] = p;
        --count_;
        kind_[p] = Classify(p);
        kind_[n] = Classify(n);
    }

private:
    Corner Classify(size_t i) const
    {
        const double turn = Turn(points_[previous_[i]], points_[i], points_[next_[i]]);
        return turn > tolerance_    ? Corner::kConvex
               : turn < -tolerance_ ? Corner::kReflex
                                    : Corner::kStraight;
    }

    const std::vector<Point>& points_;
    std::vector<size_t>& next_;
    std::vector<size_t>& previous_;
    std::vector<Corner>& kind_;
    double tolerance_;
    size_t count_;
};

struct Vector {
    double x, y, z;
};

Vector Minus(const Vec3& a, const Vec3& b)
{
    return {double(a.x) - b.x, double(a.y) - b.y, double(a.z) - b.z};
}
Vector Cross(const Vector& a, const Vector& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Dot(const Vector& a, const Vector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vector Scaled(const Vector& a, double s)
{
    return {a.x * s, a.y * s, a.z * s};
}

// Whether the polygon turns once round as it is walked, as every simple
// polygon does. One that crosses itself an odd number of times turns a
// whole number of times other than once (and ear clipping alone cannot
// tell: a pentagram's corners are all convex). Edges of no length are
// passed over.
bool TurnsOnce(const std::vector<Point>& points)
{
    const size_t count = points.size();
    Point first{0, 0}, last{0, 0};
    bool any = false;
    double turning = 0;
    for (size_t i = 0; i < count; ++i) {
        const Point a = points[i], b = points[(i + 1) % count];
        if (a == b)
            continue;
        const Point edge{b.x - a.x, b.y - a.y};
        if (any)
            turning +=
                std::atan2(last.x * edge.y - last.y * edge.x, last.x * edge.x + last.y * edge.y);
        else
            first = edge;
        last = edge;
        any = true;
    }
    turning += std::atan2(last.x * first.y - last.y * first.x, last.x * first.x + last.y * first.y);
    return std::lround(turning / (2 * 3.14159265358979323846)) == 1;
}

void AddTriangle(std::vector<uint32_t>& triangles, size_t a, size_t b, size_t c)
{
    triangles.insert(triangles.end(), {uint32_t(a), uint32_t(b), uint32_t(c)});
}

}  // namespace

EarClipping ClipEars(const Vec3* corners, size_t count, std::vector<uint32_t>& triangles)
{
    if (count < 3)
        return EarClipping::kNoArea;
    if (count == 3) {
        AddTriangle(triangles, 0, 1, 2);
        return EarClipping::kClean;
    }

    // The plane: the normal as the sum of the edges' cross products, which
    // holds for concave polygons too and points where the corners run
    // counter-clockwise. Worked relative to corner 0, so that a polygon far
    // from the origin loses nothing to cancellation.
    Vector normal{0, 0, 0};
    double size = 0;
    for (size_t i = 1; i + 1 < count; ++i) {
        const Vector a = Minus(corners[i], corners[0]), b = Minus(corners[i + 1], corners[0]);
        const Vector turn = Cross(a, b);
        normal = {normal.x + turn.x, normal.y + turn.y, normal.z + turn.z};
    }
    for (size_t i = 1; i < count; ++i)
        size = std::max(size, Dot(Minus(corners[i], corners[0]), Minus(corners[i], corners[0])));
    const double length = std::sqrt(Dot(normal, normal));
    // The negated test also sends NaN here.
    if (!(length > kFlat * size)) {
        for (size_t i = 1; i + 1 < count; ++i)
            AddTriangle(triangles, 0, i, i + 1);
        return EarClipping::kNoArea;
    }

    // Axes u and v in the plane with u x v along the normal, so that the
    // polygon runs counter-clockwise in (u, v).
    const Vector n = Scaled(normal, 1 / length);
    const Vector away = std::fabs(n.x) < 0.6 ? Vector{1, 0, 0} : Vector{0, 1, 0};
    Vector u = Cross(away, n);
    u = Scaled(u, 1 / std::sqrt(Dot(u, u)));
    const Vector v = Cross(n, u);
    thread_local Scratch scratch;
    std::vector<Point>& points = scratch.points;
    points.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const Vector d = Minus(corners[i], corners[0]);
        points[i] = {Dot(d, u), Dot(d, v)};
    }

    const bool simple = TurnsOnce(points);
    Polygon polygon(scratch, kFlat * size);
    EarClipping result = simple ? EarClipping::kClean : EarClipping::kTangled;
    // Starting at corner 1 and going on after each ear makes a convex
    // polygon the fan around corner 0.
    size_t at = 1;
    // The first corner from `at` on that passes the test, or `at` itself.
    const auto find = [&](auto test, bool& found) {
        size_t corner = at;
        for (size_t step = 0; step < polygon.Count(); ++step, corner = polygon.Next(corner))
            if (test(corner)) {
                found = true;
                return corner;
            }
        found = false;
        return at;
    };
    while (polygon.Count() > 3) {
        bool found = false;
        const size_t ear = find([&](size_t i) { return polygon.IsEar(i); }, found);
        if (found) {
            AddTriangle(triangles, polygon.Previous(ear), ear, polygon.Next(ear));
            at = polygon.Next(ear);
            polygon.Remove(ear);
            continue;
        }
        // No ear: a straight corner, a repeated one or a spike can go
        // without a triangle, as it covers nothing.
        const size_t flat =
            find([&](size_t i) { return polygon.Kind(i) == Corner::kStraight; }, found);
        if (found) {
            at = polygon.Next(flat);
            polygon.Remove(flat);
            continue;
        }
        // Nothing left that is sound: the polygon crosses itself. Cut off a
        // convex corner if there is one, any corner if not, so that it ends.
        const size_t cut =
            find([&](size_t i) { return polygon.Kind(i) == Corner::kConvex; }, found);
        AddTriangle(triangles, polygon.Previous(cut), cut, polygon.Next(cut));
        at = polygon.Next(cut);
        polygon.Remove(cut);
        result = EarClipping::kTangled;
    }
    if (polygon.Kind(at) == Corner::kConvex)
        AddTriangle(triangles, polygon.Previous(at), at, polygon.Next(at));
    else if (polygon.Kind(at) == Corner::kReflex)
        result = EarClipping::kTangled;
    return result;
}
