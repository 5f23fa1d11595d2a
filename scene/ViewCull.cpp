/*
 * Decides which spheres can be skipped because they lie wholly outside a view frustum. A sphere is
 * built around points, moved by a world matrix with a scale such as LargestScale gives, and tested
 * against the six planes taken from a matrix. The functions share no state, and the frustum's
 * matrix must start from the space the sphere was placed in. Doubt is settled towards drawing:
 * radii are rounded up, and values that are not finite do not cull.
 */
#include "scene/ViewCull.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Relative slack on every radius and distance: far above the rounding of a
// few single-precision products, far below anything that shows.
constexpr float kSlack = 1.0f / 65536.0f;

}  // namespace

BoundingSphere SphereAroundPoints(const void* first, size_t stride, size_t count)
{
    BoundingSphere sphere;
    if (count == 0)
        return sphere;
    const unsigned char* bytes = static_cast<const unsigned char*>(first);
    const auto point = [bytes, stride](size_t i, float p[3]) {
        // Copied rather than cast, as the stride need not keep the floats aligned.
        std::memcpy(p, bytes + i * stride, 3 * sizeof(float));
    };
    float low[3], high[3];
    point(0, low);
    point(0, high);
    for (size_t i = 0; i < count; ++i) {
        float p[3];
        point(i, p);
        for (int k = 0; k < 3; ++k) {
            if (!std::isfinite(p[k])) {
                // An infinite radius makes the reach in IsOutsideFrustum infinite or NaN, and no
                // distance compares below that, so the sphere is never culled.
                sphere.radius = std::numeric_limits<float>::infinity();
                return sphere;
            }
            low[k] = p[k] < low[k] ? p[k] : low[k];
            high[k] = p[k] > high[k] ? p[k] : high[k];
        }
    }
    for (int k = 0; k < 3; ++k)
        sphere.center[k] = low[k] + (high[k] - low[k]) * 0.5f;
    // Summed in double, where the square of a difference between finite floats cannot overflow.
    double farthest = 0.0;
    for (size_t i = 0; i < count; ++i) {
        float p[3];
        point(i, p);
        double squared = 0.0;
        for (int k = 0; k < 3; ++k) {
            const double d = static_cast<double>(p[k]) - sphere.center[k];
            squared += d * d;
        }
        farthest = squared > farthest ? squared : farthest;
    }
    const float size =
        std::fabs(sphere.center[0]) + std::fabs(sphere.center[1]) + std::fabs(sphere.center[2]);
    // The second slack term grows with the centre's coordinates, since rounding there does too: a
    // tiny mesh far from the origin needs more than a share of its small radius.
    sphere.radius = static_cast<float>(std::sqrt(farthest)) * (1.0f + kSlack) + size * kSlack;
    return sphere;
}

float LargestScale(const float world[16])
{
    float largest = 0.0f;
    for (int row = 0; row < 3; ++row) {
        const float* r = world + 4 * row;
        // Row vectors are used here, so each of the first three rows is the image of one axis: a
        // scaling by 2, 3 and 1 gives 3. Translation, in the fourth row, plays no part.
        const float length = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
        largest = length > largest ? length : largest;
    }
    return largest;
}

BoundingSphere PlaceSphere(const BoundingSphere& local, const float world[16], float scale)
{
    BoundingSphere placed;
    const float* c = local.center;
    for (int k = 0; k < 3; ++k)
        placed.center[k] =
            c[0] * world[k] + c[1] * world[4 + k] + c[2] * world[8 + k] + world[12 + k];
    placed.radius = local.radius * scale;
    return placed;
}

ViewFrustum FrustumOfMatrix(const float m[16])
{
    // Column j of the matrix gives clip coordinate j of a point.
    const auto column = [m](int j, int i) {
        return m[4 * i + j];
    };
    // Inside: w + x, w - x, w + y, w - y, z and w - z at least zero.
    static const int kSigns[6][4] = {
        {1, 0, 0, 1}, {-1, 0, 0, 1}, {0, 1, 0, 1}, {0, -1, 0, 1}, {0, 0, 1, 0}, {0, 0, -1, 1},
    };
    ViewFrustum frustum;
    for (int p = 0; p < 6; ++p) {
        float plane[4];
        for (int i = 0; i < 4; ++i) {
            plane[i] = 0.0f;
            // Each plane is a signed sum of columns: {-1, 0, 0, 1} gives w - x, which is not
            // negative inside the right edge.
            for (int j = 0; j < 4; ++j)
                plane[i] += static_cast<float>(kSigns[p][j]) * column(j, i);
        }
        const float length =
            std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
        // Written as a negation so that a NaN length is caught as well; the plane then keeps the
        // values ViewFrustum starts with.
        if (!(length > 0.0f) || !std::isfinite(length))
            continue;
        for (int i = 0; i < 4; ++i)
            frustum.planes[p][i] = plane[i] / length;
    }
    return frustum;
}

bool IsOutsideFrustum(const ViewFrustum& frustum, const BoundingSphere& sphere)
{
    const float* c = sphere.center;
    for (const float* plane : frustum.planes) {
        const float distance = plane[0] * c[0] + plane[1] * c[1] + plane[2] * c[2] + plane[3];
        // NaN anywhere compares false: such a sphere is drawn.
        const float reach =
            sphere.radius * (1.0f + kSlack) + (std::fabs(plane[3]) + std::fabs(distance)) * kSlack;
        // Planes face inwards, so at radius 2 a distance of -3 is outside while -1 still reaches
        // in. A sphere near a corner can miss the frustum without being behind a single plane; it
        // counts as inside.
        if (distance < -reach)
            return true;
    }
    return false;
}
