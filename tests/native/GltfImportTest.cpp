// The glTF import on models that the tests write: each case checked by its
// triangles, bounds, area and winding, worked out by hand.
#include "tests/native/support/GltfWriter.h"
#include "tests/native/support/MeshBounds.h"
#include "tests/native/support/ScratchFolder.h"
#include "tools/meshbuild/DataUris.h"
#include "tools/meshbuild/GltfFiles.h"
#include "tools/meshbuild/GltfImport.h"
#include "tools/meshbuild/GltfPrimitive.h"
#include "tools/meshbuild/MeshOptimize.h"
#include "tools/meshbuild/ObjImport.h"

#include <gtest/gtest.h>
#include <meshoptimizer.h>

#include <cmath>
#include <functional>

using Json = nlohmann::json;

namespace {

// The numbers that glTF's componentType takes, the same as OpenGL's for these types.
constexpr int kByte = 5120, kUnsignedByte = 5121, kShort = 5122, kUnsignedShort = 5123,
              kUnsignedInt = 5125, kFloat = 5126;

// The unit square in the xy plane, facing +z (counter-clockwise seen from
// there), as glTF writes a front.
const std::vector<float> kSquare = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
// Both triangles share the diagonal from corner 0 to corner 2 and wind counter-clockwise. Each has
// an area of 0.5, so the square's expected area is 1 before a node scales it.
const std::vector<uint16_t> kSquareTriangles = {0, 1, 2, 0, 2, 3};

// Adds up half the length of each triangle's winding normal. The area shows what the bounds
// cannot: with one of its two triangles lost, the square keeps its bounds, but its area falls from
// 1 to 0.5.
float TotalArea(const BuiltMesh& mesh)
{
    float area = 0;
    for (size_t t = 0; t < mesh.TriangleCount(); ++t)
        area += Length(WindingNormal(mesh, t)) / 2;
    return area;
}

// Every triangle's front (its clockwise side in the program's space) along
// `facing`.
bool AllFace(const BuiltMesh& mesh, Vec3 facing)
{
    // The dot product of two unit vectors is the cosine of the angle between them, so 0.999 lets a
    // triangle lean by about 2.5 degrees.
    for (size_t t = 0; t < mesh.TriangleCount(); ++t)
        if (Dot(Normalize(WindingNormal(mesh, t)), facing) < 0.999f)
            return false;
    // A mesh without triangles fails, or an import that lost everything would pass as facing the
    // right way.
    return mesh.TriangleCount() > 0;
}

// The square with its normals (0, 0, 1), as the node `node` places it.
void Square(GltfWriter& gltf, const Json& node = Json::object())
{
    // The mesh is put into a copy of `node`, next to the transform that the caller gave. Called
    // first on a new writer, this makes node 0, which the hierarchy case below names as a child.
    const int positions = gltf.AddFloats(kSquare, "VEC3");
    const int normals = gltf.AddFloats({0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1}, "VEC3");
    Json withMesh = node;
    withMesh["mesh"] = gltf.AddMesh({{"attributes", {{"POSITION", positions}, {"NORMAL", normals}}},
                                     {"indices", gltf.AddIndices(kSquareTriangles)}});
    gltf.AddNode(withMesh);
}

// What the imported mesh must be in the program's space, where z is the file's z negated: a square
// that faces +z in the file is expected to face (0, 0, -1), and one moved to z = 5 to lie at z =
// -5.
struct Expected {
    size_t triangles;
    Vec3 low, high;
    float area;
    Vec3 facing;
};

// Sends each model through a real file in a scratch folder. googletest makes a new fixture object
// for each test, so no test finds the files of another through folder_.
class GltfImportTest : public testing::Test {
protected:
    // Saves the model in the form asked for and reads it back. The checks are EXPECTs because an
    // ASSERT cannot stand in a function that returns a value; after a failure the caller still
    // gets a mesh, perhaps an empty one, so tests that count on a number of vertices assert it
    // first.
    BuiltMesh Import(const GltfWriter& gltf, GltfForm form = GltfForm::kGlb,
                     const ImportOptions& options = ImportOptions(), GltfReport* report = nullptr)
    {
        // Both .gltf forms use the same name, so a later call in a test writes over the earlier
        // file. That does no harm to comparisons, which work on the meshes already read.
        const std::string path = folder_.Path(form == GltfForm::kGlb ? "model.glb" : "model.gltf");
        EXPECT_TRUE(gltf.Save(path, form, "model.bin"));
        BuiltMesh mesh;
        const std::string error = ImportGltfFile(path, options, mesh, report);
        EXPECT_EQ(error, "");
        return mesh;
    }
    ScratchFolder folder_{"gltf-import"};
};

// Compares the mesh with the figures worked out by hand. Each check stands for a different
// mistake: the count for lost or extra triangles, the bounds for a wrong transform, the area for
// wrong corners, the facing for a wrong winding. The name goes into each message, since many cases
// share this function.
void ExpectShape(const BuiltMesh& mesh, const Expected& e, const std::string& name)
{
    EXPECT_EQ(mesh.TriangleCount(), e.triangles) << name;
    const Bounds b = BoundsOf(mesh);
    // The lower and the upper corner of the bounds go through the same three comparisons, one axis
    // at a time.
    for (const auto& [got, want] : {std::pair<Vec3, Vec3>{b.low, e.low}, {b.high, e.high}}) {
        EXPECT_NEAR(got.x, want.x, 1e-5f) << name;
        EXPECT_NEAR(got.y, want.y, 1e-5f) << name;
        EXPECT_NEAR(got.z, want.z, 1e-5f) << name;
    }
    EXPECT_NEAR(TotalArea(mesh), e.area, 1e-4f) << name;
    EXPECT_TRUE(AllFace(mesh, e.facing)) << name;
    // The winding alone can be right while the vertex normals point the other way, as when z is
    // negated in the positions but not in the normals.
    EXPECT_EQ(CountMisorientedTriangles(mesh), 0u) << name << ": the normals face the winding";
}

}  // namespace

