#include "tools/meshbuild/CatModel.h"

#include "tools/meshbuild/SweptSurface.h"

#include <cmath>

namespace {

constexpr float kFurTile = 0.6f;   // units of cat covered by one repeat of the fur texture
constexpr float kBodyTurn = 1.1f;  // radians

const Vec3 kWhite{1, 1, 1};
const Vec3 kDark{0.05f, 0.04f, 0.04f};
const Vec3 kPink{1.0f, 0.62f, 0.95f};

// A deterministic stream of numbers from the seed (SplitMix32).
class Variation {
public:
    explicit Variation(uint32_t seed) : state_(seed) {}
    // A factor near 1, from 1 - spread to 1 + spread.
    float Factor(float spread) { return 1.0f + spread * (2.0f * Unit() - 1.0f); }
    float Unit()
    {
        uint32_t z = (state_ += 0x9E3779B9u);
        z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
        z = (z ^ (z >> 13)) * 0xC2B2AE35u;
        z ^= z >> 16;
        return float(z >> 8) / 16777216.0f;
    }

private:
    uint32_t state_;
};

SurfaceLook Fur(float radiusU, float radiusV)
{
    SurfaceLook look;
    look.uRepeats = RepeatsAround(radiusU, radiusV, kFurTile);
    return look;
}

// A detail that shows one even patch of the fur, tinted.
SurfaceLook Detail(Vec3 color)
{
    SurfaceLook look;
    look.color = color;
    look.fixedTexcoord = true;
    look.u = kDetailTexcoord[0];
    look.v = kDetailTexcoord[1];
    return look;
}

void AddEllipsoid(BuiltMesh& cat, Vec3 centre, Vec3 axis0, Vec3 axis1, Vec3 poleAxis, int rings,
                  int segments, const SurfaceLook& look)
{
    Append(cat, SweepRings(EllipsoidRings(centre, axis0, axis1, poleAxis, rings, kFurTile),
                           segments, look));
}

// An ellipsoid standing on the y axis with radii rx, ry, rz.
void AddBlob(BuiltMesh& cat, Vec3 centre, float rx, float ry, float rz, int rings, int segments,
             const SurfaceLook& look)
{
    AddEllipsoid(cat, centre, {rx, 0, 0}, {0, 0, rz}, {0, ry, 0}, rings, segments, look);
}

struct Head {
    Vec3 centre;
    float rx, ry, rz;

    // The point of the head's surface in front of (x, y), and the outward
    // normal there.
    void Front(float x, float y, Vec3& point, Vec3& normal) const
    {
        const float dx = x / rx, dy = (y - centre.y) / ry;
        const float dz = -std::sqrt(std::fmax(0.0f, 1.0f - dx * dx - dy * dy));
        point = {x, y, centre.z + dz * rz};
        normal = Normalize({dx / rx, dy / ry, dz / rz});
    }
};

// Turns a part about the vertical line through `pivot`; positive angles turn
// +z towards +x.
void TurnAboutY(BuiltMesh& mesh, Vec3 pivot, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    for (MeshFileVertex& v : mesh.vertices) {
        const float x = v.position[0] - pivot.x, z = v.position[2] - pivot.z;
        v.position[0] = pivot.x + c * x + s * z;
        v.position[2] = pivot.z - s * x + c * z;
        const float nx = v.normal[0], nz = v.normal[2];
        v.normal[0] = c * nx + s * nz;
        v.normal[2] = -s * nx + c * nz;
    }
}

}  // namespace

