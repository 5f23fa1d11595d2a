#include "tools/meshbuild/MeshOptimize.h"
#include "tools/meshbuild/ObjImport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

std::string Fixture(const std::string& name)
{
    return std::string(MYGAME_FIXTURES_DIR) + "/" + name;
}

BuiltMesh Import(const std::string& fixture, const ObjOptions& options = ObjOptions())
{
    BuiltMesh mesh;
    const std::string error = ImportObjFile(Fixture(fixture), options, mesh);
    EXPECT_EQ(error, "") << fixture;
    return mesh;
}

float TotalArea(const BuiltMesh& mesh)
{
    float area = 0;
    for (size_t t = 0; t < mesh.TriangleCount(); ++t)
        area += Length(WindingNormal(mesh, t)) / 2;
    return area;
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
        EXPECT_EQ(v.texcoord[1], 1.0f - v.position[1]);
        EXPECT_EQ(v.color[0] + v.color[1] + v.color[2], 3.0f) << "white without colours";
    }
    WeldAndOptimize(quad);
    EXPECT_EQ(quad.vertices.size(), 4u);
}

TEST(ObjImport, CubeKeepsItsNormalsFlippedAndFacesOutwards)
{
    const BuiltMesh cube = Import("cube.obj");
    ASSERT_EQ(cube.TriangleCount(), 12u);
    EXPECT_EQ(CountMisorientedTriangles(cube), 0u);
    for (size_t t = 0; t < cube.TriangleCount(); ++t) {
        const Vec3 winding = Normalize(WindingNormal(cube, t));
        EXPECT_GT(Dot(winding, PositionOf(cube.vertices[cube.indices[3 * t]])), 0) << t;
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(Dot(winding, NormalOf(cube.vertices[cube.indices[3 * t + k]])), 1.0f, 1e-6f);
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
        EXPECT_NEAR(Dot(NormalOf(v), corner), 1.0f, 1e-5f);
    }
}

TEST(ObjImport, PolygonBecomesAFanOfTrianglesAndRelativeIndicesWork)
{
    const BuiltMesh pentagon = Import("pentagon.obj");
    ASSERT_EQ(pentagon.TriangleCount(), 3u);
    EXPECT_EQ(CountMisorientedTriangles(pentagon), 0u);
    for (size_t t = 0; t < pentagon.TriangleCount(); ++t)
        EXPECT_LT(WindingNormal(pentagon, t).z, 0);
    for (const MeshFileVertex& v : pentagon.vertices)
        EXPECT_NEAR(NormalOf(v).z, -1.0f, 1e-6f);
    // The shoelace area of (0,0) (2,0) (3,1.5) (1,2.5) (-1,1.5).
    EXPECT_NEAR(TotalArea(pentagon), 6.5f, 1e-5f);
}

TEST(ObjImport, ScaleOffsetAndColourOptions)
{
    ObjOptions options;
    options.scale = 2;
    options.offset = {1, 2, 3};
    options.uniformColour = true;
    options.colour = {0.5f, 0.25f, 1};
    const BuiltMesh cube = Import("cube.obj", options);
    for (const MeshFileVertex& v : cube.vertices) {
        EXPECT_EQ(std::fabs(v.position[0] - 1), 2.0f);
        EXPECT_EQ(std::fabs(v.position[1] - 2), 2.0f);
        EXPECT_EQ(std::fabs(v.position[2] - 3), 2.0f);
        EXPECT_EQ(v.color[0], 0.5f);
        EXPECT_EQ(v.color[1], 0.25f);
        EXPECT_EQ(v.color[2], 1.0f);
    }
    EXPECT_EQ(CountMisorientedTriangles(cube), 0u);

    BuiltMesh coloured;
    ASSERT_EQ(ImportObjText("v 0 0 0 1 0 0\nv 1 0 0 0 1 0\nv 0 1 0 0 0 1\nf 1 2 3\n", "rgb.obj",
                            ObjOptions(), coloured),
              "");
    for (const MeshFileVertex& v : coloured.vertices)
        EXPECT_EQ(v.color[0] + v.color[1] + v.color[2], 1.0f) << "the file's own colours";
}

TEST(ObjImport, MalformedFilesAreRefusedWithTheFileAndTheLine)
{
    BuiltMesh mesh;
    const std::string path = Fixture("malformed.obj");
    EXPECT_EQ(ImportObjFile(path, ObjOptions(), mesh), path + ":3: 'zz' is not a number");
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
        {triangle + "vt 0 0\nf 1/2 2/1 3/1\n", "t.obj: a face refers to texture coordinate 2, but the file has 1"},
        {triangle + "vn 0 0 1\nf 1//1 2//2 3//1\n", "t.obj: a face refers to normal 2, but the file has 1"},
        {triangle, "t.obj has no faces"},
        {"", "t.obj has no faces"},
        {"v 1e999 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", "t.obj: the mesh has a value that is not a finite number in vertex 0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ImportObjText(c.text, "t.obj", ObjOptions(), mesh), c.error) << c.text;
        EXPECT_TRUE(mesh.vertices.empty());
    }
    ObjOptions flat;
    flat.scale = 0;
    EXPECT_EQ(ImportObjText(triangle + "f 1 2 3\n", "t.obj", flat, mesh), "the scale must be positive");
}

TEST(ObjImport, AMissingFileIsNamed)
{
    BuiltMesh mesh;
    const std::string path = Fixture("missing.obj");
    EXPECT_EQ(ImportObjFile(path, ObjOptions(), mesh), "cannot open " + path + ": No such file or directory");
}
