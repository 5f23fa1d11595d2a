/*
 * Runs OBJ models, from fixture files or from text in the test, through the importer and checks
 * the mesh or the exact error that comes back. The helpers turn a mesh into numbers that do not
 * depend on how a polygon was split: its area, its highest vertex and the count of triangles
 * facing inwards. Import and ImportText record an import error as a test failure and still return
 * the mesh, so tests check the triangle count before they look closer. The expectations rest on
 * one conversion: the file's right-handed space becomes left-handed by mirroring z, which also
 * reverses the winding and flips the normals.
 */
#include "tests/native/support/MeshBounds.h"
#include "tools/meshbuild/MeshOptimize.h"
#include "tools/meshbuild/ObjImport.h"
#include "tools/meshbuild/ShippedMeshes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

std::string Fixture(const std::string& name)
{
    return std::string(MYGAME_FIXTURES_DIR) + "/" + name;
}

BuiltMesh Import(const std::string& fixture, const ImportOptions& options = ImportOptions())
{
    // An ASSERT macro cannot be used in a function that returns a value, so a failed import is
    // recorded here and the caller carries on with whatever the mesh holds.
    BuiltMesh mesh;
    const std::string error = ImportObjFile(Fixture(fixture), options, mesh);
    EXPECT_EQ(error, "") << fixture;
    return mesh;
}

float TotalArea(const BuiltMesh& mesh)
{
    // The winding normal is as long as twice the triangle's area, hence the halving. Lengths have
    // no sign, so triangles that overlap push the sum above the polygon's true area instead of
    // cancelling out.
    float area = 0;
    for (size_t t = 0; t < mesh.TriangleCount(); ++t)
        area += Length(WindingNormal(mesh, t)) / 2;
    return area;
}

// The triangles of a convex model whose winding faces into it.
size_t CountInwardTriangles(const BuiltMesh& mesh)
{
    // This works when the centre of the bounds lies inside the model. The plane of a face is
    // equally far from that centre whichever corner is taken, so the first corner will do.
    const Vec3 centre = BoundsOf(mesh).Centre();
    size_t count = 0;
    for (size_t t = 0; t < mesh.TriangleCount(); ++t) {
        const Vec3 corner = PositionOf(mesh.vertices[mesh.indices[3 * t]]);
        // The comparison includes zero, so a triangle without area, whose normal is zero, is
        // counted as a fault too.
        count += Dot(WindingNormal(mesh, t), corner - centre) <= 0;
    }
    return count;
}

// The highest vertex: the pyramid's tip.
Vec3 Top(const BuiltMesh& mesh)
{
    // Starts far below any model used here; an empty mesh returns this start value. Among equally
    // high vertices the first one wins.
    Vec3 top{0, -1e30f, 0};
    for (const MeshFileVertex& v : mesh.vertices)
        if (v.position[1] > top.y)
            top = PositionOf(v);
    return top;
}

BuiltMesh ImportText(const std::string& text)
{
    BuiltMesh mesh;
    EXPECT_EQ(ImportObjText(text, "t.obj", ImportOptions(), mesh), "") << text;
    return mesh;
}

}  // namespace

TEST(ObjImport, QuadComesOverWithZTheWindingAndVFlipped)
{
    BuiltMesh quad = Import("quad.obj");
    ASSERT_EQ(quad.TriangleCount(), 2u);
    EXPECT_EQ(CountMisorientedTriangles(quad), 0u);
    for (size_t t = 0; t < quad.TriangleCount(); ++t)
        EXPECT_LT(WindingNormal(quad, t).z, 0) << "the front now faces -z";
    for (const MeshFileVertex& v : quad.vertices) {
        EXPECT_EQ(NormalOf(v).z, -1.0f);
        EXPECT_EQ(v.position[2], 0.0f);
        // OBJ's v grows upwards: the bottom edge (y = 0) had v = 0.
        EXPECT_EQ(v.texcoord[0], v.position[0]);
        // A corner at y = 1 had v = 1 in the file and must have 0 here.
        EXPECT_EQ(v.texcoord[1], 1.0f - v.position[1]);
        EXPECT_EQ(v.color[0] + v.color[1] + v.color[2], 3.0f) << "white without colours";
    }
    // The two triangles have six corners between them. Welding must leave one vertex for each
    // corner of the quad, without second copies along the shared diagonal.
    WeldAndOptimize(quad);
    EXPECT_EQ(quad.vertices.size(), 4u);
}

