/*
 * Checks the meshes the build tool makes and the steps they go through: building, welding and
 * reordering, checking, encoding to bytes, and writing to and reading from a file. The shape tests
 * measure the built cube, ground plane and cat by their bounds, normals, winding and colours. The
 * other tests mostly compare a mesh before and after a step, either as encoded bytes, where order
 * counts, or as a collection of triangles, where it does not. A small quad with known duplicates
 * is the starting point for welding and for the table of broken meshes. Tests share no state; each
 * builds the meshes it needs.
 */
#include "tests/native/support/MeshBounds.h"
#include "tests/native/support/ScratchFolder.h"
#include "tools/meshbuild/CatModel.h"
#include "tools/meshbuild/MeshOptimize.h"
#include "tools/meshbuild/Primitives.h"
#include "tools/meshbuild/ShippedMeshes.h"
#include "tools/texbuild/ProceduralTextures.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <set>

namespace fs = std::filesystem;

namespace {

// Comparing two images compares vertices and indices in one go, in their exact order, so the same
// shape stored in another order counts as different.
std::vector<uint8_t> ImageOf(const BuiltMesh& mesh)
{
    return EncodeMeshImage(mesh.vertices, mesh.indices);
}

// Other tests rely on the exact numbers: seven vertices make 7 the first index out of range, index
// slot 4 belongs to triangle 1, and welding must leave four vertices.
BuiltMesh OneQuad()
{
    // Two triangles of a quad facing -z, each with its own three vertices,
    // and one vertex that no triangle uses.
    const auto vertex = [](float x, float y) {
        // The texture coordinate is derived from the position, so two vertices at one place are
        // equal in every field and can be welded.
        return MeshFileVertex{{x, y, 0}, {0, 0, -1}, {x, 1 - y}, {1, 1, 1}, 0};
    };
    BuiltMesh mesh;
    // Vertices 3 and 4 repeat 0 and 2, and vertex 6 is the unused one.
    mesh.vertices = {vertex(0, 1), vertex(1, 1), vertex(1, 0), vertex(0, 1),
                     vertex(1, 0), vertex(0, 0), vertex(5, 5)};
    mesh.indices = {0, 1, 2, 3, 4, 5};
    return mesh;
}

// Each triangle as its three positions, starting from the smallest so that
// a rotation of the same winding compares equal.
std::multiset<std::array<float, 9>> TrianglesOf(const BuiltMesh& mesh)
{
    // A multiset, because copies of one triangle must each be counted; a set would hide the loss
    // of some of them.
    std::multiset<std::array<float, 9>> triangles;
    for (size_t t = 0; t < mesh.TriangleCount(); ++t) {
        std::array<std::array<float, 3>, 3> corners;
        for (int k = 0; k < 3; ++k) {
            const float* p = mesh.vertices[mesh.indices[3 * t + k]].position;
            corners[k] = {p[0], p[1], p[2]};
        }
        // Corners are compared by x, then y, then z, which gives a starting point that does not
        // depend on how the indices were rotated.
        const int first = int(std::min_element(corners.begin(), corners.end()) - corners.begin());
        std::array<float, 9> key;
        // Walks round from that corner, so the cyclic order is kept: with first = 2 the corners go
        // in as 2, 0, 1. A triangle turned over gets a different key and is noticed.
        for (int k = 0; k < 3; ++k)
            for (int c = 0; c < 3; ++c)
                key[3 * k + c] = corners[(first + k) % 3][c];
        triangles.insert(key);
    }
    return triangles;
}

}  // namespace

TEST(ShippedMeshes, EachRoundTripsThroughTheFileFormatAndPassesTheChecks)
{
    for (const NamedMesh& named : ShippedMeshes()) {
        SCOPED_TRACE(named.name);
        const BuiltMesh mesh = named.make();
        EXPECT_EQ(CheckBuiltMesh(mesh), "");
        const std::vector<uint8_t> image = ImageOf(mesh);
        // Eight bytes of counts, 48 for each vertex and three 4-byte indices for each triangle.
        // The cube, with 24 vertices and 12 triangles, takes 8 + 1152 + 144 = 1304.
        ASSERT_EQ(image.size(), 8 + 48 * mesh.vertices.size() + 12 * mesh.TriangleCount());
        EXPECT_EQ(CheckMeshImage(image.data(), image.size()), "");
        BuiltMesh decoded;
        ASSERT_EQ(DecodeMeshImage(image.data(), image.size(), decoded), "");
        EXPECT_EQ(decoded.indices, mesh.indices);
        // Must hold before the comparison below, which would otherwise read past the end of a
        // shorter decoded array.
        ASSERT_EQ(decoded.vertices.size(), mesh.vertices.size());
        // Compares bytes rather than values, so even the unused float and the sign of a zero have
        // to survive the trip.
        EXPECT_EQ(std::memcmp(decoded.vertices.data(), mesh.vertices.data(),
                              sizeof(MeshFileVertex) * mesh.vertices.size()),
                  0);
    }
}

