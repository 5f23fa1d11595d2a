/*
 * Holds the steps that bring imported geometry into the program's space, and the choice of the
 * material that stands for a model. OrientationFor builds the axis change from the options, and
 * VertexPlacement joins it with a node's matrix to place points and normals. PlaceModel then
 * scales and moves the finished mesh, so its fitted height is measured after every node has been
 * placed. SmoothNormals returns unnormalised sums, which UnitNormal can bring to length 1.
 */
#include "tools/meshbuild/ImportOptions.h"

#include <cmath>
#include <utility>

namespace {

Orientation Multiply(const Orientation& a, const Orientation& b)
{
    // The braces zero the matrix, which the loops below add into. The product applies b first,
    // then a.
    Orientation product{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                product.m[i][j] += a.m[i][k] * b.m[k][j];
    return product;
}

}  // namespace

bool Orientation::Mirrors() const
{
    // A negative determinant means that the axes change handedness, which turns windings round.
    const float determinant = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                              m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                              m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    return determinant < 0;
}

Orientation OrientationFor(const ImportOptions& options)
{
    // Z-up to Y-up is a turn about x by -90 degrees, still right-handed:
    // (x, y, z) becomes (x, z, -y), so the file's front, -y, faces +z as a
    // Y-up file's does. A turn keeps windings; only the flip below mirrors.
    const Orientation stoodUp = options.up == UpAxis::kZ
                                    ? Orientation{{{1, 0, 0}, {0, 0, 1}, {0, -1, 0}}}
                                    : Orientation{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    // Right-handed to left-handed: z negated.
    const Orientation flipped{{{1, 0, 0}, {0, 1, 0}, {0, 0, -1}}};
    // As D3DXMatrixRotationY in the left-handed space: +z turns towards +x.
    const double radians = double(options.rotateYDegrees) * (3.14159265358979323846 / 180.0);
    const float c = float(std::cos(radians)), s = float(std::sin(radians));
    const Orientation turned{{{c, 0, s}, {0, 1, 0}, {-s, 0, c}}};
    // Read from right to left: stand up, flip, turn. The turn comes last because its angle is
    // meant for the left-handed space. With Z up and no turn, the file's up (0, 0, 1) becomes (0,
    // 1, 0), and its front (0, -1, 0) becomes (0, 0, -1).
    return Multiply(turned, Multiply(flipped, stoodUp));
}

VertexPlacement::VertexPlacement(const Orientation& orientation, const double* node)
    : orientation_(orientation)
{
    static const double kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const double* m = node ? node : kIdentity;
    // The node's 16 numbers are stored column by column, so the translation is in elements 12 to
    // 14 and lands in column 3 here. The bottom row is not kept.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            matrix_[r][c] = m[c * 4 + r];
    const auto at = [&](int r, int c) {
        return matrix_[r][c];
    };
    determinant_ = at(0, 0) * (at(1, 1) * at(2, 2) - at(1, 2) * at(2, 1)) -
                   at(0, 1) * (at(1, 0) * at(2, 2) - at(1, 2) * at(2, 0)) +
                   at(0, 2) * (at(1, 0) * at(2, 1) - at(1, 1) * at(2, 0));
    const bool nodeMirrors = determinant_ < 0;
    // Two mirrorings cancel out: under an orientation that flips z, a plain node needs its
    // windings reversed and a mirroring node does not.
    reverses_ = nodeMirrors != orientation.Mirrors();
    const double sign = nodeMirrors ? -1 : 1;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // The wrapped indices give each cofactor its sign without a separate factor. Cofactors
            // are the inverse transpose times the determinant, so normals stay perpendicular under
            // uneven scale, and a flattening node causes no division by zero. The extra sign keeps
            // a mirroring node from turning normals inwards.
            const int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
            cofactor_[r][c] = sign * (at(r1, c1) * at(r2, c2) - at(r1, c2) * at(r2, c1));
        }
}

Vec3 VertexPlacement::Position(const float* p) const
{
    float moved[3];
    for (int r = 0; r < 3; ++r)
        moved[r] = float(matrix_[r][0] * p[0] + matrix_[r][1] * p[1] + matrix_[r][2] * p[2] +
                         matrix_[r][3]);
    return orientation_(moved);
}

Vec3 VertexPlacement::Normal(const float* n) const
{
    float turned[3];
    for (int r = 0; r < 3; ++r)
        turned[r] = float(cofactor_[r][0] * n[0] + cofactor_[r][1] * n[1] + cofactor_[r][2] * n[2]);
    // The cofactors carry the node's scale, so the length has to be brought back to 1.
    return UnitNormal(orientation_(turned));
}

Vec3 UnitNormal(Vec3 normal)
{
    // A zero normal has no direction to keep, so it becomes straight up instead of being divided
    // by its length.
    return Length(normal) > 0 ? Normalize(normal) : Vec3{0, 1, 0};
}

void ReverseWindings(std::vector<uint32_t>& triangles)
{
    // The first corner stays in place: (0, 1, 2) becomes (0, 2, 1).
    for (size_t t = 0; t + 2 < triangles.size(); t += 3)
        std::swap(triangles[t + 1], triangles[t + 2]);
}

std::string CheckImportOptions(const ImportOptions& options)
{
    // Written as a negated comparison so that NaN is refused too.
    if (!(options.scale > 0))
        return "the scale must be positive";
    // A fitted height of 0 passes, and PlaceModel then uses the scale option.
    if (!std::isfinite(options.rotateYDegrees) || !(options.fitHeight >= 0))
        return "the turn must be a finite number and the fitted height positive";
    return std::string();
}

bool PlaceModel(BuiltMesh& mesh, const ImportOptions& options)
{
    float scale = options.scale;
    Vec3 offset = options.offset;
    if (options.fitHeight > 0) {
        Vec3 low{INFINITY, INFINITY, INFINITY}, high{-INFINITY, -INFINITY, -INFINITY};
        for (const MeshFileVertex& v : mesh.vertices) {
            low = {std::fmin(low.x, v.position[0]), std::fmin(low.y, v.position[1]),
                   std::fmin(low.z, v.position[2])};
            high = {std::fmax(high.x, v.position[0]), std::fmax(high.y, v.position[1]),
                    std::fmax(high.z, v.position[2])};
        }
        // An empty mesh still has its infinite bounds and fails here, as a flat one does, before
        // any vertex is changed.
        if (!(high.y > low.y))
            return false;
        // The fitted scale replaces the scale option, while the offset option is still added. For
        // heights from 2 to 6 fitted to 2, the scale is 0.5 and the y offset -2 * 0.5 - 1 = -2, so
        // the model spans -1 to 1.
        scale = options.fitHeight / (high.y - low.y);
        // Moved after scaling: the centre of x and z to 0, the bottom to -1.
        offset = offset + Vec3{-(low.x + high.x) / 2, -low.y, -(low.z + high.z) / 2} * scale +
                 Vec3{0, -1, 0};
    }
    for (MeshFileVertex& v : mesh.vertices) {
        const Vec3 p = PositionOf(v) * scale + offset;
        v.position[0] = p.x;
        v.position[1] = p.y;
        v.position[2] = p.z;
    }
    return true;
}

std::vector<Vec3> SmoothNormals(const std::vector<Vec3>& positions,
                                const std::vector<uint32_t>& corners)
{
    std::vector<Vec3> smooth(positions.size());
    for (size_t c = 0; c + 2 < corners.size(); c += 3) {
        Vec3 p[3];
        for (int k = 0; k < 3; ++k)
            p[k] = positions[corners[c + k]];
        // Made unit length so that a triangle's area does not weigh in the sum; its direction
        // follows the winding.
        const Vec3 n = Normalize(Cross(p[1] - p[0], p[2] - p[0]));
        for (int k = 0; k < 3; ++k) {
            const Vec3 toNext = Normalize(p[(k + 1) % 3] - p[k]);
            const Vec3 toPrevious = Normalize(p[(k + 2) % 3] - p[k]);
            // Rounding can push the dot product just past 1, where acos would give NaN.
            const float angle =
                std::acos(std::fmax(-1.0f, std::fmin(1.0f, Dot(toNext, toPrevious))));
            // Weighting by the corner's angle makes the result independent of how a face is cut: a
            // square's corner counts as 90 degrees whether one triangle or two 45 degree ones meet
            // there.
            smooth[corners[c + k]] += n * angle;
        }
    }
    return smooth;
}

int MostCoveringMaterial(const std::vector<size_t>& triangles, const std::vector<bool>& eligible)
{
    int best = -1;
    // The strict comparison keeps the earlier material on a tie: counts 5, 9, 9 give 1. Materials
    // without triangles are passed over, so -1 can come back.
    for (size_t m = 0; m < triangles.size() && m < eligible.size(); ++m)
        if (eligible[m] && triangles[m] > 0 && (best < 0 || triangles[m] > triangles[size_t(best)]))
            best = int(m);
    return best;
}

int TiedMaterial(const std::vector<size_t>& triangles, const std::vector<bool>& eligible,
                 int chosen)
{
    if (chosen < 0)
        return -1;
    // Finds the lowest other index with the same count: for 5, 9, 9 with 1 chosen, that is 2.
    for (size_t m = 0; m < triangles.size() && m < eligible.size(); ++m)
        if (int(m) != chosen && eligible[m] && triangles[m] == triangles[size_t(chosen)])
            return int(m);
    return -1;
}
