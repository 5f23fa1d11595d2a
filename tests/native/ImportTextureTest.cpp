// `meshbuild obj` and `meshbuild gltf` with --texture and --material, run as
// a user runs them: the picture of each kind of model becomes the DDS that
// texbuild convert would make, and the material file reads back through the
// program's own reader.
#include "formats/MeshFormat.h"
#include "graphics/MaterialFile.h"
#include "settings/LuaSandbox.h"
#include "tests/native/support/GltfWriter.h"
#include "tests/native/support/ScratchFolder.h"
#include "tests/native/support/ToolRun.h"
#include "tools/common/FileBytes.h"
#include "tools/image/DdsFile.h"
#include "tools/image/ImageFile.h"
#include "tools/meshbuild/BuiltMesh.h"
#include "tools/meshbuild/DataUris.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// An 8 by 8 picture of four coloured quarters, which any shift or turn of
// the texels shows.
Image Quarters()
{
    // The quarters meet at x = 4 and y = 4, which is also where the DDS's 4 by 4 blocks meet, so
    // each block holds a single colour. Red and blue change with x and green with y: the top left
    // is (1, 0.8, 0), the bottom right (0.1, 0.2, 0.9).
    Image picture(8, 8);
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x)
            picture.SetOpaque(x, y, x < 4 ? 1.0f : 0.1f, y < 4 ? 0.8f : 0.2f, x < 4 ? 0.0f : 0.9f);
    return picture;
}

std::vector<uint8_t> PngBytes(const Image& picture)
{
    std::vector<uint8_t> png;
    // stb hands the encoded bytes to the callback, perhaps in several pieces, so the callback
    // appends to the vector passed as its context. The last argument is the length of a row in
    // bytes: four channels with no padding.
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            auto& out = *static_cast<std::vector<uint8_t>*>(context);
            out.insert(out.end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        },
        &png, int(picture.width), int(picture.height), 4, picture.rgba.data(),
        int(picture.width * 4));
    return png;
}

std::vector<uint8_t> JpegBytes(const Image& picture)
{
    std::vector<uint8_t> jpeg;
    // JPEG has no alpha, so the fourth channel is dropped. Quality 95 is still lossy: the bytes do
    // not decode to exactly `picture`, and a test that compares pixels has to decode them first.
    stbi_write_jpg_to_func(
        [](void* context, void* data, int size) {
            auto& out = *static_cast<std::vector<uint8_t>*>(context);
            out.insert(out.end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        },
        &jpeg, int(picture.width), int(picture.height), 4, picture.rgba.data(), 95);
    return jpeg;
}

// A unit square of two triangles with UVs, with material `material`.
void Square(GltfWriter& gltf, int material, float x = 0)
{
    // The corners run anticlockwise from the bottom left. Their V goes the other way from Y, 1 at
    // the bottom and 0 at the top, since glTF counts V down from the picture's top edge.
    const int p = gltf.AddFloats({x, 0, 0, x + 1, 0, 0, x + 1, 1, 0, x, 1, 0}, "VEC3");
    const int uv = gltf.AddFloats({0, 1, 1, 1, 1, 0, 0, 0}, "VEC2");
    gltf.AddNode({{"mesh", gltf.AddMesh({{"attributes", {{"POSITION", p}, {"TEXCOORD_0", uv}}},
                                         {"indices", gltf.AddIndices({0, 1, 2, 0, 2, 3})},
                                         {"material", material}})}});
}

// A material whose base colour texture is image `image`.
Json TexturedMaterial(const std::string& name, int texture, Json factor = {1, 1, 1, 1})
{
    // `texture` is an index into the file's "textures", not its "images": the entry found there
    // names the image by its "source". A caller must fill in both arrays for the material to have
    // a picture. The default factor is white, which leaves the picture's colours as they are.
    return {{"name", name},
            {"pbrMetallicRoughness",
             {{"baseColorTexture", {{"index", texture}}}, {"baseColorFactor", factor}}}};
}

// Runs meshbuild on models written to a scratch folder and reads its outputs back. googletest
// makes a new fixture object for each test, so a test has to write every file it uses.
class ImportTextureTest : public testing::Test {
protected:
    std::string Path(const std::string& name) const { return folder_.Path(name); }

    void Write(const std::string& name, const std::string& text) const
    {
        fs::create_directories(fs::path(Path(name)).parent_path());
        // The stream is a temporary, closed at the end of the statement, so the text is on disk
        // before a tool is run on it. Binary mode keeps the line ends as given.
        std::ofstream(Path(name), std::ios::binary) << text;
    }
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) const
    {
        fs::create_directories(fs::path(Path(name)).parent_path());
        // A failed ASSERT leaves this method only; the calling test goes on, with the failure
        // recorded.
        ASSERT_EQ(WriteWholeFile(Path(name), bytes), "");
    }

    // The DDS's top level, decoded.
    Image TopLevel(const std::string& name) const
    {
        std::vector<uint8_t> bytes;
        std::vector<Image> levels;
        // The checks here are EXPECTs because ASSERT needs a function that returns void. After a
        // failed decode the method still has to return something, hence the empty picture below.
        EXPECT_EQ(ReadWholeFile(Path(name), bytes), "");
        EXPECT_EQ(DecodeDds(bytes.data(), bytes.size(), levels), "") << name;
        // An 8 by 8 picture halves to 4, 2 and 1, which makes four levels. Pictures of another
        // size would need another count here.
        EXPECT_EQ(levels.size(), 4u) << name << ": a full mip chain";
        return levels.empty() ? Image() : levels.front();
    }

    // The material file as the program reads it.
    MaterialFileFields Material(const std::string& name) const
    {
        // Each read has a new script state, so nothing that one material file sets can show up in
        // the fields of the next.
        lua_State* state = NewScriptState();
        MaterialFileFields fields = ReadMaterialFile(state, Path(name).c_str());
        CloseScriptState(state);
        return fields;
    }

    ToolRun Meshbuild(const std::string& arguments) const
    {
        // The arguments are joined as they stand, with no quotes round paths. The one file name
        // with a space, "oak grain.png", therefore reaches the tool through the model's uri and
        // not through the command line.
        return RunTool(meshbuild_ + " " + arguments);
    }

    const std::string meshbuild_ = MESHBUILD_PATH;
    ScratchFolder folder_{"import-texture"};
};