TEST(ShippedMeshes, EveryTriangleIsWoundAsItsNormalsFaceAndNormalsAreUnitLength)
{
    for (const NamedMesh& named : ShippedMeshes()) {
        SCOPED_TRACE(named.name);
        const BuiltMesh mesh = named.make();
        EXPECT_EQ(CountMisorientedTriangles(mesh), 0u);
        // Asserts, so that the first bad vertex ends the test instead of a large mesh printing a
        // failure for each one.
        for (const MeshFileVertex& v : mesh.vertices)
            ASSERT_NEAR(Length(NormalOf(v)), 1.0f, 1e-4f);
    }
}

TEST(Cube, IsAUnitCubeWithOneOutwardNormalPerFace)
{
    // Relies on the cube being the first of the shipped meshes; a change of their order must be
    // followed here.
    const BuiltMesh cube = ShippedMeshes()[0].make();
    // Six faces of four corners. The faces that meet at a corner need different normals there, so
    // the corner cannot be a single vertex and eight would not do.
    ASSERT_EQ(cube.vertices.size(), 24u);
    ASSERT_EQ(cube.TriangleCount(), 12u);
    const Bounds b = BoundsOf(cube);
    EXPECT_EQ(b.low.x, -0.5f);
    EXPECT_EQ(b.high.z, 0.5f);
    for (size_t t = 0; t < cube.TriangleCount(); ++t) {
        const Vec3 winding = Normalize(WindingNormal(cube, t));
        // The cube is centred on the origin, so for a face pointing outwards the product of its
        // normal and one of its own corners is 0.5; facing inwards it is -0.5.
        const Vec3 corner = PositionOf(cube.vertices[cube.indices[3 * t]]);
        EXPECT_GT(Dot(winding, corner), 0) << "triangle " << t << " faces inwards";
        // The normals stored at all three corners must match the winding's direction, which makes
        // each face flat shaded.
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(Dot(winding, NormalOf(cube.vertices[cube.indices[3 * t + k]])), 1.0f,
                        1e-6f);
    }
}

TEST(Plane, IsAGroundFacingUpAtMinusOneWithARepeatingTexture)
{
    const BuiltMesh plane = BuildPlane();
    const Bounds b = BoundsOf(plane);
    EXPECT_EQ(b.low.y, -1.0f);
    EXPECT_EQ(b.high.y, -1.0f);
    EXPECT_EQ(b.low.x, -30.0f);
    EXPECT_EQ(b.high.z, 30.0f);
    float highestU = 0;
    for (const MeshFileVertex& v : plane.vertices) {
        EXPECT_EQ(NormalOf(v).y, 1.0f);
        // With no channel above 1, a sum of 3 means white, which leaves the texture's colours
        // unchanged.
        EXPECT_EQ(v.color[0] + v.color[1] + v.color[2], 3.0f);
        highestU = std::fmax(highestU, v.texcoord[0]);
    }
    // Far beyond 1, so the texture has to repeat: its 15 copies are spread over a ground 60 units
    // wide.
    EXPECT_EQ(highestU, 15.0f);
    for (size_t t = 0; t < plane.TriangleCount(); ++t)
        ASSERT_GT(WindingNormal(plane, t).y, 0)
            << "seen from above, triangle " << t << " is culled";
}