TEST_F(GltfImportTest, GeometryComesOverWithZAndTheWindingFlippedWhateverItsLayout)
{
    // The sine and cosine of 45 degrees, half the angle of a quarter turn, as a quaternion needs
    // them: (0, s, 0, s) turns by 90 degrees about y.
    const float s = std::sqrt(0.5f);
    // `write` fills a new writer with one layout of a small model, and `expected` says what must
    // come out. Many layouts describe the same unit square, so their expected values are equal
    // although the bytes in the file are not.
    const struct {
        const char* name;
        std::function<void(GltfWriter&)> write;
        Expected expected;
    } cases[] = {
        {"u16 indices, separate views",
         [](GltfWriter& g) { Square(g); },
         {2, {0, 0, 0}, {1, 1, 0}, 1, {0, 0, -1}}},
        {"u8 and u32 indices, two primitives",
         [](GltfWriter& g) {
             // The two primitives share one position accessor but have indices of different
             // widths, each drawing one half of the square. Reading either with the other's width,
             // or stopping after the first primitive, changes the triangles or halves the area.
             const int p = g.AddFloats(kSquare, "VEC3");
             const std::vector<uint8_t> small = {0, 1, 2};
             const std::vector<uint32_t> large = {0, 2, 3};
             Json mesh = {
                 {"primitives",
                  {{{"attributes", {{"POSITION", p}}},
                    {"indices", g.AddAccessor(g.AddView(small), kUnsignedByte, "SCALAR", 3)}},
                   {{"attributes", {{"POSITION", p}}},
                    {"indices", g.AddAccessor(g.AddView(large), kUnsignedInt, "SCALAR", 3)}}}}};
             // Put into the JSON by hand because this mesh holds two primitives. It is the
             // writer's first mesh, hence the 0 in the node.
             g.json["meshes"].push_back(mesh);
             g.AddNode({{"mesh", 0}});
         },
         {2, {0, 0, 0}, {1, 1, 0}, 1, {0, 0, -1}}},
        {"no indices",
         [](GltfWriter& g) {
             // Without indices, each three corners in a row are a triangle, so the ends of the
             // diagonal are stored twice: six corners for two triangles.
             const int p =
                 g.AddFloats({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 1, 0}, "VEC3");
             g.AddNode({{"mesh", g.AddMesh({{"attributes", {{"POSITION", p}}}})}});
         },
         {2, {0, 0, 0}, {1, 1, 0}, 1, {0, 0, -1}}},
        {"interleaved position, normal and uv, 32 bytes apart",
         [](GltfWriter& g) {
             // Eight floats a vertex: the position from byte 0, the normal from byte 12, the uv
             // from byte 24, and 8 * 4 = 32 bytes to the next vertex. The view carries the stride
             // and the accessors the offsets; a reader that took the positions as packed would
             // read the first normal as the second corner.
             std::vector<float> vertices;
             for (int v = 0; v < 4; ++v)
                 vertices.insert(vertices.end(), {kSquare[3 * v], kSquare[3 * v + 1], 0, 0, 0, 1,
                                                  kSquare[3 * v], kSquare[3 * v + 1]});
             const int view = g.AddView(vertices, 32);
             g.AddNode({{"mesh",
                         g.AddMesh({{"attributes",
                                     {{"POSITION", g.AddAccessor(view, kFloat, "VEC3", 4)},
                                      {"NORMAL", g.AddAccessor(view, kFloat, "VEC3", 4, 12)},
                                      {"TEXCOORD_0", g.AddAccessor(view, kFloat, "VEC2", 4, 24)}}},
                                    {"indices", g.AddIndices(kSquareTriangles)}})}});
         },
         {2, {0, 0, 0}, {1, 1, 0}, 1, {0, 0, -1}}},
        {"a strip",
         [](GltfWriter& g) {
             // Mode 5 is a triangle strip. Its corners run (0, 0), (1, 0), (0, 1), (1, 1), so the
             // second triangle must be taken as 1, 3, 2; as 1, 2, 3 it would face the other way
             // and fail the check of the facing.
             const int p = g.AddFloats({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}, "VEC3");
             g.AddNode({{"mesh", g.AddMesh({{"attributes", {{"POSITION", p}}}, {"mode", 5}})}});
         },
         {2, {0, 0, 0}, {1, 1, 0}, 1, {0, 0, -1}}},
        {"a fan",
         [](GltfWriter& g) {
             // Mode 6 is a triangle fan around corner 0. The five corners give three triangles of
             // area 0.5, the last one reaching to x = -1, hence the area of 1.5 and the lower
             // bound of -1.
             const int p = g.AddFloats({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, -1, 1, 0}, "VEC3");
             g.AddNode({{"mesh", g.AddMesh({{"attributes", {{"POSITION", p}}}, {"mode", 6}})}});
         },
         {3, {-1, 0, 0}, {1, 1, 0}, 1.5f, {0, 0, -1}}},
        // Scaled by 2, turned 90 degrees about y (+z turns to +x), moved by
        // (2, 0, 0): x = 2, y from 0 to 2, z from -2 to 0, facing +x; then
        // z is flipped.
        {"translation, rotation and scale",
         [s](GltfWriter& g) {
             // The corner (1, 1, 0) shows the order: scaled to (2, 2, 0), turned to (0, 2, -2),
             // moved to (2, 2, -2), and with z negated (2, 2, 2), the upper bound expected.
             Square(g,
                    {{"translation", {2, 0, 0}}, {"rotation", {0, s, 0, s}}, {"scale", {2, 2, 2}}});
         },
         {2, {2, 0, 0}, {2, 2, 2}, 4, {1, 0, 0}}},
        // A parent's matrix (column by column) moves by (0, 0, 5); the
        // child stretches y by 3.
        {"a hierarchy of a matrix and a scale",
         [](GltfWriter& g) {
             // This is node 0, the child that the next node names. Its scale applies before the
             // parent's matrix, whose last four numbers hold the translation; z = 5 then becomes
             // -5.
             Square(g, {{"scale", {1, 3, 1}}});
             g.AddNode(
                 {{"matrix", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 5, 1}}, {"children", {0}}});
         },
         {2, {0, 0, -5}, {1, 3, -5}, 3, {0, 0, -1}}},
        {"a mirrored node",
         [](GltfWriter& g) {
             // A negative scale mirrors the triangles, and negating z mirrors them again. The two
             // cancel, so the winding must be left as it is here; turning it regardless would make
             // the square face backwards and disagree with its normals.
             Square(g, {{"scale", {-1, 1, 1}}});
         },
         {2, {-1, 0, 0}, {0, 1, 0}, 1, {0, 0, -1}}},
        // Corner 2 is stored at (5, 5, 0) and put right by the sparse part.
        {"sparse positions",
         [](GltfWriter& g) {
             const int p = g.AddFloats({0, 0, 0, 1, 0, 0, 5, 5, 0, 0, 1, 0}, "VEC3");
             // With a count of 1, the first byte alone is an index, naming corner 2; the three
             // zeros after it fill up to four bytes. Taken as further indices, they would
             // overwrite corner 0.
             const std::vector<uint8_t> index = {2, 0, 0, 0};
             const std::vector<float> value = {1, 1, 0};
             g.json["accessors"][p]["sparse"] = {
                 {"count", 1},
                 {"indices", {{"bufferView", g.AddView(index)}, {"componentType", kUnsignedByte}}},
                 {"values", {{"bufferView", g.AddView(value)}}}};
             g.AddNode({{"mesh", g.AddMesh({{"attributes", {{"POSITION", p}}},
                                            {"indices", g.AddIndices(kSquareTriangles)}})}});
         },
         {2, {0, 0, 0}, {1, 1, 0}, 1, {0, 0, -1}}},
        // KHR_mesh_quantization: positions as unsigned shorts (not
        // normalized) scaled down by the node, normals as normalized bytes,
        // 4 bytes apart.
        {"quantized positions and normals",
         [](GltfWriter& g) {
             g.json["extensionsRequired"] = {"KHR_mesh_quantization"};
             // Three shorts take 6 bytes, and a fourth, unused one fills each corner up to the
             // stride of 8. The node's scale of 0.01 turns the stored 100 into 1.
             const std::vector<uint16_t> p = {0,   0,   0, 0, 100, 0,   0, 0,
                                              100, 100, 0, 0, 0,   100, 0, 0};
             const std::vector<int8_t> n = {0, 0, 127, 0, 0, 0, 127, 0, 0, 0, 127, 0, 0, 0, 127, 0};
             // The positions are read as the plain numbers they are; normalized, 100 would become
             // 100 / 65535 and the square would all but vanish. The normals below are normalized,
             // so their 127 becomes 1.
             const int pa = g.AddAccessor(g.AddView(p, 8), kUnsignedShort, "VEC3", 4);
             const int na = g.AddAccessor(g.AddView(n, 4), kByte, "VEC3", 4, 0, true);
             g.AddNode({{"scale", {0.01, 0.01, 0.01}},
                        {"mesh", g.AddMesh({{"attributes", {{"POSITION", pa}, {"NORMAL", na}}},
                                            {"indices", g.AddIndices(kSquareTriangles)}})}});
         },
         {2, {0, 0, 0}, {1, 1, 0}, 1, {0, 0, -1}}},
        // EXT_meshopt_compression: the positions and the triangles encoded
        // with meshoptimizer into buffer 1; buffer 0 is the fallback.
        {"a meshopt-compressed buffer",
         [](GltfWriter& g) {
             // The encoder needs room for its worst case, which the bound gives for 4 vertices of
             // 12 bytes; it returns the size that it used, and the vector is cut to that.
             std::vector<uint8_t> vertices(meshopt_encodeVertexBufferBound(4, 12));
             vertices.resize(meshopt_encodeVertexBuffer(vertices.data(), vertices.size(),
                                                        kSquare.data(), 4, 12));
             // Encoded from 32-bit indices although the file declares 16-bit ones: the byteStride
             // of 2 in the view's extension sets the width in which they are decoded.
             const std::vector<unsigned> triangles(kSquareTriangles.begin(),
                                                   kSquareTriangles.end());
             std::vector<uint8_t> indices(meshopt_encodeIndexBufferBound(6, 4));
             indices.resize(
                 meshopt_encodeIndexBuffer(indices.data(), indices.size(), triangles.data(), 6));
             std::vector<uint8_t> compressed = vertices;
             // Rounded up to a multiple of 4, as 41 would become 44. The offset of the index data
             // is taken after this, so that it counts the filling bytes.
             compressed.resize((compressed.size() + 3) / 4 * 4);
             const size_t indexOffset = compressed.size();
             compressed.insert(compressed.end(), indices.begin(), indices.end());
             g.json["extensionsUsed"] = {"EXT_meshopt_compression"};
             g.json["extensionsRequired"] = {"EXT_meshopt_compression"};
             // Buffer 0 has a length but no data, and is marked as the fallback; an import that
             // read it instead of decoding buffer 1 would find nothing. Its 64 bytes have room for
             // the decoded 48 + 12.
             g.json["buffers"] = {
                 {{"byteLength", 64},
                  {"extensions", {{"EXT_meshopt_compression", {{"fallback", true}}}}}},
                 {{"byteLength", compressed.size()},
                  {"uri", "data:application/octet-stream;base64," +
                              EncodeBase64(compressed.data(), compressed.size())}}};
             // Each view has two descriptions. Its own offset and length are those of the decoded
             // data in buffer 0: 4 * 12 = 48 bytes of positions, then 6 * 2 = 12 of indices. The
             // extension's say where the encoded bytes lie in buffer 1, and its count and stride
             // how much they decode to.
             g.json["bufferViews"] = {{{"buffer", 0},
                                       {"byteOffset", 0},
                                       {"byteLength", 48},
                                       {"byteStride", 12},
                                       {"extensions",
                                        {{"EXT_meshopt_compression",
                                          {{"buffer", 1},
                                           {"byteLength", vertices.size()},
                                           {"byteStride", 12},
                                           {"count", 4},
                                           {"mode", "ATTRIBUTES"}}}}}},
                                      {{"buffer", 0},
                                       {"byteOffset", 48},
                                       {"byteLength", 12},
                                       {"extensions",
                                        {{"EXT_meshopt_compression",
                                          {{"buffer", 1},
                                           {"byteOffset", indexOffset},
                                           {"byteLength", indices.size()},
                                           {"byteStride", 2},
                                           {"count", 6},
                                           {"mode", "TRIANGLES"}}}}}}};
             // The numbers 0 and 1 are the places of the two views just written by hand.
             const int pa = g.AddAccessor(0, kFloat, "VEC3", 4);
             const int ia = g.AddAccessor(1, kUnsignedShort, "SCALAR", 6);
             g.AddNode(
                 {{"mesh", g.AddMesh({{"attributes", {{"POSITION", pa}}}, {"indices", ia}})}});
         },
         {2, {0, 0, 0}, {1, 1, 0}, 1, {0, 0, -1}}},
        // The filters too: a square facing -z, its normals (0, 0, -1) in
        // octahedral bytes, 4 apart, which read unfiltered would be
        // (1, 1, 1) and disagree with the winding.
        {"meshopt with octahedral normals",
         [](GltfWriter& g) {
             // Four floats a normal, as the filter's encoder takes them, the fourth being 0 here.
             const float down[16] = {0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0, 0, 0, -1, 0};
             uint8_t octahedral[16];
             // The filter comes first and the vertex encoding is laid over its result, so a reader
             // must decode the vertices and then undo the filter. Each normal takes 4 bytes, with
             // 8 bits to a component.
             meshopt_encodeFilterOct(octahedral, 4, 4, 8, down);
             std::vector<uint8_t> encoded(meshopt_encodeVertexBufferBound(4, 4));
             encoded.resize(
                 meshopt_encodeVertexBuffer(encoded.data(), encoded.size(), octahedral, 4, 4));
             // The compression alone is not enough to declare: normals stored as bytes also need
             // KHR_mesh_quantization.
             g.json["extensionsRequired"] = {"EXT_meshopt_compression", "KHR_mesh_quantization"};
             g.json["buffers"] = {
                 {{"byteLength", 16},
                  {"extensions", {{"EXT_meshopt_compression", {{"fallback", true}}}}}},
                 {{"byteLength", encoded.size()},
                  {"uri", "data:application/octet-stream;base64," +
                              EncodeBase64(encoded.data(), encoded.size())}}};
             // View 0 holds the normals alone: 4 of them at 4 bytes, 16 bytes decoded. The filter
             // must be named here, since the encoded bytes do not match the normals without it.
             g.json["bufferViews"] = {{{"buffer", 0},
                                       {"byteLength", 16},
                                       {"byteStride", 4},
                                       {"extensions",
                                        {{"EXT_meshopt_compression",
                                          {{"buffer", 1},
                                           {"byteLength", encoded.size()},
                                           {"byteStride", 4},
                                           {"count", 4},
                                           {"mode", "ATTRIBUTES"},
                                           {"filter", "OCTAHEDRAL"}}}}}}};
             const int na = g.AddAccessor(0, kByte, "VEC3", 4, 0, true);
             // The views above are in buffer 0, the fallback; the rest
             // stand in the JSON's own data.
             const std::vector<float> p = kSquare;
             // The same two triangles with their last two corners swapped, so that the square
             // faces -z in the file as its normals do. Once z is negated it faces +z, the opposite
             // of the other squares' facing.
             const std::vector<uint16_t> back = {0, 2, 1, 0, 3, 2};
             const std::vector<uint8_t> bytes = [&] {
                 // Twelve floats make 48 bytes and the six indices 12 more; the two views below
                 // divide the 60 bytes at byte 48.
                 std::vector<uint8_t> all(reinterpret_cast<const uint8_t*>(p.data()),
                                          reinterpret_cast<const uint8_t*>(p.data() + 12));
                 all.insert(all.end(), reinterpret_cast<const uint8_t*>(back.data()),
                            reinterpret_cast<const uint8_t*>(back.data() + 6));
                 return all;
             }();
             g.json["buffers"].push_back({{"byteLength", bytes.size()},
                                          {"uri", "data:application/octet-stream;base64," +
                                                      EncodeBase64(bytes.data(), bytes.size())}});
             // These become views 1 and 2, after the view of the normals, and the accessors below
             // name them by those numbers.
             g.json["bufferViews"].push_back({{"buffer", 2}, {"byteLength", 48}});
             g.json["bufferViews"].push_back(
                 {{"buffer", 2}, {"byteOffset", 48}, {"byteLength", 12}});
             const int pa = g.AddAccessor(1, kFloat, "VEC3", 4);
             const int ia = g.AddAccessor(2, kUnsignedShort, "SCALAR", 6);
             g.AddNode({{"mesh", g.AddMesh({{"attributes", {{"POSITION", pa}, {"NORMAL", na}}},
                                            {"indices", ia}})}});
         },
         {2, {0, 0, 0}, {1, 1, 0}, 1, {0, 0, 1}}},
    };
    for (const auto& c : cases) {
        // A new writer for each case, because the cases name nodes, meshes and views by fixed
        // numbers that count from 0.
        GltfWriter gltf;
        c.write(gltf);
        // The compressed case keeps its buffers in the JSON.
        const GltfForm form =
            gltf.json.contains("buffers") ? GltfForm::kGltfWithDataUri : GltfForm::kGlb;
        const BuiltMesh mesh = Import(gltf, form);
        ExpectShape(mesh, c.expected, c.name);
    }
}