// The largest difference of any channel of two pictures of one size.
int LargestDifference(const Image& a, const Image& b)
{
    // 256 is more than two bytes can differ by, so pictures of unequal size fail whatever
    // tolerance the caller allows. Returning here also keeps the loop below from reading past the
    // end of `b`.
    if (a.width != b.width || a.height != b.height)
        return 256;
    int largest = 0;
    for (size_t i = 0; i < a.rgba.size(); ++i)
        largest = std::max(largest, std::abs(int(a.rgba[i]) - int(b.rgba[i])));
    return largest;
}

}  // namespace

TEST_F(ImportTextureTest, EachKindOfModelBringsItsPictureAsTheTextureAndAMaterialForIt)
{
    const Image picture = Quarters();
    const std::vector<uint8_t> png = PngBytes(picture);
    const std::vector<uint8_t> jpeg = JpegBytes(picture);
    Image jpegPicture;
    // What the tool should reproduce is the JPEG as decoded, not the picture it was encoded from.
    // Comparing with this keeps the JPEG's own losses out of the measured difference.
    ASSERT_EQ(DecodeImageBytes(jpeg.data(), jpeg.size(), "jpeg", jpegPicture), "");
    const struct {
        const char* label;
        std::string model;  // written by `write`, in the scratch folder
        std::function<void()> write;
        // An embedded image is named by its "name" in quotes if it has one ('shade'), else by its
        // index (0). A picture in a file of its own is named by its full path.
        std::string pictureName;  // as the line of output names it
        const Image* expected;
        std::string format;
        // The largest difference allowed in a channel. The default format has to give the texels
        // back exactly, while DXT1, which keeps its block colours in 5, 6 and 5 bits, is allowed
        // 40 of 255.
        int tolerance;
    } cases[] = {
        {"a .glb with its PNG in a bufferView", "chair.glb",
         [&] {
             GltfWriter gltf;
             Square(gltf, 0);
             // The chain to the picture is material 0, texture 0, image 0, then the buffer view
             // that holds the PNG's bytes.
             gltf.json["images"] = {{{"bufferView", gltf.AddView(png)}, {"mimeType", "image/png"}}};
             gltf.json["textures"] = {{{"source", 0}}};
             gltf.json["materials"] = {TexturedMaterial("Seat", 0)};
             ASSERT_TRUE(gltf.Save(Path("chair.glb"), GltfForm::kGlb));
         },
         "the embedded image 0", &picture, "", 0},
        {"a .gltf with a JPEG in a data URI, as DXT1", "lamp.gltf",
         [&] {
             GltfWriter gltf;
             Square(gltf, 0);
             gltf.json["images"] = {
                 {{"name", "shade"},
                  {"uri", "data:image/jpeg;base64," + EncodeBase64(jpeg.data(), jpeg.size())}}};
             gltf.json["textures"] = {{{"source", 0}}};
             gltf.json["materials"] = {TexturedMaterial("Shade", 0)};
             ASSERT_TRUE(gltf.Save(Path("lamp.gltf"), GltfForm::kGltfWithDataUri));
         },
         "the embedded image 'shade'", &jpegPicture, " --format dxt1", 40},
        {"a .gltf with a PNG file beside it", "table.gltf",
         [&] {
             // The file's name has a space, which the uri below writes as %20. The importer must
             // decode the uri to find the file, and its output line shows the decoded path.
             Write("pictures/oak grain.png", png);
             GltfWriter gltf;
             Square(gltf, 0);
             gltf.json["images"] = {{{"uri", "pictures/oak%20grain.png"}}};
             gltf.json["textures"] = {{{"source", 0}}};
             gltf.json["materials"] = {TexturedMaterial("Oak", 0)};
             ASSERT_TRUE(gltf.Save(Path("table.gltf"), GltfForm::kGltfWithBin, "table.bin"));
         },
         Path("pictures/oak grain.png"), &picture, "", 0},
        {"an OBJ whose .mtl names a JPEG", "stool.obj",
         [&] {
             Write("stool.jpg", jpeg);
             // No Kd: white, the picture's own colours.
             Write("stool.mtl", "newmtl wood\nmap_Kd stool.jpg\n");
             Write("stool.obj",
                   "mtllib stool.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
                   "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nusemtl wood\nf 1/1 2/2 3/3 4/4\n");
         },
         Path("stool.jpg"), &jpegPicture, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // An ASSERT that fails inside `write` returns from the lambda alone, so the tool is still
        // run and its exit code is what stops the test.
        c.write();
        const std::string command =
            std::string(fs::path(c.model).extension() == ".obj" ? "obj" : "gltf");
        // From the second case on the folder is already there, which create_directory reports by
        // returning false, not as an error.
        fs::create_directory(Path("data"));
        // The outputs go into a folder called "data" because the material names its texture from
        // that folder on: the full path ending in data/out.dds is expected back as just
        // "data/out.dds".
        const ToolRun run = Meshbuild(command + " " + Path(c.model) + " " + Path("data/out.mesh") +
                                      " --fit --texture " + Path("data/out.dds") + " --material " +
                                      Path("data/out.mat.lua") + c.format);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_NE(run.output.find("the texture " + Path("data/out.dds") + " is made of " +
                                  c.pictureName + ", the picture of material '"),
                  std::string::npos)
            << run.output;
        // Only that the mesh can be read back is checked here, not its vertices.
        BuiltMesh mesh;
        EXPECT_EQ(ReadMeshFile(Path("data/out.mesh"), mesh), "");
        EXPECT_LE(LargestDifference(TopLevel("data/out.dds"), *c.expected), c.tolerance);
        const MaterialFileFields material = Material("data/out.mat.lua");
        EXPECT_EQ(material.problem, "");
        EXPECT_EQ(material.vertexShaderPath.text, "data/MeshVertexShader.shd");
        EXPECT_EQ(material.pixelShaderPath.text, "data/MeshFragmentShader.shd");
        EXPECT_EQ(material.texturePath.text, "data/out.dds");
        EXPECT_EQ(material.samplerName.text, "g_diffuse_sampler");
        EXPECT_FALSE(material.hasColor) << "a white material gives no colour";
        // All the cases write to the same three names. Removing the files keeps a case from
        // passing on what the one before it left behind.
        for (const char* output : {"data/out.mesh", "data/out.dds", "data/out.mat.lua"})
            fs::remove(Path(output));
    }
}

TEST_F(ImportTextureTest, ThePictureOfTheMaterialOnMostTrianglesIsTakenAndSaidSo)
{
    // Two materials with pictures: "small" on one square, "large" on two.
    const Image picture = Quarters();
    Image other(8, 8);
    Write("a.png", PngBytes(other));
    Write("b.png", PngBytes(picture));
    Write("two.mtl", "newmtl small\nmap_Kd a.png\nnewmtl large\nKd 1 0.5 0\nmap_Kd b.png\n");
    // One triangle uses "small" and two use "large". "small" comes first in both files, so an
    // importer that simply took the first material would pick a.png and fail.
    Write("two.obj",
          "mtllib two.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 2 0 0\nv 2 1 0\n"
          "usemtl small\nf 1 2 3\nusemtl large\nf 1 3 4\nf 2 5 6\n");
    fs::create_directory(Path("data"));
    ToolRun run = Meshbuild("obj " + Path("two.obj") + " " + Path("two.mesh") + " --texture " +
                            Path("data/two.dds") + " --material " + Path("data/two.mat.lua"));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The whole output is compared, so an unexpected warning fails the test too.
    EXPECT_EQ(run.output, "meshbuild: " + Path("two.obj") + ": the texture " +
                              Path("data/two.dds") + " is made of " + Path("b.png") +
                              ", the picture of material 'large', which covers the most "
                              "triangles of the 2 materials with pictures\n");
    EXPECT_EQ(TopLevel("data/two.dds").rgba, picture.rgba);
    // OBJ's Kd is a display value already: 0.5 is 128.
    const MaterialFileFields material = Material("data/two.mat.lua");
    EXPECT_TRUE(material.hasColor);
    EXPECT_EQ(std::vector<int32_t>(material.color, material.color + 3),
              (std::vector<int32_t>{255, 128, 0}));

    // A tie for the most triangles is said to be one, and an -s option that
    // the import does not apply is named.
    Write("tie.mtl", "newmtl small\nmap_Kd -s 2 2 1 a.png\nnewmtl large\nmap_Kd b.png\n");
    // The faces use "large" first, but the .mtl defines "small" first. Since "small" is expected
    // to win, the first in the file means the order of the .mtl, not the order of use.
    Write("tie.obj",
          "mtllib tie.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
          "usemtl large\nf 1 2 3\nusemtl small\nf 1 3 4\n");
    run = Meshbuild("obj " + Path("tie.obj") + " " + Path("tie.mesh") + " --texture " +
                    Path("tie.dds"));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output,
              "meshbuild: warning: the map_Kd of material 'small' has -o or -s options, which "
              "the import does not apply: the picture is drawn once across the texture "
              "coordinates as the file gives them\nmeshbuild: " +
                  Path("tie.obj") + ": the texture " + Path("tie.dds") + " is made of " +
                  Path("a.png") +
                  ", the picture of material 'small', which ties with material 'large' for the "
                  "most triangles; the first in the file is taken\n");

    // glTF: the factor is linear, and only the material's colour when it is
    // not already in the vertex colours. Without --texture, the shipped fur.
    GltfWriter gltf;
    Square(gltf, 0);
    // Four vertices of three channels each.
    const std::vector<float> grey(12, 0.5f);
    gltf.json["meshes"][0]["primitives"][0]["attributes"]["COLOR_0"] = gltf.AddFloats(grey, "VEC3");
    gltf.json["materials"] = {{{"pbrMetallicRoughness", {{"baseColorFactor", {0.5, 1, 0, 1}}}}}};
    ASSERT_TRUE(gltf.Save(Path("grey.glb"), GltfForm::kGlb));
    run = Meshbuild("gltf " + Path("grey.glb") + " " + Path("grey.mesh") + " --material " +
                    Path("grey.mat.lua"));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const MaterialFileFields fur = Material("grey.mat.lua");
    EXPECT_EQ(fur.texturePath.text, "data/fur.dds");
    EXPECT_TRUE(fur.hasColor);
    // Linear 0.5 is about 0.735 in sRGB, and 0.735 * 255 is about 187.5, rounded to 188. The same
    // 0.5 as an OBJ's Kd gave 128 above, as it was not converted.
    EXPECT_EQ(std::vector<int32_t>(fur.color, fur.color + 3), (std::vector<int32_t>{188, 255, 0}));
    // COLOR_0 0.5 is 188 on the display: written so that the program's
    // truncating packing lands there.
    BuiltMesh greyMesh;
    ASSERT_EQ(ReadMeshFile(Path("grey.mesh"), greyMesh), "");
    // 0xBC is 188. The exact value is near 187.5, which truncation would turn into 187, so the
    // vertex colour in the mesh file has to be rounded to a whole step before it is stored.
    for (const MeshFileVertex& vertex : greyMesh.vertices)
        EXPECT_EQ(PackMeshColor(vertex.color[0], vertex.color[1], vertex.color[2]), 0xFFBCBCBCu);
    // The same model without COLOR_0: the factor now goes into the vertex colours, and giving it
    // in the material as well would apply it twice.
    gltf.json["meshes"][0]["primitives"][0]["attributes"].erase("COLOR_0");
    ASSERT_TRUE(gltf.Save(Path("plain.glb"), GltfForm::kGlb));
    ASSERT_EQ(Meshbuild("gltf " + Path("plain.glb") + " " + Path("plain.mesh") + " --material " +
                        Path("plain.mat.lua"))
                  .exitCode,
              0);
    EXPECT_FALSE(Material("plain.mat.lua").hasColor) << "the factor is in the vertex colours";
}