TEST(Plane, FillsTheLowerPartOfTheViewWhereverTheCameraMoves)
{
    // The camera looks at the origin from z = -10 (60 degrees vertically,
    // 4:3), and the keys move it in x and y.
    const float tanHalf = std::tan(1.0471976f / 2), aspect = 4.0f / 3.0f;
    // The starting place and points out to the sides and upwards, where the view reaches furthest
    // across the ground.
    const Vec3 eyes[] = {{0, 0, -10}, {6, 0, -10},  {-6, 0, -10},
                         {0, 4, -10}, {-6, 4, -10}, {6, 0.2f, -10}};
    for (const Vec3& eye : eyes) {
        const Vec3 forward = Normalize(-eye);
        // The order of the factors matters: looking along +z, (0,1,0) x (0,0,1) is +x, and the
        // next product gives +y for up. Swapping them would mirror the axes.
        const Vec3 right = Normalize(Cross({0, 1, 0}, forward));
        const Vec3 up = Cross(forward, right);
        for (float screenX : {-1.0f, 0.0f, 1.0f}) {
            // The bottom edge of the screen and the line halfway between it and the middle.
            for (float screenY : {-1.0f, -0.5f}) {
                // Not normalized: it goes one unit forward and then sideways and down by the
                // tangent of the half angle, scaled by the place on the screen.
                const Vec3 ray =
                    forward + right * (screenX * tanHalf * aspect) + up * (screenY * tanHalf);
                // A ray that is level or rises would make the division below fail or put the hit
                // behind the camera.
                ASSERT_LT(ray.y, 0);
                // Follows the ray to the height of the ground, y = -1. From (0, 0, -10) with
                // screenX 1 and screenY -0.5, ray.y is about -0.289, the factor about 3.46, and
                // the hit is near x = 2.67, z = -6.54.
                const Vec3 hit = eye + ray * ((-1 - eye.y) / ray.y);
                EXPECT_LE(std::fabs(hit.x), 30.0f)
                    << eye.x << "," << eye.y << " " << screenX << "," << screenY;
                EXPECT_LE(std::fabs(hit.z), 30.0f)
                    << eye.x << "," << eye.y << " " << screenX << "," << screenY;
            }
        }
    }
}

TEST(Cat, StandsOnTheGroundAboutTwoUnitsTallWithinItsPlaceInTheScene)
{
    const BuiltMesh cat = BuildCat(kShippedCatSeed);
    const Bounds b = BoundsOf(cat);
    // The same height as the ground plane, so the feet neither float nor sink.
    EXPECT_NEAR(b.low.y, -1.0f, 1e-5f);
    EXPECT_GT(b.high.y - b.low.y, 1.8f);
    EXPECT_LT(b.high.y - b.low.y, 2.2f);
    // The larger of the reaches to the left and to the right, hence the sign change on the low
    // side.
    EXPECT_LE(std::fmax(-b.low.x, b.high.x), 1.2f);
    EXPECT_GT(cat.TriangleCount(), 2000u) << "too coarse to look smooth";
}

