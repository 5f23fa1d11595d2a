#include "tools/meshbuild/Primitives.h"

namespace {

MeshFileVertex MakeVertex(Vec3 position, Vec3 normal, float u, float v)
{
    return {
        {position.x, position.y, position.z}, {normal.x, normal.y, normal.z}, {u, v}, {1, 1, 1}, 0};
}

// A quad seen from its front with corners top-left, top-right, bottom-right,
// bottom-left: clockwise, so two clockwise triangles.
void AddQuad(BuiltMesh& mesh, uint32_t topLeft, uint32_t topRight, uint32_t bottomRight,
             uint32_t bottomLeft)
{
    mesh.indices.insert(mesh.indices.end(),
                        {topLeft, topRight, bottomRight, topLeft, bottomRight, bottomLeft});
}

}  // namespace

BuiltMesh BuildCube()
{
    BuiltMesh mesh;
    // Each face: its normal, and the directions of "right" and "up" as seen
    // from outside, so that the corners come out clockwise from the front.
    struct Face {
        Vec3 normal, right, up;
    };
    const Face faces[] = {
        {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
    };
    for (const Face& face : faces) {
        const uint32_t base = uint32_t(mesh.vertices.size());
        const Vec3 centre = face.normal * 0.5f;
        mesh.vertices.push_back(
            MakeVertex(centre - face.right * 0.5f + face.up * 0.5f, face.normal, 0, 0));
        mesh.vertices.push_back(
            MakeVertex(centre + face.right * 0.5f + face.up * 0.5f, face.normal, 1, 0));
        mesh.vertices.push_back(
            MakeVertex(centre + face.right * 0.5f - face.up * 0.5f, face.normal, 1, 1));
        mesh.vertices.push_back(
            MakeVertex(centre - face.right * 0.5f - face.up * 0.5f, face.normal, 0, 1));
        AddQuad(mesh, base, base + 1, base + 2, base + 3);
    }
    return mesh;
}

BuiltMesh BuildPlane(const PlaneOptions& options)
{
    BuiltMesh mesh;
    const int n = options.cells;
    const float half = options.size / 2;
    for (int row = 0; row <= n; ++row) {
        for (int column = 0; column <= n; ++column) {
            const float s = float(column) / n, t = float(row) / n;
            // Row 0 is the far edge (+z), so that v grows towards the viewer
            // as it grows down a picture of the ground.
            const Vec3 position{-half + s * options.size, options.height, half - t * options.size};
            mesh.vertices.push_back(
                MakeVertex(position, {0, 1, 0}, s * options.repeats, t * options.repeats));
        }
    }
    for (int row = 0; row < n; ++row) {
        for (int column = 0; column < n; ++column) {
            const uint32_t topLeft = uint32_t(row * (n + 1) + column);
            // Seen from above, "up" on the page is +z: row 0 is at the top.
            AddQuad(mesh, topLeft, topLeft + 1, topLeft + n + 2, topLeft + n + 1);
        }
    }
    return mesh;
}