// Each refusal is one line, exit code 1, and no file written or changed.
TEST_F(ImportTextureTest, AModelWithoutAPictureWeCanReadIsRefusedBeforeAnythingIsWritten)
{
    GltfWriter plain;
    Square(plain, -1);
    // glTF says "no material" by leaving the key out, so the -1 passed to Square must not stay in
    // the file.
    plain.json["meshes"][0]["primitives"][0].erase("material");
    ASSERT_TRUE(plain.Save(Path("plain.glb"), GltfForm::kGlb));
    GltfWriter webp;
    Square(webp, 0);
    // Just the twelve bytes of a WebP file's header: the 4 is the little-endian length of what
    // follows, "WEBP". There is no picture data, so the refusal has to come from the header or the
    // mimeType.
    const std::vector<uint8_t> riff = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'E', 'B', 'P'};
    webp.json["images"] = {{{"bufferView", webp.AddView(riff)}, {"mimeType", "image/webp"}}};
    webp.json["textures"] = {{{"source", 0}}};
    webp.json["materials"] = {TexturedMaterial("Leaf", 0)};
    ASSERT_TRUE(webp.Save(Path("webp.glb"), GltfForm::kGlb));
    // This and the later copies of `webp` keep its square and its material 'Leaf' and change just
    // how the picture is found.
    GltfWriter escaping = webp;
    escaping.json["images"] = {{{"uri", "../outside.png"}}};
    ASSERT_TRUE(escaping.Save(Path("escaping.gltf"), GltfForm::kGltfWithDataUri));
    // A folder with a picture's name: the path exists, so checking for existence alone would not
    // catch it.
    fs::create_directory(Path("folder.png"));
    GltfWriter folderPicture = webp;
    folderPicture.json["images"] = {{{"uri", "folder.png"}}};
    ASSERT_TRUE(folderPicture.Save(Path("folder.gltf"), GltfForm::kGltfWithDataUri));
    Write("no-mtl.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    // A missing .mtl by itself is a warning. The error comes afterwards, because no material with
    // a picture is left.
    Write("gone-mtl.obj", "mtllib gone.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl fur\nf 1 2 3\n");
    GltfWriter webpOnly = webp;
    // The texture has no plain "source", just the extension's, so there is no PNG or JPEG to use
    // in its place.
    webpOnly.json["textures"] = {{{"extensions", {{"EXT_texture_webp", {{"source", 0}}}}}}};
    webpOnly.json["extensionsUsed"] = {"EXT_texture_webp"};
    ASSERT_TRUE(webpOnly.Save(Path("webp-only.glb"), GltfForm::kGlb));
    const struct {
        std::string arguments;
        std::string message;
        std::string warnings = "";  // the lines before the error
    } cases[] = {
        {"obj " + Path("gone-mtl.obj"),
         Path("gone-mtl.obj") + ": no material of the model has a map_Kd picture, so --texture "
                                "has no picture to make a texture of",
         "meshbuild: warning: cannot open " + Path("gone.mtl") +
             ": No such file or directory; its materials are left out\n"},
        {"gltf " + Path("webp-only.glb"),
         Path("webp-only.glb") + ": the base colour texture of material 'Leaf' is a WebP picture "
                                 "(EXT_texture_webp) with no PNG or JPEG source to fall back on; "
                                 "--texture reads PNG and JPEG"},
        {"gltf " + Path("plain.glb"),
         Path("plain.glb") + ": no material of the scene has a base colour texture, so --texture "
                             "has no picture to make a texture of"},
        {"obj " + Path("no-mtl.obj"),
         Path("no-mtl.obj") + ": no material of the model has a map_Kd picture, so --texture has "
                              "no picture to make a texture of"},
        {"gltf " + Path("webp.glb"),
         Path("webp.glb") + ": the embedded image 0, the base colour texture of material 'Leaf', "
                            "is a WebP picture, not PNG or JPEG (its mimeType is image/webp), "
                            "which --texture reads"},
        {"gltf " + Path("escaping.gltf"),
         Path("escaping.gltf") +
             ": the picture's uri '../outside.png' climbs out of the model's folder with '..'"},
        {"gltf " + Path("folder.gltf"), Path("folder.gltf") + ": cannot open " +
                                            Path("folder.png") + ": it is a folder, not a file"},
    };
    for (const auto& c : cases) {
        const ToolRun run = Meshbuild(c.arguments + " " + Path("x.mesh") + " --texture " +
                                      Path("x.dds") + " --material " + Path("x.mat.lua"));
        EXPECT_EQ(run.exitCode, 1) << c.arguments;
        // Equality, not a search, holds the tool to the expected warnings and then exactly one
        // error line.
        EXPECT_EQ(run.output, c.warnings + "meshbuild: error: " + c.message + "\n") << c.arguments;
        for (const char* output : {"x.mesh", "x.dds", "x.mat.lua"})
            EXPECT_FALSE(fs::exists(Path(output))) << c.arguments << ": " << output;
    }
}