TEST(Cat, FacesTheCameraWithDarkEyesAPinkNoseAndTwoPinkInnerEars)
{
    const BuiltMesh cat = BuildCat(kShippedCatSeed);
    std::vector<const MeshFileVertex*> dark, pink;
    for (const MeshFileVertex& v : cat.vertices) {
        // Sorts vertices by colour alone: nearly black is an eye, full red with less green is
        // pink, and the rest must be pure white, so a new detail colour fails here until it is
        // given a place.
        if (v.color[0] < 0.2f && v.color[1] < 0.2f && v.color[2] < 0.2f)
            dark.push_back(&v);
        else if (v.color[0] == 1 && v.color[1] < 0.8f)
            pink.push_back(&v);
        else
            ASSERT_TRUE(v.color[0] == 1 && v.color[1] == 1 && v.color[2] == 1)
                << "neither fur nor a detail";
    }
    // Needed before the average below, which divides by the number of dark vertices.
    ASSERT_FALSE(dark.empty());
    ASSERT_FALSE(pink.empty());

    // The eyes are at the front, towards -z, one either side of the face's
    // middle.
    Vec3 eyes;
    float frontZ = 1e9f;
    // The mean of the dark vertices, which lies between the two eyes and serves as the middle of
    // the face from here on.
    for (const MeshFileVertex* v : dark)
        eyes += PositionOf(*v) * (1.0f / dark.size());
    for (const MeshFileVertex& v : cat.vertices)
        frontZ = std::fmin(frontZ, v.position[2]);
    EXPECT_LT(eyes.z, frontZ + 0.15f);
    int left = 0, right = 0, middle = 0;
    for (const MeshFileVertex* v : dark) {
        const float across = v->position[0] - eyes.x;
        // The conditional picks one of the three counters itself, not a copy, so the increment
        // lands in the chosen one. Anything within 0.04 of the middle counts as between the eyes.
        ++(across < -0.04f ? left : across > 0.04f ? right : middle);
    }
    EXPECT_GT(left, 0);
    EXPECT_GT(right, 0);
    EXPECT_EQ(middle, 0) << "dark between the eyes";

    // Pink below the eyes is the nose, in the middle and foremost; above
    // them it is the two inner ears, reaching near the top of the cat.
    float noseZ = 1e9f, leftEarTop = -1e9f, rightEarTop = -1e9f;
    for (const MeshFileVertex* v : pink) {
        if (v->position[1] < eyes.y) {
            EXPECT_NEAR(v->position[0], eyes.x, 0.07f) << "nose off the middle of the face";
            noseZ = std::fmin(noseZ, v->position[2]);
        } else if (v->position[0] < eyes.x) {
            leftEarTop = std::fmax(leftEarTop, v->position[1]);
        } else {
            rightEarTop = std::fmax(rightEarTop, v->position[1]);
        }
    }
    // The starting value of 1e9 stays if no pink lies below the eyes, so a missing nose fails here
    // too.
    EXPECT_NEAR(noseZ, frontZ, 0.01f) << "the nose is the front of the cat";
    const float top = BoundsOf(cat).high.y;
    // Likewise an ear with no pink keeps -1e9 and fails.
    EXPECT_GT(leftEarTop, top - 0.25f);
    EXPECT_GT(rightEarTop, top - 0.25f);
}

TEST(Cat, ItsDetailsShowALightEvenPatchOfTheFur)
{
    // The details' colours can only darken the fur: a stripe under the
    // nose would turn it brown.
    size_t details = 0;
    // The loop refers to a member of a temporary mesh, which keeps the whole mesh alive until the
    // loop ends.
    for (const MeshFileVertex& v : BuildCat(kShippedCatSeed).vertices) {
        // Full green marks the fur, as both the dark and the pink details have less.
        if (v.color[1] == 1)
            continue;
        ++details;
        ASSERT_EQ(v.texcoord[0], kDetailTexcoord[0]);
        ASSERT_EQ(v.texcoord[1], kDetailTexcoord[1]);
    }
    // Without this, a cat that had lost its details would pass, as the loop would have checked
    // nothing.
    EXPECT_GT(details, 0u);
    Image fur;
    for (const NamedTexture& texture : ShippedTextures())
        if (texture.name == "fur")
            fur = texture.Make();
    ASSERT_GT(fur.width, 0u);
    const int cx = int(kDetailTexcoord[0] * fur.width), cy = int(kDetailTexcoord[1] * fur.height);
    // A square of 5 by 5 texels, so the neighbours that texture filtering may blend in are bright
    // as well.
    for (int y = cy - 2; y <= cy + 2; ++y)
        for (int x = cx - 2; x <= cx + 2; ++x) {
            const uint8_t* texel = fur.Texel(uint32_t(x), uint32_t(y));
            EXPECT_GE(texel[0], 220) << x << "," << y;
            EXPECT_GE(texel[2], 100) << x << "," << y;
        }
}

TEST(Cat, EveryEdgeIsSharedByTwoTrianglesRunningOppositeWays)
{
    // Closed parts, consistently wound: no holes, no triangle turned over.
    const BuiltMesh cat = BuildCat(kShippedCatSeed);
    // Keyed by the positions of both ends in running order, not by indices: along a seam, vertices
    // at one place may differ in normal or texture coordinate and still have to meet.
    std::map<std::array<float, 6>, int> edges;
    for (size_t t = 0; t < cat.TriangleCount(); ++t) {
        for (int k = 0; k < 3; ++k) {
            const float* a = cat.vertices[cat.indices[3 * t + k]].position;
            const float* b = cat.vertices[cat.indices[3 * t + (k + 1) % 3]].position;
            ++edges[{a[0], a[1], a[2], b[0], b[1], b[2]}];
        }
    }
    size_t unmatched = 0;
    for (const auto& [edge, count] : edges) {
        const auto reverse = edges.find({edge[3], edge[4], edge[5], edge[0], edge[1], edge[2]});
        // A hole leaves an edge with no reverse; a triangle turned over runs the same way as its
        // neighbour and makes a count of 2. Both directions must occur exactly once.
        if (count != 1 || reverse == edges.end() || reverse->second != 1)
            ++unmatched;
    }
    EXPECT_EQ(unmatched, 0u) << "of " << edges.size() << " edges";
}