TEST(ObjImport, CubeKeepsItsNormalsFlippedAndFacesOutwards)
{
    const BuiltMesh cube = Import("cube.obj");
    ASSERT_EQ(cube.TriangleCount(), 12u);
    EXPECT_EQ(CountMisorientedTriangles(cube), 0u);
    for (size_t t = 0; t < cube.TriangleCount(); ++t) {
        // The cube spans -1 to 1 around the origin, so a corner's position also serves as a
        // direction that points outwards. The three normals must match the face's own direction,
        // which shows that they were flipped together with the winding.
        const Vec3 winding = Normalize(WindingNormal(cube, t));
        EXPECT_GT(Dot(winding, PositionOf(cube.vertices[cube.indices[3 * t]])), 0) << t;
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(Dot(winding, NormalOf(cube.vertices[cube.indices[3 * t + k]])), 1.0f,
                        1e-6f);
    }
}

TEST(ObjImport, CubeWithoutNormalsGetsSmoothOnesAndIgnoresMaterialLines)
{
    const BuiltMesh cube = Import("cube-no-normals.obj");
    ASSERT_EQ(cube.TriangleCount(), 12u);
    EXPECT_EQ(CountMisorientedTriangles(cube), 0u);
    for (const MeshFileVertex& v : cube.vertices) {
        // Three faces of equal area meet at each corner.
        const Vec3 corner = Normalize(PositionOf(v));
        // The expected normal is the cube's diagonal through that corner. A sum that counted
        // triangles instead of faces could lean to one side, because a split face can bring one or
        // two triangles to a corner.
        EXPECT_NEAR(Dot(NormalOf(v), corner), 1.0f, 1e-5f);
    }
}

TEST(ObjImport, PolygonBecomesAFanOfTrianglesAndRelativeIndicesWork)
{
    const BuiltMesh pentagon = Import("pentagon.obj");
    // A polygon of n corners is split into n - 2 triangles, here 5 - 2 = 3.
    ASSERT_EQ(pentagon.TriangleCount(), 3u);
    EXPECT_EQ(CountMisorientedTriangles(pentagon), 0u);
    for (size_t t = 0; t < pentagon.TriangleCount(); ++t)
        EXPECT_LT(WindingNormal(pentagon, t).z, 0);
    for (const MeshFileVertex& v : pentagon.vertices)
        EXPECT_NEAR(NormalOf(v).z, -1.0f, 1e-6f);
    // The shoelace area of (0,0) (2,0) (3,1.5) (1,2.5) (-1,1.5).
    EXPECT_NEAR(TotalArea(pentagon), 6.5f, 1e-5f);
}

TEST(ObjImport, ConcavePolygonsAreSplitIntoEarsThatCoverThemOnceFacingTheirWay)
{
    // The ring between radii 1 and 2 in 32 segments, one face of 66 corners.
    const BuiltMesh ring = Import("keyhole-ring.obj");
    // The outline runs round both circles and crosses the bridge between them twice, so each loop
    // repeats its starting corner: 2 * 33 = 66 corners and 66 - 2 = 64 triangles.
    EXPECT_EQ(ring.TriangleCount(), 64u);
    // A regular polygon of 32 sides and radius r has the area 16 * r * r * sin(2 * pi / 32). The
    // ring is the one with r = 2 less the one with r = 1, which leaves the factor 4 - 1.
    EXPECT_NEAR(TotalArea(ring), 16 * std::sin(2 * 3.14159265f / 32) * (4 - 1), 1e-4f);
    EXPECT_EQ(CountMisorientedTriangles(ring), 0u);
    for (size_t t = 0; t < ring.TriangleCount(); ++t)
        EXPECT_LT(WindingNormal(ring, t).z, 0) << "the front now faces -z: triangle " << t;

    // An L with its own normal, and the reflex corner first, where a fan
    // from corner 0 would cover the notch.
    const BuiltMesh l = ImportText(
        "v 1 1 0\nv 1 3 0\nv 0 3 0\nv 0 0 0\nv 2 0 0\nv 2 1 0\n"
        "vn 0 0 1\nf 1//1 2//1 3//1 4//1 5//1 6//1\n");
    // Six corners give four triangles. The area is an upright of 1 by 3 plus a foot of 1 by 1, so
    // 4.
    EXPECT_EQ(l.TriangleCount(), 4u);
    EXPECT_NEAR(TotalArea(l), 4.0f, 1e-5f);
    EXPECT_EQ(CountMisorientedTriangles(l), 0u);

    // More corners than tinyobjloader's byte for a face's count holds.
    std::string circle, face = "f";
    // Kept in a byte, a count of 300 would wrap to 300 - 256 = 44.
    for (int i = 0; i < 300; ++i) {
        circle += "v " + std::to_string(std::cos(2 * 3.14159265 * i / 300)) + " " +
                  std::to_string(std::sin(2 * 3.14159265 * i / 300)) + " 0\n";
        face += " " + std::to_string(i + 1);
    }
    // The small face behind the large one shows that reading goes on at the right place after it:
    // 298 triangles for the disc and one more.
    const BuiltMesh disc = ImportText(circle + face + "\nf 1 2 3\n");
    EXPECT_EQ(disc.TriangleCount(), 298u + 1);
    EXPECT_EQ(CountMisorientedTriangles(disc), 0u);
}