TEST_F(GltfImportTest, AGlbAndTheSameModelAsGltfWithDataUrisOrABinGiveTheSameMesh)
{
    GltfWriter gltf;
    Square(gltf, {{"translation", {1, 2, 3}}});
    const BuiltMesh glb = Import(gltf, GltfForm::kGlb);
    const BuiltMesh dataUri = Import(gltf, GltfForm::kGltfWithDataUri);
    const BuiltMesh withBin = Import(gltf, GltfForm::kGltfWithBin);
    // Without this, imports that all came out empty would count as equal.
    ASSERT_EQ(glb.TriangleCount(), 2u);
    // Compared as encoded images, so the vertices, the indices and their order must agree exactly,
    // not within a tolerance.
    for (const BuiltMesh* other : {&dataUri, &withBin}) {
        EXPECT_EQ(EncodeMeshImage(glb.vertices, glb.indices),
                  EncodeMeshImage(other->vertices, other->indices));
    }
}

TEST_F(GltfImportTest, ColoursUvsNormalsAndTheTextureNoteFollowTheFileAndTheOptions)
{
    GltfWriter gltf;
    const int p = gltf.AddFloats(kSquare, "VEC3");
    // The uvs are (x, 1 - y) at each corner, with v = 0 at the top edge. The check below relies on
    // that relation.
    const int uv = gltf.AddFloats({0, 1, 1, 1, 1, 0, 0, 0}, "VEC2");
    // Red with an alpha of 7, which must not darken the colour. As normalized bytes 255 becomes 1,
    // and 0 and 1 are the ends that the change from linear to display values leaves alone.
    const std::vector<uint8_t> rgba = {255, 0, 0, 7, 255, 0, 0, 7, 255, 0, 0, 7, 255, 0, 0, 7};
    const int color = gltf.AddAccessor(gltf.AddView(rgba), kUnsignedByte, "VEC4", 4, 0, true);
    // The factor has no red. Were it multiplied with the vertex colours, the first square would
    // come out black; the check below expects pure red, so the vertex colours take the factor's
    // place.
    gltf.json["materials"] = {
        {{"pbrMetallicRoughness",
          {{"baseColorFactor", {0, 0.5, 1, 1}}, {"baseColorTexture", {{"index", 0}}}}}}};
    // The note's path is found in steps: the material names texture 0, the texture names image 0,
    // and the image has the uri. Its %20 must appear as a space in the note, since that names the
    // file on disk.
    gltf.json["textures"] = {{{"source", 0}}};
    gltf.json["images"] = {{{"uri", "textures/ginger%20fur.png"}}};
    gltf.json["materials"][0]["name"] = "Fur";
    // Two squares: one with vertex colours, one with the material's factor.
    const int indices = gltf.AddIndices(kSquareTriangles);
    gltf.AddNode(
        {{"mesh",
          gltf.AddMesh({{"attributes", {{"POSITION", p}, {"TEXCOORD_0", uv}, {"COLOR_0", color}}},
                        {"indices", indices},
                        {"material", 0}})}});
    // No COLOR_0 here, so the material's factor gives the colour. There are no uvs either, which
    // is why the texcoord checks below stop at the first four vertices.
    gltf.AddNode({{"translation", {0, 0, 1}},
                  {"mesh", gltf.AddMesh({{"attributes", {{"POSITION", p}}},
                                         {"indices", indices},
                                         {"material", 0}})}});
    GltfReport report;
    const BuiltMesh mesh = Import(gltf, GltfForm::kGlb, ImportOptions(), &report);
    // Four vertices for each square. The checks below take 0 to 3 as the first node's and 4 to 7
    // as the second's, so the import must keep the nodes' order.
    ASSERT_EQ(mesh.vertices.size(), 8u);
    for (size_t v = 0; v < 8; ++v) {
        const MeshFileVertex& vertex = mesh.vertices[v];
        EXPECT_EQ(NormalOf(vertex).z, -1.0f) << "smooth normals of a flat square, flipped";
        // glTF's colours are linear; the program shows display values, so
        // the factor's 0.5 lands as about 188 of 255.
        const Vec3 want = v < 4 ? Vec3{1, 0, 0} : Vec3{0, 0.7354f, 1};
        EXPECT_NEAR(vertex.color[0], want.x, 1e-4f) << v;
        EXPECT_NEAR(vertex.color[1], want.y, 1e-4f) << v;
        EXPECT_NEAR(vertex.color[2], want.z, 1e-4f) << v;
        if (v < 4) {
            // v is not flipped: the top edge (y = 1) has v = 0.
            EXPECT_EQ(vertex.texcoord[0], vertex.position[0]);
            EXPECT_EQ(vertex.texcoord[1], 1 - vertex.position[1]);
        }
    }
    // The picture as a path from where meshbuild runs, to hand to texbuild.
    EXPECT_EQ(report.notes,
              std::vector<std::string>{
                  "the base colour texture of material 'Fur' is " +
                  folder_.Path("textures/ginger fur.png") +
                  " (make it a .dds with texbuild convert, or give --texture OUT.dds)"});
    // One colour for the whole model must displace both the vertex colours and the material's
    // factor.
    ImportOptions white;
    white.uniformColor = true;
    // A sum of 3 means white, 1 in each channel. The loop's reference to a member keeps the whole
    // returned mesh alive until the loop ends.
    for (const MeshFileVertex& v : Import(gltf, GltfForm::kGlb, white).vertices)
        EXPECT_EQ(v.color[0] + v.color[1] + v.color[2], 3.0f) << "--color wins";
}