TEST(Cat, TheSeedVariesTheCatWithinTheSameLimits)
{
    const std::vector<uint8_t> shipped = ImageOf(BuildCat(kShippedCatSeed));
    // Built a second time from the same seed, which must give the same bytes.
    EXPECT_EQ(ImageOf(BuildCat(kShippedCatSeed)), shipped) << "not deterministic";
    for (uint32_t seed : {0u, 1u, 8u, 12345u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(seed);
        const BuiltMesh cat = BuildCat(seed);
        // Shows that the seed has an effect. The shipped seed must therefore stay out of the list
        // above.
        EXPECT_NE(ImageOf(cat), shipped);
        EXPECT_EQ(CheckBuiltMesh(cat), "");
        EXPECT_EQ(CountMisorientedTriangles(cat), 0u);
        const Bounds b = BoundsOf(cat);
        EXPECT_NEAR(b.low.y, -1.0f, 1e-5f);
        // With the feet at -1, a top between 0.8 and 1.2 is the height of 1.8 to 2.2 asked of the
        // shipped cat.
        EXPECT_LT(b.high.y, 1.2f);
        EXPECT_GT(b.high.y, 0.8f);
        EXPECT_LE(std::fmax(-b.low.x, b.high.x), 1.2f);
    }
}

TEST(WeldAndOptimize, WeldsIdenticalVerticesDropsUnusedOnesAndKeepsEveryWinding)
{
    BuiltMesh mesh = OneQuad();
    const auto before = TrianglesOf(mesh);
    WeldAndOptimize(mesh);
    // Of the seven vertices, two are duplicates and one is unused, which leaves four.
    EXPECT_EQ(mesh.vertices.size(), 4u);
    EXPECT_EQ(mesh.TriangleCount(), 2u);
    EXPECT_EQ(TrianglesOf(mesh), before);

    BuiltMesh cat = BuildCat(kShippedCatSeed);
    const auto catBefore = TrianglesOf(cat);
    const size_t vertices = cat.vertices.size();
    WeldAndOptimize(cat);
    // Fewer vertices prove that the welding found something to do, so the comparison of triangles
    // below is not met by a mesh left untouched.
    EXPECT_LT(cat.vertices.size(), vertices) << "the parts' poles and seams share nothing";
    EXPECT_EQ(TrianglesOf(cat), catBefore);
}

// A vertex that many triangles share (a fan's centre, copies of one
// triangle) is ordered another way; every triangle and winding stays.
TEST(WeldAndOptimize, KeepsEveryTriangleOfAFanAndOfCopiesOfOneTriangle)
{
    const auto vertex = [](float x, float y) {
        return MeshFileVertex{{x, y, 0}, {0, 0, -1}, {0, 0}, {1, 1, 1}, 0};
    };
    BuiltMesh fan, copies;
    fan.vertices.push_back(vertex(0, 0));
    // 301 points at steps of 0.02 radians end at 6.0, short of the full circle of about 6.28, so
    // no two points of the rim coincide and welding must keep them all.
    for (int i = 0; i <= 300; ++i)
        fan.vertices.push_back(vertex(std::cos(i * 0.02f), std::sin(i * 0.02f)));
    // Each triangle uses vertex 0, so the centre is shared by 300 of them.
    for (uint32_t i = 1; i <= 300; ++i)
        fan.indices.insert(fan.indices.end(), {0, i + 1, i});
    // Every copy brings its own three vertices. Welding joins them into three that 500 triangles
    // share, while the triangles themselves must not be merged.
    for (uint32_t i = 0; i < 500; ++i) {
        copies.vertices.insert(copies.vertices.end(), {vertex(0, 0), vertex(0, 1), vertex(1, 0)});
        copies.indices.insert(copies.indices.end(), {3 * i, 3 * i + 1, 3 * i + 2});
    }
    for (BuiltMesh* mesh : {&fan, &copies}) {
        const auto before = TrianglesOf(*mesh);
        const size_t triangles = mesh->TriangleCount();
        WeldAndOptimize(*mesh);
        EXPECT_EQ(mesh->TriangleCount(), triangles);
        EXPECT_EQ(TrianglesOf(*mesh), before);
    }
    // The centre and the 301 points of the rim.
    EXPECT_EQ(fan.vertices.size(), 302u);
    EXPECT_EQ(copies.vertices.size(), 3u);
}

TEST(CheckBuiltMesh, RefusesWhatTheProgramCouldNotDrawWithTheReason)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        // A plain function pointer, which a lambda converts to only if it captures nothing; NaN
        // and infinity are therefore passed as arguments.
        void (*change)(BuiltMesh&, float, float);
        const char* reason;  // empty when the mesh is fine
    } cases[] = {
        {"as built", [](BuiltMesh&, float, float) {}, ""},
        {"NaN position", [](BuiltMesh& m, float n, float) { m.vertices[1].position[2] = n; },
         "has a value that is not a finite number in vertex 1"},
        {"infinite normal", [](BuiltMesh& m, float, float i) { m.vertices[2].normal[0] = -i; },
         "not a finite number in vertex 2"},
        {"NaN colour", [](BuiltMesh& m, float n, float) { m.vertices[0].color[2] = n; },
         "not a finite number in vertex 0"},
        {"NaN in the unused float", [](BuiltMesh& m, float n, float) { m.vertices[0].unused = n; },
         ""},
        {"index past the vertices", [](BuiltMesh& m, float, float) { m.indices[4] = 7; },
         "has the index 7 in triangle 1, not below its vertex count 7"},
        {"no triangles", [](BuiltMesh& m, float, float) { m.indices.clear(); },
         "has a triangle count of 0"},
        {"no vertices", [](BuiltMesh& m, float, float) { m = BuiltMesh(); },
         "has a vertex count of 0"},
        {"a triangle and a bit", [](BuiltMesh& m, float, float) { m.indices.resize(4); },
         "has 4 indices, not whole triangles"},
    };
    for (const Case& c : cases) {
        // A new quad for each case, so that one change does not carry over into the next.
        BuiltMesh mesh = OneQuad();
        c.change(mesh, nan, infinity);
        const std::string problem = CheckBuiltMesh(mesh);
        // An empty reason needs its own comparison, because searching for an empty string succeeds
        // in any message.
        if (c.reason[0] == 0)
            EXPECT_EQ(problem, "") << c.what;
        else
            EXPECT_NE(problem.find(c.reason), std::string::npos) << c.what << ": " << problem;
    }
}