TEST(ObjImport, AFaceThatCrossesItselfIsStillSplitWithAWarningThatNamesItsLine)
{
    const std::string square = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";
    BuiltMesh mesh;
    // The text from before must be gone after an import without problems, so the importer has to
    // clear the warning itself.
    std::string warning = "left over";
    ASSERT_EQ(ImportObjText(square + "f 1 2 3 4\n", "t.obj", ImportOptions(), mesh, &warning), "");
    EXPECT_EQ(warning, "");
    ASSERT_EQ(
        ImportObjText(square + "v 4 0 0\nv 0 1 0\nv 1 2 0\nf 1 2 3 4\n\nf 1 5 6 7\nf -7 -3 -2 -1\n"
                               "f 5 6 7 1\n",
                      "t.obj", ImportOptions(), mesh, &warning),
        "");
    EXPECT_EQ(warning,
              "t.obj:10: the face crosses itself or is far from flat, so its triangles may "
              "overlap (and 2 faces more)");
    EXPECT_GE(mesh.TriangleCount(), 2u + 3) << "each bow tie keeps a triangle at least";
    EXPECT_LE(mesh.TriangleCount(), 2u + 3 * 2);
}

// A Z-up model in centimetres: a pyramid whose tip leans towards its front
// (-y in the file). Standing it up is a turn (the winding stays), then the
// flip into the left-handed space mirrors (the winding is reversed): the
// pyramid must still face outwards and its normals agree.
TEST(ObjImport, UpTurnAndFitStandTheModelUpFacingOutwards)
{
    const float catHeight = ShippedCatHeight();
    EXPECT_GT(catHeight, 1.8f);
    EXPECT_LT(catHeight, 2.2f);
    const struct {
        const char* name;
        UpAxis up;
        float degrees;
        bool fit;
        Vec3 offset;
        Vec3 top;  // where the tip ends
        float height;
    } cases[] = {
        {"Z-up", UpAxis::kZ, 0, false, {}, {0, 150, -25}, 150},
        {"Z-up, turned 90 degrees", UpAxis::kZ, 90, false, {}, {-25, 150, 0}, 150},
        {"Z-up, turned -90 degrees", UpAxis::kZ, -90, false, {}, {25, 150, 0}, 150},
        {"Z-up, fitted",
         UpAxis::kZ,
         0,
         true,
         {},
         {0, catHeight - 1, -25 * catHeight / 150},
         catHeight},
        {"Z-up, turned, fitted and moved",
         UpAxis::kZ,
         180,
         true,
         {3, 1, -2},
         {3, catHeight, -2 + 25 * catHeight / 150},
         catHeight},
    };
    // The tip is 150 high and leans 25 towards -z once the model stands. A quarter turn takes that
    // lean to -x, and a half turn takes it to +z. Fitting scales by catHeight / 150, so the lean
    // shrinks by the same factor.
    for (const auto& c : cases) {
        ImportOptions options;
        options.up = c.up;
        options.rotateYDegrees = c.degrees;
        options.fitHeight = c.fit ? catHeight : 0;
        options.offset = c.offset;
        const BuiltMesh pyramid = Import("zup-pyramid.obj", options);
        ASSERT_EQ(pyramid.TriangleCount(), 6u) << c.name;
        EXPECT_EQ(CountInwardTriangles(pyramid), 0u) << c.name;
        EXPECT_EQ(CountMisorientedTriangles(pyramid), 0u) << c.name;
        const Vec3 top = Top(pyramid);
        // The tolerance follows the size of the model: 0.015 for a height of 150, but about 0.0002
        // for a fitted one.
        const float tolerance = 1e-4f * c.height;
        EXPECT_NEAR(top.x, c.top.x, tolerance) << c.name;
        EXPECT_NEAR(top.y, c.top.y, tolerance) << c.name;
        EXPECT_NEAR(top.z, c.top.z, tolerance) << c.name;
        const Bounds b = BoundsOf(pyramid);
        EXPECT_NEAR(b.high.y - b.low.y, c.height, tolerance) << c.name;
        // Fitting puts the lowest point at y = -1 and centres the bounds on x = 0 and z = 0. The
        // offset comes after that, so it shows up here unscaled.
        if (c.fit) {
            EXPECT_NEAR(b.low.y, -1 + c.offset.y, 1e-5f) << c.name;
            EXPECT_NEAR(b.Centre().x, c.offset.x, 1e-5f) << c.name;
            EXPECT_NEAR(b.Centre().z, c.offset.z, 1e-5f) << c.name;
        }
    }

    // This triangle lies flat at y = 0. A fit factor would need a division by its height of 0, so
    // the import must refuse it and leave the mesh empty.
    ImportOptions fit;
    fit.fitHeight = catHeight;
    BuiltMesh mesh;
    EXPECT_EQ(ImportObjText("v 0 0 0\nv 1 0 0\nv 0 0 1\nf 1 2 3\n", "t.obj", fit, mesh),
              "t.obj: the model has no height to fit");
    EXPECT_TRUE(mesh.vertices.empty());
}