TEST_F(GltfImportTest, LinearVertexColoursBecomeDisplayValuesAlongTheSrgbCurve)
{
    // COLOR_0 as floats: linear 0, the straight part's end, 0.5 and 1.
    const struct {
        // Up to 0.0031308 the curve is a straight line, 12.92 times the value, which ends at
        // 0.04045. Above, it is 1.055 * x^(1/2.4) - 0.055: 0.5 gives 1.055 * 0.7492 - 0.055 =
        // 0.7354.
        float linear, display;
    } cases[] = {{0, 0}, {0.0031308f, 0.04045f}, {0.2140f, 0.5f}, {0.5f, 0.7354f}, {1, 1}};
    for (const auto& c : cases) {
        GltfWriter gltf;
        // Twelve floats are three equal channels for each of the four corners, so one expected
        // value serves them all.
        const std::vector<float> colors(12, c.linear);
        gltf.AddNode({{"mesh", gltf.AddMesh({{"attributes",
                                              {{"POSITION", gltf.AddFloats(kSquare, "VEC3")},
                                               {"COLOR_0", gltf.AddFloats(colors, "VEC3")}}},
                                             {"indices", gltf.AddIndices(kSquareTriangles)}})}});
        for (const MeshFileVertex& v : Import(gltf).vertices)
            for (float channel : v.color)
                EXPECT_NEAR(channel, c.display, 2e-4f) << c.linear;
    }
    // 0.5 as 188 of 255, as the program turns the colour into a D3DCOLOR.
    EXPECT_EQ(std::lround(LinearToDisplay(0.5f) * 255), 188);
}