TEST(MeshFile, WritesReadsBackAndNamesTheFileInEveryError)
{
    ScratchFolder folder("meshbuild");
    const std::string path = (folder.path / "cube.mesh").string();
    const BuiltMesh cube = BuildCube();
    ASSERT_EQ(WriteMeshFile(path, cube), "");
    BuiltMesh read;
    ASSERT_EQ(ReadMeshFile(path, read), "");
    EXPECT_EQ(ImageOf(read), ImageOf(cube));

    BuiltMesh broken = cube;
    // The cube has 24 vertices, so 99 is out of range and the check made before writing has to
    // refuse it.
    broken.indices[0] = 99;
    const std::string brokenPath = (folder.path / "broken.mesh").string();
    EXPECT_NE(WriteMeshFile(brokenPath, broken).find(brokenPath + " has the index 99"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(brokenPath)) << "a mesh that fails its check is not written";

    const std::string nowhere = (folder.path / "no" / "such" / "x.mesh").string();
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // message begins with these words.
    EXPECT_EQ(WriteMeshFile(nowhere, cube).rfind("cannot create " + nowhere, 0), 0u);
    const std::string missing = (folder.path / "missing.mesh").string();
    EXPECT_EQ(ReadMeshFile(missing, read).rfind("cannot open " + missing, 0), 0u);

    std::vector<uint8_t> image = ImageOf(cube);
    // One byte short of the cube's 1304, which is where the 1303 in the message comes from.
    image.resize(image.size() - 1);
    // Replaces the good file written above; the temporary stream closes it before it is read
    // again.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    EXPECT_NE(ReadMeshFile(path, read).find(path + " is 1303 bytes long"), std::string::npos);
}