TEST(ObjImport, UnicodeOtherThanUtf8IsNamedAndAUtf8MarkIsSkipped)
{
    const std::string text = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    // The text is plain ASCII, so a zero byte after each character makes it little-endian UTF-16,
    // and a zero byte before it makes it big-endian.
    std::string little, big;
    for (char c : text) {
        // The braces choose the constructor that takes a list of characters, so the zero is stored
        // as a second byte and does not end the string.
        little += std::string{c, 0};
        big += std::string{0, c};
    }
    const struct {
        std::string bytes;
        std::string error;
    } cases[] = {
        {"\xFF\xFE" + little,
         "t.obj is UTF-16 text (little-endian, with a byte-order mark); an OBJ file must be UTF-8 "
         "or ASCII"},
        {"\xFE\xFF" + big,
         "t.obj is UTF-16 text (big-endian, with a byte-order mark); an OBJ file must be UTF-8 or "
         "ASCII"},
        {little, "t.obj is UTF-16 text (little-endian); an OBJ file must be UTF-8 or ASCII"},
        {big, "t.obj is UTF-16 text (big-endian); an OBJ file must be UTF-8 or ASCII"},
        {"\xEF\xBB\xBF" + text, ""},
        {"# caf\xC3\xA9\n" + text, ""},
    };
    // UTF-16 must be recognised without its mark as well. Text that is really UTF-8 passes, both
    // behind a mark and with a character outside ASCII in a comment.
    for (const auto& c : cases) {
        BuiltMesh mesh;
        EXPECT_EQ(ImportObjText(c.bytes, "t.obj", ImportOptions(), mesh), c.error) << c.bytes;
        EXPECT_EQ(mesh.TriangleCount(), c.error.empty() ? 1u : 0u);
    }
}