TEST_F(GltfImportTest, TheBaseColourTexturesUvSetAndTransformPlaceTheUvs)
{
    // Two UV sets on the square's corners: (u, v) and (10 + u, 20 + v).
    const std::vector<float> set0 = {0, 1, 1, 1, 1, 0, 0, 0};
    // The second set is moved far from the first, by different amounts in u and v, so that a uv
    // taken from the wrong set, or with its parts swapped, cannot pass by chance.
    std::vector<float> set1 = set0;
    for (size_t i = 0; i < set1.size(); ++i)
        set1[i] += i % 2 == 0 ? 10 : 20;
    const double quarterTurn = std::acos(-1.0) / 2;
    // What the picture is read at, from the file's (u, v) of the set used.
    using Uv = std::function<std::pair<float, float>(float, float)>;
    // `expected` works out the uv from the file's own, so one function covers all four corners.
    // The textureInfo goes into the material as it stands.
    const struct {
        const char* label;
        Json textureInfo;
        Uv expected;
    } cases[] = {
        {"no transform: TEXCOORD_0 as it is",
         {{"index", 0}},
         [](float u, float v) {
             return std::pair{u, v};
         }},
        {"texCoord 1",
         {{"index", 0}, {"texCoord", 1}},
         [](float u, float v) {
             return std::pair{10 + u, 20 + v};
         }},
        {"offset and scale",
         {{"index", 0},
          {"extensions",
           {{"KHR_texture_transform", {{"offset", {0.5, 0.25}}, {"scale", {2, 3}}}}}}},
         [](float u, float v) {
             // The scale applies before the offset: (1, 1) becomes (2.5, 3.25). The other way
             // round it would be (3, 3.75).
             return std::pair{2 * u + 0.5f, 3 * v + 0.25f};
         }},
        // Scaled first, then turned: (u, v) to (v, -2u); turned first, the
        // scale would give (2v, -u).
        {"a quarter turn after a scale",
         {{"index", 0},
          {"extensions",
           {{"KHR_texture_transform", {{"rotation", quarterTurn}, {"scale", {2, 1}}}}}}},
         [](float u, float v) {
             // The corner (1, 1) is scaled to (2, 1) and then turned to (1, -2).
             return std::pair{v, -2 * u};
         }},
        {"the transform's texCoord wins",
         {{"index", 0},
          {"texCoord", 0},
          {"extensions", {{"KHR_texture_transform", {{"texCoord", 1}}}}}},
         [](float u, float v) {
             return std::pair{10 + u, 20 + v};
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        GltfWriter gltf;
        // Declared in every case, also in those whose texture has no transform, so the import must
        // accept the extension as required without finding it in use.
        gltf.json["extensionsUsed"] = {"KHR_texture_transform"};
        gltf.json["extensionsRequired"] = {"KHR_texture_transform"};
        gltf.json["materials"] = {
            {{"pbrMetallicRoughness", {{"baseColorTexture", c.textureInfo}}}}};
        gltf.AddNode({{"mesh", gltf.AddMesh({{"attributes",
                                              {{"POSITION", gltf.AddFloats(kSquare, "VEC3")},
                                               {"TEXCOORD_0", gltf.AddFloats(set0, "VEC2")},
                                               {"TEXCOORD_1", gltf.AddFloats(set1, "VEC2")}}},
                                             {"indices", gltf.AddIndices(kSquareTriangles)},
                                             {"material", 0}})}});
        const BuiltMesh mesh = Import(gltf);
        ASSERT_EQ(mesh.vertices.size(), 4u);
        // The expected uv is worked out from the vertex's own position, so the check does not
        // depend on the order in which the import leaves the vertices.
        for (const MeshFileVertex& vertex : mesh.vertices) {
            // The square's corner (x, y) has the file's (u, v) = (x, 1 - y).
            const auto [u, v] = c.expected(vertex.position[0], 1 - vertex.position[1]);
            EXPECT_NEAR(vertex.texcoord[0], u, 1e-6f);
            EXPECT_NEAR(vertex.texcoord[1], v, 1e-6f);
        }
    }
}

TEST_F(GltfImportTest, PointsAndLinesAreSkippedWithAWarningAndTheFitStandsTheModelUp)
{
    GltfWriter gltf;
    Square(gltf);
    const int p = gltf.AddFloats(kSquare, "VEC3");
    // Mode 1 is lines. This mesh must be left out with a warning while the square beside it is
    // still imported; Import itself checks that no error comes back.
    gltf.AddNode({{"mesh", gltf.AddMesh({{"attributes", {{"POSITION", p}}}, {"mode", 1}})}});
    ImportOptions fit;
    // The square is 1 high, so fitting it to 2 doubles it and centres it: x and y run from -1 to 1
    // and the area becomes 4.
    fit.fitHeight = 2;
    GltfReport report;
    const BuiltMesh mesh = Import(gltf, GltfForm::kGlb, fit, &report);
    EXPECT_EQ(
        report.warnings,
        std::vector<std::string>{"1 primitive of points or lines, or without positions, skipped"});
    ExpectShape(mesh, {2, {-1, -1, 0}, {1, 1, 0}, 4, {0, 0, -1}}, "fitted");
}

// The same model exported both ways, with a vertex that no face uses and
// without normals, lands in the same place with the same bytes, options or
// not.
TEST_F(GltfImportTest, AModelAsObjAndAsGltfGivesTheSameMesh)
{
    // OBJ counts from 1, so these faces are the triangles 0, 1, 2 and 0, 2, 3 of the glTF model.
    // Corner 3 of the first face is raised to z = 0.5, which bends the quad along its diagonal:
    // the two triangles face differently, so the normals that each import works out must be
    // blended alike to match.
    const std::string obj =
        "v 0 0 0\nv 2 0 0\nv 2 1 0.5\nv 0 1 0\nv 9 9 9\n"
        "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvt 0 0\n"
        "f 1/1 2/2 3/3\nf 1/1 3/3 4/4\n";
    GltfWriter gltf;
    // The fifth corner, (9, 9, 9), is used by no triangle. If one import counted it in the bounds
    // that the fit goes by, the two models would be scaled and centred differently.
    const int p = gltf.AddFloats({0, 0, 0, 2, 0, 0, 2, 1, 0.5f, 0, 1, 0, 9, 9, 9}, "VEC3");
    // glTF's v is OBJ's 1 - v.
    const int uv = gltf.AddFloats({0, 1, 1, 1, 1, 0, 0, 0, 0, 1}, "VEC2");
    gltf.AddNode({{"mesh", gltf.AddMesh({{"attributes", {{"POSITION", p}, {"TEXCOORD_0", uv}}},
                                         {"indices", gltf.AddIndices(kSquareTriangles)}})}});
    // Height, turn and up axis together. After a turn by 33 degrees the coordinates are rounded
    // numbers, which could differ in their last bits if the two imports placed their vertices by
    // different arithmetic.
    ImportOptions fitted;
    fitted.fitHeight = 2;
    fitted.rotateYDegrees = 33;
    fitted.up = UpAxis::kZ;
    for (const ImportOptions& options : {ImportOptions(), fitted}) {
        BuiltMesh fromObj;
        ASSERT_EQ(ImportObjText(obj, "model.obj", options, fromObj), "");
        BuiltMesh fromGltf = Import(gltf, GltfForm::kGlb, options);
        // Both meshes go through the same welding and ordering before their bytes are compared.
        WeldAndOptimize(fromObj);
        WeldAndOptimize(fromGltf);
        EXPECT_EQ(EncodeMeshImage(fromObj.vertices, fromObj.indices),
                  EncodeMeshImage(fromGltf.vertices, fromGltf.indices))
            << "fitted: " << options.fitHeight;
    }
}

// A buffer of megabytes in a data URI is decoded out of the text before it
// is parsed; the mesh is the same as from the .glb, and a wrong length is
// still named.
TEST_F(GltfImportTest, ALongDataUriGivesTheSameMeshAsTheGlbAndItsLengthIsChecked)
{
    GltfWriter gltf;
    Square(gltf, {{"translation", {1, 2, 3}}});
    // Base64 makes 4 digits of 3 bytes, so the data URI is longer than this many characters and
    // reaches the length from which it is taken out of the text before parsing.
    gltf.AddView(std::vector<uint8_t>(kShortestTakenDataUri, 7));  // drawn by nothing
    const BuiltMesh glb = Import(gltf, GltfForm::kGlb);
    const BuiltMesh dataUri = Import(gltf, GltfForm::kGltfWithDataUri);
    ASSERT_EQ(glb.TriangleCount(), 2u);
    EXPECT_EQ(EncodeMeshImage(glb.vertices, glb.indices),
              EncodeMeshImage(dataUri.vertices, dataUri.indices));

    GltfWriter wrong = gltf;
    // Replaces the writer's buffers with one whose data is whole but whose byteLength is 3 too
    // large. The length must be compared with the bytes decoded, also when the long URI has
    // already left the text.
    wrong.json["buffers"] = {{{"byteLength", gltf.bin.size() + 3},
                              {"uri", "data:application/octet-stream;base64," +
                                          EncodeBase64(gltf.bin.data(), gltf.bin.size())}}};
    ASSERT_TRUE(wrong.Save(folder_.Path("wrong.gltf"), GltfForm::kGltfWithDataUri));
    BuiltMesh mesh;
    // Called directly, since Import expects every file to be read without an error. The message
    // must name the file, the buffer and both lengths.
    EXPECT_EQ(ImportGltfFile(folder_.Path("wrong.gltf"), ImportOptions(), mesh),
              folder_.Path("wrong.gltf") + " has a buffer 0 whose data URI holds " +
                  std::to_string(gltf.bin.size()) + " bytes, not its byteLength, " +
                  std::to_string(gltf.bin.size() + 3));
}

TEST(DataUris, OnlyLongBase64DataUrisWithoutEscapesAreTakenOutOfTheText)
{
    // The digit A stands for six zero bits, so the decoded bytes are all zero, 3 for each 4
    // digits. The length is the smallest that is taken out.
    const std::string digits(kShortestTakenDataUri, 'A');  // zero bytes
    const std::string uri = "data:application/octet-stream;base64," + digits;
    // The first text alone is changed: a short name takes the URI's place and its bytes are served
    // under that name. The others must stay as they are: a URI that is too short, one with a '*',
    // which is no base64 digit, one with a byte outside UTF-8, one with an escaped slash, one that
    // follows an escaped quote inside a longer string, and one that the text breaks off.
    const struct {
        std::string text;
        std::string left;  // the text afterwards
        size_t taken;      // bytes decoded
    } cases[] = {
        {"{\"uri\":\"" + uri + "\"}", "{\"uri\":\"meshbuild:data-uri-0\"}", digits.size() / 4 * 3},
        {"{\"uri\":\"data:;base64,AAAA\"}", "{\"uri\":\"data:;base64,AAAA\"}", 0},
        {"{\"uri\":\"" + uri + "*\"}", "{\"uri\":\"" + uri + "*\"}", 0},
        // A byte that is not UTF-8 makes the text invalid, and stays.
        {"{\"uri\":\"data:\x89;base64," + digits + "\"}",
         "{\"uri\":\"data:\x89;base64," + digits + "\"}", 0},
        {"{\"uri\":\"data:application\\/octet-stream;base64," + digits + "\"}",
         "{\"uri\":\"data:application\\/octet-stream;base64," + digits + "\"}", 0},
        {"{\"name\":\"x\\\"" + uri + "\"}", "{\"name\":\"x\\\"" + uri + "\"}", 0},
        {"{\"uri\":\"" + uri.substr(0, 40), "{\"uri\":\"" + uri.substr(0, 40), 0},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> text(c.text.begin(), c.text.end());
        std::map<std::string, std::vector<unsigned char>> served;
        // Changes the text in place and puts the decoded bytes into `served`, which must stay
        // empty when nothing is taken.
        TakeOutDataUris(text, served);
        EXPECT_EQ(std::string(text.begin(), text.end()), c.left) << c.text.substr(0, 60);
        EXPECT_EQ(served.size(), c.taken ? 1u : 0u) << c.text.substr(0, 60);
        if (c.taken) {
            EXPECT_EQ(served.begin()->second, std::vector<unsigned char>(c.taken, 0));
        }
    }
    std::vector<unsigned char> bytes;
    EXPECT_TRUE(DecodeBase64("TWFu", 4, bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "Man");
    // One '=' means that the last group holds 2 bytes instead of 3. `bytes` still holds "Man" from
    // the call before, so "Ma" also shows that the result replaces the old content and is not
    // appended.
    EXPECT_TRUE(DecodeBase64("TWE=", 4, bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "Ma");
    // The '-' belongs to the URL form of base64, not to the standard one that is read here.
    EXPECT_FALSE(DecodeBase64("TW-=", 4, bytes));
}

TEST(GltfPrimitive, StripsAndFansComeApartAsGltfDrawsThemWithoutRepeatedCorners)
{
    // Seven indices leave one over after two triangles, and it is dropped. In the strip, the
    // second triangle comes out as 1, 3, 2 to keep its winding; the fan's triangles name the
    // shared corner last. The strip 0, 1, 1, 2 would give 0, 1, 1 and 1, 2, 1, which both repeat a
    // corner and so vanish.
    const struct {
        int mode;
        std::vector<uint32_t> indices, triangles;
    } cases[] = {
        {TINYGLTF_MODE_TRIANGLES, {0, 1, 2, 3, 4, 5, 6}, {0, 1, 2, 3, 4, 5}},
        {TINYGLTF_MODE_TRIANGLE_STRIP, {0, 1, 2, 3, 4}, {0, 1, 2, 1, 3, 2, 2, 3, 4}},
        {TINYGLTF_MODE_TRIANGLE_FAN, {0, 1, 2, 3}, {1, 2, 0, 2, 3, 0}},
        {TINYGLTF_MODE_TRIANGLE_STRIP, {0, 1, 1, 2}, {}},  // a strip's joins draw nothing
        {TINYGLTF_MODE_TRIANGLE_FAN, {0, 1}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Triangles(c.mode, c.indices), c.triangles) << c.mode;
}

TEST(VertexPlacement, NormalsFollowTheNodesInverseTransposeAndMirrorsTurnWindings)
{
    const Orientation orientation = OrientationFor(ImportOptions());
    // Stretched 4 times along x: a normal along (1, 1, 0) leans towards y.
    const double stretched[16] = {4, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The matrices are stored column by column, so the 2 in the last column moves along x, after
    // the first column has mirrored it.
    const double mirrored[16] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, 0, 0, 1};
    // The second column is zero, which presses y flat. Such a matrix has no inverse to turn
    // normals with, so it must be recognized by Flattens.
    const double flat[16] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float p[3] = {1, 2, 3}, n[3] = {1, 1, 0};
    // Given the orientation alone, a placement applies no node transform, only what turns glTF's
    // space into the program's.
    const VertexPlacement none(orientation), stretch(orientation, stretched),
        mirror(orientation, mirrored), flatten(orientation, flat);
    EXPECT_TRUE(none.ReversesWindings()) << "the flip into the left-handed space alone";
    EXPECT_FALSE(mirror.ReversesWindings()) << "two mirrors";
    EXPECT_TRUE(flatten.Flattens());
    EXPECT_FALSE(stretch.Flattens());
    // The position (1, 2, 3) becomes (4, 2, -3). The normal goes the other way, divided by the
    // stretch: (1, 1, 0) becomes (1/4, 1, 0), which at length 1 is (1, 4, 0) / sqrt(17).
    // Multiplied like a position, it would lean towards x.
    const Vec3 moved = stretch.Position(p), turned = stretch.Normal(n);
    EXPECT_EQ(moved.x, 4.0f);
    EXPECT_EQ(moved.z, -3.0f);
    EXPECT_NEAR(turned.x, 1 / std::sqrt(17.0f), 1e-6f);
    EXPECT_NEAR(turned.y, 4 / std::sqrt(17.0f), 1e-6f);
    const Vec3 back = mirror.Position(p);
    EXPECT_EQ(back.x, 1.0f) << "-1 + 2";
    // The mirror turns (1, 1, 0) into (-1, 1, 0), and the translation must not enter: at length 1
    // its x is -sqrt(0.5).
    EXPECT_NEAR(mirror.Normal(n).x, -std::sqrt(0.5f), 1e-6f);
    // A normal of zero length cannot be brought to length 1; it becomes (0, 1, 0) instead of a
    // division by zero.
    EXPECT_EQ(none.Normal(std::vector<float>(3, 0).data()).y, 1.0f) << "no direction: up";
}

TEST(GltfFiles, AUriMayOnlyNameAFileInTheModelsFolderOrBelow)
{
    // An empty problem means that the uri is accepted. A drive letter is caught by its colon, with
    // the same message as a web address. Windows takes a device name as the device whatever its
    // case and even with an extension, so NUL.bin, com1 in a folder and "lpt9 .txt" are refused;
    // com10 is an ordinary name, as the numbered devices have a single digit.
    const struct {
        const char* uri;
        const char* problem;
    } cases[] = {
        {"model.bin", ""},
        {"buffers/part 1.bin", ""},
        {"./model.bin", ""},
        {"../model.bin", "climbs out of the model's folder with '..'"},
        {"a/../../b.bin", "climbs out of the model's folder with '..'"},
        {"/etc/passwd", "is an absolute path, not a file in the model's folder"},
        {"C:/Windows/x.bin", "names a location (it has a ':'), not a file in the model's folder"},
        {"http://example.com/x.bin",
         "names a location (it has a ':'), not a file in the model's folder"},
        {"x.bin:stream", "names a location (it has a ':'), not a file in the model's folder"},
        {"a\\b.bin", "has a backslash (a uri separates folders with '/')"},
        {"a//b.bin", "has an empty name between its '/'s"},
        {"NUL.bin", "names the Windows device NUL"},
        {"parts/com1", "names the Windows device com1"},
        {"lpt9 .txt", "names the Windows device lpt9 "},
        {"CONIN$", "names the Windows device CONIN$"},
        {"com10.bin", ""},
        {"a\tb.bin", "has a control character"},
        {"data:application/octet-stream,xyz",
         "is a data URI that is not base64 of the buffer's length"},
    };
    // The whole text is compared, so the device names must be repeated as the uri spells them,
    // com1 in small letters and lpt9 with its space.
    for (const auto& c : cases)
        EXPECT_EQ(CheckModelUri(c.uri), c.problem) << c.uri;
}