BuiltMesh BuildCat(uint32_t seed)
{
    Variation vary(seed);
    const float bodyLength = 0.68f * vary.Factor(0.05f);
    const float bodyGirth = vary.Factor(0.04f);
    const float headSize = vary.Factor(0.03f);
    const float earLength = vary.Factor(0.06f);
    const float tailSwing = vary.Factor(0.1f);

    // The body stands turned to one side, so that from the front its flank,
    // all four legs and the tail show; the head looks straight ahead.
    BuiltMesh cat;
    // Body: a long ellipsoid with a deeper chest in front and haunches behind.
    AddEllipsoid(cat, {0, -0.17f, 0.3f}, {0.33f * bodyGirth, 0, 0}, {0, 0.31f * bodyGirth, 0},
                 {0, 0, bodyLength}, 24, 28, Fur(0.33f, 0.31f));
    AddEllipsoid(cat, {0, -0.07f, -0.2f}, {0.3f * bodyGirth, 0, 0}, {0, 0.34f, 0}, {0, 0, 0.32f},
                 18, 24, Fur(0.3f, 0.34f));
    for (float side : {-1.0f, 1.0f})
        AddBlob(cat, {side * 0.17f, -0.25f, 0.72f}, 0.16f, 0.28f, 0.25f, 18, 24, Fur(0.16f, 0.25f));

    // Legs, straight in front, bent at the hock behind, each on a paw whose
    // sole touches y = -1.
    for (float side : {-1.0f, 1.0f}) {
        const float x = side * 0.15f;
        Append(cat,
               SweepRings(TubeRings({{x, -0.2f, -0.22f}, {x, -0.58f, -0.24f}, {x, -0.9f, -0.26f}},
                                    0.11f, 0.085f, 16, 4, 1.0f, 1.0f, kFurTile),
                          20, Fur(0.1f, 0.1f)));
        AddBlob(cat, {x, -0.95f, -0.3f}, 0.095f, 0.05f, 0.12f, 10, 18, Fur(0.095f, 0.12f));

        const float hx = side * 0.17f;
        Append(cat,
               SweepRings(TubeRings({{hx, -0.36f, 0.74f}, {hx, -0.65f, 0.85f}, {hx, -0.9f, 0.74f}},
                                    0.105f, 0.08f, 16, 4, 1.0f, 1.0f, kFurTile),
                          20, Fur(0.095f, 0.095f)));
        AddBlob(cat, {hx, -0.95f, 0.7f}, 0.095f, 0.05f, 0.12f, 10, 18, Fur(0.095f, 0.12f));
    }

    // Tail: up from the rump and curling forwards over the back.
    Append(cat, SweepRings(TubeRings({{0, -0.06f, 0.94f},
                                      {-0.04f * tailSwing, 0.22f, 1.14f},
                                      {-0.12f * tailSwing, 0.5f, 1.2f},
                                      {-0.2f * tailSwing, 0.78f, 1.1f},
                                      {-0.22f * tailSwing, 0.94f, 0.9f}},
                                     0.075f, 0.055f, 28, 4, 1.0f, 1.4f, kFurTile),
                           16, Fur(0.075f, 0.075f)));

    TurnAboutY(cat, {0, 0, -0.2f}, kBodyTurn * vary.Factor(0.1f));

    // Neck and head.
    Append(cat, SweepRings(TubeRings({{0, -0.04f, -0.28f}, {0, 0.28f, -0.45f}}, 0.21f, 0.2f, 8, 4,
                                     1.0f, 1.0f, kFurTile),
                           24, Fur(0.21f, 0.21f)));
    const Head head{{0, 0.42f, -0.5f}, 0.38f * headSize, 0.33f * headSize, 0.33f * headSize};
    AddBlob(cat, head.centre, head.rx, head.ry, head.rz, 24, 32, Fur(head.rx, head.rz));
    for (float side : {-1.0f, 1.0f})
        AddBlob(cat, {side * 0.15f, 0.33f, -0.62f}, 0.2f, 0.16f, 0.2f, 14, 20, Fur(0.2f, 0.2f));
    for (float side : {-1.0f, 1.0f})
        AddBlob(cat, {side * 0.068f, 0.3f, -0.79f}, 0.085f, 0.07f, 0.075f, 12, 18,
                Fur(0.085f, 0.075f));
    AddBlob(cat, {0, 0.225f, -0.76f}, 0.07f, 0.05f, 0.06f, 10, 16, Fur(0.07f, 0.06f));
    AddEllipsoid(cat, {0, 0.37f, -0.865f}, {0.052f, 0, 0}, {0, 0.036f, 0}, {0, 0, 0.035f}, 10, 16,
                 Detail(kPink));

    // Eyes: dark almonds set into the face, turned up at the outer corners,
    // each with a small catch-light.
    for (float side : {-1.0f, 1.0f}) {
        Vec3 point, normal;
        head.Front(side * 0.15f, 0.48f, point, normal);
        const float tilt = 0.2f * side;
        const Vec3 across = Normalize(Cross({0, 1, 0}, normal));
        const Vec3 up = Normalize(Cross(normal, across));
        const Vec3 u = across * std::cos(tilt) + up * std::sin(tilt);
        const Vec3 v = up * std::cos(tilt) - across * std::sin(tilt);
        const Vec3 centre = point - normal * 0.012f;
        AddEllipsoid(cat, centre, u * 0.085f, v * 0.064f, normal * 0.035f, 12, 20, Detail(kDark));
        AddEllipsoid(cat, centre + normal * 0.03f + u * (0.022f * side) + v * 0.022f, u * 0.014f,
                     v * 0.014f, normal * 0.01f, 6, 10, Detail(kWhite));
    }

    // Ears: flattened cones leaning outwards, with pink insides.
    for (float side : {-1.0f, 1.0f}) {
        const Vec3 base{side * 0.2f, 0.66f, -0.47f};
        const Vec3 tip{side * (0.2f + 0.11f * earLength), 0.66f + 0.34f * earLength, -0.5f};
        Append(cat, SweepRings(TubeRings({base, tip}, 0.15f, 0.012f, 10, 4, 0.6f, 1.0f, kFurTile,
                                         0.42f, {0, 0, 1}),
                               20, Fur(0.15f, 0.06f)));
        const Vec3 inward{0, -0.02f, -0.05f};
        Append(cat, SweepRings(TubeRings({base + inward + Vec3{0, 0.04f, 0},
                                          Lerp(base, tip, 0.85f) + inward * 0.5f},
                                         0.1f, 0.01f, 8, 3, 0.4f, 1.0f, kFurTile, 0.3f, {0, 0, 1}),
                               16, Detail(kPink)));
    }

    // Centre the cat across x, where the scene puts two of them side by
    // side, and stand its lowest point, the soles of the paws, on y = -1.
    float low = 1e9f, high = -1e9f, bottom = 1e9f;
    for (const MeshFileVertex& v : cat.vertices) {
        low = std::fmin(low, v.position[0]);
        high = std::fmax(high, v.position[0]);
        bottom = std::fmin(bottom, v.position[1]);
    }
    for (MeshFileVertex& v : cat.vertices) {
        v.position[0] -= (low + high) / 2;
        v.position[1] += -1.0f - bottom;
    }
    return cat;
}