TEST(ObjImport, ScaleOffsetAndColorOptions)
{
    ImportOptions options;
    options.scale = 2;
    options.offset = {1, 2, 3};
    options.uniformColor = true;
    options.color = {0.5f, 0.25f, 1};
    const BuiltMesh cube = Import("cube.obj", options);
    for (const MeshFileVertex& v : cube.vertices) {
        // The cube's corners are at -1 and 1, so with scale 2 they lie exactly 2 from the offset.
        // Had the offset been scaled too, the centre would be at (2, 4, 6); had it been mirrored,
        // z would be centred on -3.
        EXPECT_EQ(std::fabs(v.position[0] - 1), 2.0f);
        EXPECT_EQ(std::fabs(v.position[1] - 2), 2.0f);
        EXPECT_EQ(std::fabs(v.position[2] - 3), 2.0f);
        EXPECT_EQ(v.color[0], 0.5f);
        EXPECT_EQ(v.color[1], 0.25f);
        EXPECT_EQ(v.color[2], 1.0f);
    }
    EXPECT_EQ(CountMisorientedTriangles(cube), 0u);

    BuiltMesh colored;
    // The three numbers after a position are its colour. One channel is set at each vertex, so the
    // sum is 1, while the default white would give 3.
    ASSERT_EQ(ImportObjText("v 0 0 0 1 0 0\nv 1 0 0 0 1 0\nv 0 1 0 0 0 1\nf 1 2 3\n", "rgb.obj",
                            ImportOptions(), colored),
              "");
    for (const MeshFileVertex& v : colored.vertices)
        EXPECT_EQ(v.color[0] + v.color[1] + v.color[2], 1.0f) << "the file's own colours";
}

TEST(ObjImport, MalformedFilesAreRefusedWithTheFileAndTheLine)
{
    // The same mesh goes through all the refusals below and must be empty after those that check
    // it.
    BuiltMesh mesh;
    const std::string path = Fixture("malformed.obj");
    EXPECT_EQ(ImportObjFile(path, ImportOptions(), mesh), path + ":3: 'zz' is not a number");
    EXPECT_TRUE(mesh.vertices.empty());

    const std::string triangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    struct Case {
        std::string text;
        std::string error;
    } cases[] = {
        {"v 0 0\n", "t.obj:1: 'v' needs 3 to 7 numbers"},
        {"vn 0 1\n", "t.obj:1: 'vn' needs 3 numbers"},
        {"vt\n", "t.obj:1: 'vt' needs 1 to 3 numbers"},
        {triangle + "f 1 2\n", "t.obj:4: a face needs at least three corners"},
        {triangle + "f 1 2 x\n", "t.obj:4: 'x' is not a face corner (v, v/vt, v//vn or v/vt/vn)"},
        {triangle + "f 0 1 2\n", "t.obj:4: '0' is not a face corner (v, v/vt, v//vn or v/vt/vn)"},
        {triangle + "f 1/ 2 3\n", "t.obj:4: '1/' is not a face corner (v, v/vt, v//vn or v/vt/vn)"},
        {triangle + "f 1 2 4\n", "t.obj: a face refers to vertex 4, but the file has 3"},
        {triangle + "f 1 2 -4\n", "t.obj: a face refers to vertex 0, but the file has 3"},
        {triangle + "vt 0 0\nf 1/2 2/1 3/1\n",
         "t.obj: a face refers to texture coordinate 2, but the file has 1"},
        {triangle + "vn 0 0 1\nf 1//1 2//2 3//1\n",
         "t.obj: a face refers to normal 2, but the file has 1"},
        {triangle + "f" +
             [] {
                 std::string corners;
                 // The corners cycle through 1, 2 and 3, which exist, so the count of 65536 is all
                 // that is wrong with this face.
                 for (int i = 0; i < 65536; ++i)
                     corners += " " + std::to_string(i % 3 + 1);
                 return corners;
             }() +
             "\n",
         "t.obj:4: a face has 65536 corners, more than the 65535 that are split into triangles"},
        {triangle + "f\v1 2 3\n",
         "t.obj: a face line cannot be read as it is written (are its words separated by spaces or "
         "tabs?)"},
        {triangle, "t.obj has no faces"},
        {"", "t.obj has no faces"},
        {"v 1e999 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n",
         "t.obj: the mesh has a value that is not a finite number in vertex 0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ImportObjText(c.text, "t.obj", ImportOptions(), mesh), c.error) << c.text;
        EXPECT_TRUE(mesh.vertices.empty());
    }
    ImportOptions flat;
    flat.scale = 0;
    // The message has no file name in front, because the mistake is in the options and not in the
    // model.
    EXPECT_EQ(ImportObjText(triangle + "f 1 2 3\n", "t.obj", flat, mesh),
              "the scale must be positive");
}

TEST(ObjImport, AMissingFileIsNamed)
{
    BuiltMesh mesh;
    const std::string path = Fixture("missing.obj");
    EXPECT_EQ(ImportObjFile(path, ImportOptions(), mesh),
              "cannot open " + path + ": No such file or directory");
}