// A JPEG that its EXIF block says to turn is not turned by the decoder: the
// tools say so, for texbuild convert and for an import's --texture alike.
TEST_F(ImportTextureTest, AJpegThatItsExifTurnsIsWarnedAbout)
{
    const std::vector<uint8_t> plain = JpegBytes(Quarters());
    // The segment's length, 34, counts its own 2 bytes, 6 for "Exif" and two zeros, 8 for the TIFF
    // header, 2 for the entry count, 12 for the entry and 4 for the next directory's offset. The
    // marker's two bytes are not counted. The value is a big-endian SHORT in the first half of a
    // four-byte field, so two zeros follow it.
    const auto withOrientation = [&](uint8_t orientation) {
        // APP1: "Exif", a big-endian TIFF header, one IFD entry (0x0112,
        // SHORT, 1, the value).
        const uint8_t app1[] = {0xFF, 0xE1, 0, 34, 'E', 'x',         'i', 'f', 0,    0,    'M', 'M',
                                0,    0x2A, 0, 0,  0,   8,           0,   1,   0x01, 0x12, 0,   3,
                                0,    0,    0, 1,  0,   orientation, 0,   0,   0,    0,    0,   0};
        std::vector<uint8_t> jpeg = plain;
        // A JPEG must open with its two-byte start marker, so the segment goes in right after it.
        jpeg.insert(jpeg.begin() + 2, std::begin(app1), std::end(app1));
        return jpeg;
    };
    Write("turned.jpg", withOrientation(6));
    Write("upright.jpg", withOrientation(1));
    Write("turned.mtl", "newmtl wood\nmap_Kd turned.jpg\n");
    Write("turned.obj", "mtllib turned.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl wood\nf 1 2 3\n");
    const std::string warning = "warning: " + Path("turned.jpg") +
                                " has an EXIF orientation of 6 (turned or mirrored), which is not "
                                "applied: the texture holds the picture as it is stored\n";
    const ToolRun converted = RunTool(std::string(TEXBUILD_PATH) + " convert " +
                                      Path("turned.jpg") + " " + Path("turned.dds"));
    EXPECT_EQ(converted.exitCode, 0);
    EXPECT_EQ(converted.output, "texbuild: " + warning);
    const ToolRun imported = Meshbuild("obj " + Path("turned.obj") + " " + Path("turned.mesh") +
                                       " --texture " + Path("turned.dds"));
    EXPECT_EQ(imported.exitCode, 0);
    // A position of 0 means that the output starts with the warning; the line about the texture
    // may follow it.
    EXPECT_EQ(imported.output.rfind("meshbuild: " + warning, 0), 0u) << imported.output;
    const ToolRun upright = RunTool(std::string(TEXBUILD_PATH) + " convert " + Path("upright.jpg") +
                                    " " + Path("upright.dds"));
    EXPECT_EQ(upright.exitCode, 0);
    // Orientation 1 is a picture stored upright. Silence here shows that the warning depends on
    // the value and not on there being an EXIF block.
    EXPECT_EQ(upright.output, "");
}
