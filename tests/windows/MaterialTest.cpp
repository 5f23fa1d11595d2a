/*
 * Loads Lua material files on a Direct3D 9 test device and checks what the Material, the device's
 * pixel constants and the recorded message boxes hold afterwards. The fixture assembles a small
 * pixel program, writes it and a tiny texture into the working folder, and collects the messages
 * of the loads made through it. Two parameterised suites run tables of files, one for files whose
 * table can be read and one for files refused as a whole. Single tests cover the texture stage,
 * the Lua state that loads share, and the references a material gives back.
 */
#include "graphics/GraphicsContext.h"
#include "graphics/Material.h"
#include "graphics/SafeRelease.h"
#include "tests/native/support/MaterialSource.h"
#include "testsupport/ReportRecorder.h"
#include "testsupport/TestDevice.h"
#include "testsupport/WorkingFolder.h"
#include "tools/shaderasm/ShaderAssembler.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <optional>

extern "C" {
#include <lua.h>
}

namespace {

// A pixel program whose colour default differs from every colour the cases
// give, with a second constant that only its defaults write and a second
// sampler at a stage other than 0.
constexpr const char* kTestPixelProgram = R"(ps_3_0
//! float3 g_color_perMaterial c3 = 0.25, 0.25, 0.25
//! float4 g_marker c5 = 9, 9, 9, 9
//! sampler2D g_diffuse_sampler s0
//! sampler2D g_second_sampler s3
dcl_texcoord0 v0.xy
dcl_2d s0
dcl_2d s3
texld r0, v0, s0
texld r1, v0, s3
mul r0, r0, r1
mul r0.xyz, r0, c3
mul r0, r0, c5
mov oC0, r0
)";
// These two numbers must stay equal to the c3 and c5 of the program above, because the tests read
// the registers back from the device by number.
constexpr UINT kColorRegister = 3;
constexpr UINT kMarkerRegister = 5;
// Differs from the defaults 0.25 and 9, so a register that still reads 7 after a load was not
// written by that load.
constexpr float kSentinel = 7.0f;

// A 2 by 2 A8R8G8B8 DDS image.
std::string TinyTexture()
{
    // The 32 words are the 4-byte magic and the 124-byte header, so from index 1 on, header[i] is
    // the field at byte 4 * (i - 1) of the DDS header.
    uint32_t header[32] = {};
    header[0] = 0x20534444;  // "DDS "
    header[1] = 124;
    header[2] = 0x100F;  // caps, height, width, pitch, pixel format
    header[3] = 2;       // height
    header[4] = 2;       // width
    header[5] = 8;       // pitch
    header[19] = 32;     // pixel format size
    header[20] = 0x41;   // RGB with alpha
    header[22] = 32;
    header[23] = 0x00FF0000;
    header[24] = 0x0000FF00;
    header[25] = 0x000000FF;
    header[26] = 0xFF000000;
    header[27] = 0x1000;  // a texture
    // Two rows of two 4-byte pixels take 16 bytes, which makes a file of 128 + 16 = 144 bytes with
    // 0x7F in every channel.
    std::string bytes(sizeof header + 16, '\x7F');
    std::memcpy(&bytes[0], header, sizeof header);
    return bytes;
}

// A material file without one of the four text fields.
std::string MaterialFileWithout(const std::string& key)
{
    // Cuts the whole line of the field, from its two-space indent to its line end. The key must be
    // in the source in exactly that form: if it is not found, erase throws std::out_of_range
    // instead of returning the file unchanged.
    std::string file = MaterialSource();
    const size_t start = file.find("  " + key + " =");
    file.erase(start, file.find('\n', start) + 1 - start);
    return file;
}

// Writes the same value to all four components of c0 to c15, a range that covers both registers
// the tests read.
void FillPixelRegisters(float value)
{
    std::vector<float> floats(4 * 16, value);
    g_graphics.device->SetPixelShaderConstantF(0, floats.data(), 16);
}

// Reads what the device holds now, not what a constant table says, so it shows the effect of a
// load on the device itself.
std::vector<float> PixelRegister(UINT index)
{
    std::vector<float> value(4);
    g_graphics.device->GetPixelShaderConstantF(index, value.data(), 1);
    return value;
}

// The part of a recorded message box that differs between cases. The owner and the icon are the
// same for each box, so LoadExisting checks them and they are not kept here.
struct Box {
    std::string caption;
    std::string text;
};

// Holds the files, the device and the materials of one test. Tests go through Load or
// LoadExisting, which hand the material to the fixture for release and add its messages to boxes_.
class MaterialTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, so no test runs without a
        // device.
        ASSERT_TRUE(device_.Created());
        folder_.CopyShippedData();
        const AssemblyResult program = AssembleShader(kTestPixelProgram);
        // The streamed text is evaluated only when the assertion fails, so errors[0] is not
        // touched while the list is empty.
        ASSERT_TRUE(program.errors.empty()) << FormatAssemblyError("test", program.errors[0]);
        // Material files name the assembled program by this path, so the cases below depend on it
        // as much as on data/test.dds.
        folder_.Write("data/Test.ps.shd", std::string(program.bytes.begin(), program.bytes.end()));
        folder_.Write("data/test.dds", TinyTexture());
    }
    void TearDown() override
    {
        // TearDown runs before the members are destroyed, so the device still exists when the
        // materials let go of what they made on it.
        for (Material* material : materials_)
            material->Release();
    }

    // Loads a material file with these contents, recording its messages.
    Material& Load(const std::string& contents, const std::string& path = "data/case.mat.lua")
    {
        // Two loads with the default path write to the same file, so the second replaces the
        // first. Tests that need both files on disk pass their own paths.
        folder_.Write(path, contents);
        return LoadExisting(path);
    }
    // Loads a file without writing it, which the cases of a missing file and of a folder need. The
    // reference stays valid until TearDown releases the material.
    Material& LoadExisting(const std::string& path)
    {
        Material* material = new Material();
        // Stored before the load, so that TearDown releases the material however the load ends.
        materials_.push_back(material);
        ReportRecorder recorder;
        // Load is expected to return 0 for refused files too: BrokenMaterialTest comes through
        // here, and a failure shows only in the messages and the empty fields.
        EXPECT_EQ(material->Load(path.c_str()), 0);
        for (const RecordedMessageBox& box : recorder.Boxes()) {
            // Appended, not replaced, so boxes_ covers all the loads of a test in order. A test
            // that wants only the messages of its next load clears it first.
            boxes_.push_back({box.caption, box.text});
            EXPECT_EQ(box.owner, device_.Window());
            EXPECT_TRUE(box.errorIcon);
        }
        return *material;
    }

    WorkingFolder folder_;
    TestDevice device_;
    std::vector<Material*> materials_;
    std::vector<Box> boxes_;
};

// Compares the messages in order. The fatal size check keeps the loop inside both vectors, but it
// leaves only this function, so the calling test carries on.
void ExpectBoxes(const std::vector<Box>& seen, const std::vector<Box>& expected)
{
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].caption, expected[i].caption);
        EXPECT_EQ(seen[i].text, expected[i].text);
    }
}

// The state expected after a refused file: no shader, table or texture, and the sampler index at
// 0, with nothing half loaded.
void ExpectEmpty(const Material& material)
{
    EXPECT_EQ(material.vertexConstants, nullptr);
    EXPECT_EQ(material.pixelConstants, nullptr);
    EXPECT_EQ(material.vertexShader, nullptr);
    EXPECT_EQ(material.pixelShader, nullptr);
    EXPECT_EQ(material.texture, nullptr);
    EXPECT_EQ(material.samplerIndex, 0u);
}

// One row of the load table. The last four members have defaults that describe a full load at
// stage 0, so most rows stop after the boxes. A row that changes a later member must spell out
// those before it.
struct LoadCase {
    const char* label;
    std::string contents;
    // What g_color_perMaterial holds afterwards: a colour / 255, or the
    // program's defaults (which also write the marker) when unset.
    std::optional<std::array<float, 3>> color;
    std::vector<Box> boxes;
    // Also stands for the constant table, since a shader and its table are expected to be present
    // or absent together; vertexShader works the same way.
    bool pixelShader = true;
    bool vertexShader = true;
    bool texture = true;
    uint32_t samplerIndex = 0;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the label instead of the
// bytes of the struct.
void PrintTo(const LoadCase& loadCase, std::ostream* out)
{
    *out << loadCase.label;
}

class MaterialLoadTest : public MaterialTest, public testing::WithParamInterface<LoadCase> {};

TEST_P(MaterialLoadTest, LoadsWhatTheFileNames)
{
    const LoadCase& expected = GetParam();
    // A copy of the vertex program under the bare name 12, for the row whose vs_path is the number
    // 12: Lua turns the number into the text "12", which is then used as a path.
    folder_.CopyFromRepository("data/MeshVertexShader.shd", "12");
    // Has to come before the load, so that the marker register can show whether the program's
    // defaults were written.
    FillPixelRegisters(kSentinel);
    const Material& material = Load(expected.contents);

    ExpectBoxes(boxes_, expected.boxes);
    EXPECT_EQ(material.pixelShader != nullptr, expected.pixelShader);
    EXPECT_EQ(material.pixelConstants != nullptr, expected.pixelShader);
    EXPECT_EQ(material.vertexShader != nullptr, expected.vertexShader);
    EXPECT_EQ(material.vertexConstants != nullptr, expected.vertexShader);
    EXPECT_EQ(material.texture != nullptr, expected.texture);
    EXPECT_EQ(material.samplerIndex, expected.samplerIndex);
    // Rows without a pixel program have no colour to compare, so their colour member is never
    // looked at.
    if (!material.pixelShader)
        return;
    const std::vector<float> color = PixelRegister(kColorRegister);
    const std::vector<float> marker = PixelRegister(kMarkerRegister);
    if (expected.color) {
        // A given component n reaches the register as n / 255, so {128} gives 128 / 255, 1, 1. The
        // comparison allows for rounding in that division.
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(color[i], (*expected.color)[i] / 255.0f) << "component " << i;
        EXPECT_EQ(marker[0], kSentinel) << "a given colour writes no defaults";
    } else {
        // 0.25 and 9 are exact in a float, so the defaults can be compared exactly.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(color[i], 0.25f) << "component " << i;
        EXPECT_EQ(marker[0], 9.0f);
    }
}

using Rgb = std::array<float, 3>;
// Contains the default path of Load, so it fits only rows loaded without a path of their own.
const std::string kNoProgram = "Error in material file data/case.mat.lua: it names no ";

// The colour rows fix the conversion: a missing component counts as 255, a number becomes an
// integer with halves going to the even one (0.5 gives 0, 1.5 gives 2, 2.5 gives 2), nothing is
// clamped, text that Lua reads as a number counts as that number, other values give 0, and a value
// outside int32, or NaN, gives -2147483648. A missing or unknown sampler name leaves stage 0. A
// missing texture costs only the texture, while a missing program path costs all three objects.
INSTANTIATE_TEST_SUITE_P(
    Files, MaterialLoadTest,
    testing::Values(
        LoadCase{"NoColor", MaterialSource(), std::nullopt, {}},
        LoadCase{"NilColor", MaterialSource("  color = nil,\n"), std::nullopt, {}},
        LoadCase{"EmptyColor", MaterialSource("  color = {},\n"), Rgb{255, 255, 255}, {}},
        LoadCase{"OneComponent", MaterialSource("  color = {128},\n"), Rgb{128, 255, 255}, {}},
        LoadCase{"Unclamped", MaterialSource("  color = {300, -5, 2.5},\n"), Rgb{300, -5, 2}, {}},
        LoadCase{"HalvesToEven", MaterialSource("  color = {0.5, 1.5, -0.5},\n"), Rgb{0, 2, 0}, {}},
        LoadCase{"MoreThanThree",
                 MaterialSource("  color = {10, 20, 30, 40, 50},\n"),
                 Rgb{10, 20, 30},
                 {}},
        LoadCase{"NumbersAsText",
                 MaterialSource("  color = {'64', ' 0x20 ', '1e1'},\n"),
                 Rgb{64, 32, 10},
                 {}},
        LoadCase{"NotNumbersGiveZero",
                 MaterialSource("  color = {true, {}, 'red'},\n"),
                 Rgb{0, 0, 0},
                 {}},
        LoadCase{"OutOfRange",
                 MaterialSource("  color = {1e10, -1e10, 0/0},\n"),
                 Rgb{-2147483648.0f, -2147483648.0f, -2147483648.0f},
                 {}},
        LoadCase{"VertexPathAsANumber",
                 "return { vs_path = 12, ps_path = 'data/Test.ps.shd', texture = 'data/test.dds' }",
                 std::nullopt,
                 {}},
        LoadCase{"MissingTextureFile",
                 "return { vs_path = 'data/MeshVertexShader.shd', ps_path = 'data/Test.ps.shd',"
                 " texture = 'data/none.dds', sampler = 'g_second_sampler' }",
                 std::nullopt,
                 {{"No Texture", "DirectX failed to load the texture from the file data/none.dds"}},
                 true,
                 true,
                 false,
                 3},
        LoadCase{"UnknownSampler",
                 "return { vs_path = 'data/MeshVertexShader.shd', ps_path = 'data/Test.ps.shd',"
                 " texture = 'data/test.dds', sampler = 'g_no_such_sampler' }",
                 std::nullopt,
                 {}},
        LoadCase{
            "NoVertexPath",
            MaterialFileWithout("vs_path"),
            std::nullopt,
            {{"No Material", kNoProgram + "vertex program: \"vs_path\" is missing or not text"}},
            false,
            false,
            false},
        LoadCase{
            "NoPixelPath",
            MaterialFileWithout("ps_path"),
            std::nullopt,
            {{"No Material", kNoProgram + "pixel program: \"ps_path\" is missing or not text"}},
            false,
            false,
            false},
        LoadCase{"NoTexture", MaterialFileWithout("texture"), std::nullopt, {}, true, true, false},
        LoadCase{"NoSampler",
                 "return { vs_path = 'data/MeshVertexShader.shd', ps_path = 'data/Test.ps.shd',"
                 " texture = 'data/test.dds' }",
                 std::nullopt,
                 {}},
        LoadCase{"PathsThatAreNotText",
                 "return { vs_path = {}, ps_path = true, texture = print, sampler = 3 }",
                 std::nullopt,
                 {{"No Material", kNoProgram +
                                      "vertex or pixel program: \"vs_path\" and \"ps_path\" are "
                                      "missing or not text"}},
                 false,
                 false,
                 false},
        LoadCase{"TwoReturnValues",
                 "return 'first', { vs_path = 'data/MeshVertexShader.shd',"
                 " ps_path = 'data/Test.ps.shd', texture = 'data/test.dds',"
                 " sampler = 'g_second_sampler', color = {51} }",
                 Rgb{51, 255, 255},
                 {},
                 true,
                 true,
                 true,
                 3}),
    [](const testing::TestParamInfo<LoadCase>& test) { return test.param.label; });

// One file that is refused as a whole. The caption is the same for each row, so only the text
// after it is listed.
struct BrokenCase {
    const char* label;
    const char* path;
    std::string contents;  // written unless `write` is false
    // False for the missing file and the folder, where writing would create the very file that
    // must not be there.
    bool write;
    std::string text;
};

void PrintTo(const BrokenCase& broken, std::ostream* out)
{
    *out << broken.label;
}

class BrokenMaterialTest : public MaterialTest, public testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenMaterialTest, ShowsOneMessageLeavesTheRecordEmptyAndLoadingGoesOn)
{
    const BrokenCase& broken = GetParam();
    // Made for each row, though only the folder row names it.
    folder_.MakeFolder("data/folder.mat.lua");
    // A good file first, so that the state exists and its stack can be compared.
    Load(MaterialSource(), "data/good.mat.lua");
    ASSERT_TRUE(boxes_.empty());
    // The Lua state is shared between loads, so a value that a refused file left on its stack
    // would stay there and pile up with each further failure.
    const int stackBefore = lua_gettop(MaterialLuaState());

    if (broken.write)
        folder_.Write(broken.path, broken.contents);
    Material& material = LoadExisting(broken.path);
    ExpectBoxes(boxes_, {{"No Material", broken.text}});
    ExpectEmpty(material);
    // Checks the refused load alone, since the depth was taken after the good file had been
    // loaded.
    EXPECT_EQ(lua_gettop(MaterialLuaState()), stackBefore);

    // Drops the expected message, so that the next check sees only what loading the good file
    // again shows.
    boxes_.clear();
    const Material& next = LoadExisting("data/good.mat.lua");
    EXPECT_TRUE(boxes_.empty());
    EXPECT_NE(next.pixelShader, nullptr);
    EXPECT_NE(next.vertexShader, nullptr);
    EXPECT_NE(next.texture, nullptr);
}

// Fits only the rows that use this path; the missing file and the folder spell out their own.
const std::string kBrokenPrefix = "Error in material file data/broken.mat.lua: ";

// Syntax and run-time errors carry the path and line from Lua; the other texts say what the file
// gave instead of a table. The last returned value decides, so a table followed by 'x' is refused:
// that row drops the final character of the source to continue its return statement. A colour of
// false is refused although nil is accepted in the load table, so the check has to tell the two
// apart.
INSTANTIATE_TEST_SUITE_P(
    Files, BrokenMaterialTest,
    testing::Values(
        BrokenCase{"Missing", "data/missing.mat.lua", "", false,
                   "Error in material file data/missing.mat.lua: cannot open "
                   "data/missing.mat.lua: No such file or directory"},
        BrokenCase{"AFolder", "data/folder.mat.lua", "", false,
                   "Error in material file data/folder.mat.lua: cannot open "
                   "data/folder.mat.lua: it is a folder, not a file"},
        BrokenCase{"SyntaxError", "data/broken.mat.lua", "return {\n  vs_path = = 1 }\n", true,
                   kBrokenPrefix + "data/broken.mat.lua(2): error: unexpected symbol near '='"},
        BrokenCase{"RunTimeError", "data/broken.mat.lua", "local x\n\nreturn x.field\n", true,
                   kBrokenPrefix +
                       "data/broken.mat.lua(3): error: attempt to index local 'x' (a nil value)"},
        BrokenCase{"NoLibraries", "data/broken.mat.lua", "print('hello')\nreturn {}\n", true,
                   kBrokenPrefix +
                       "data/broken.mat.lua(1): error: attempt to call global 'print' (a nil "
                       "value)"},
        BrokenCase{"ReturnsANumber", "data/broken.mat.lua", "return 42\n", true,
                   kBrokenPrefix + "it returns a number last, not a table"},
        BrokenCase{"ReturnsATableThenAString", "data/broken.mat.lua",
                   MaterialSource().substr(0, MaterialSource().size() - 1) + ", 'x'\n", true,
                   kBrokenPrefix + "it returns a string last, not a table"},
        BrokenCase{"ReturnsNothing", "data/broken.mat.lua", "local unused = {}\n", true,
                   kBrokenPrefix + "it returns nothing, not a table"},
        BrokenCase{"ColorAsAString", "data/broken.mat.lua", MaterialSource("  color = 'red',\n"),
                   true, kBrokenPrefix + "its \"color\" is a string, not a sequence of numbers"},
        BrokenCase{"ColorAsAnEmptyString", "data/broken.mat.lua", MaterialSource("  color = '',\n"),
                   true, kBrokenPrefix + "its \"color\" is a string, not a sequence of numbers"},
        BrokenCase{"ColorAsANumber", "data/broken.mat.lua", MaterialSource("  color = 255,\n"),
                   true, kBrokenPrefix + "its \"color\" is a number, not a sequence of numbers"},
        BrokenCase{"ColorAsAFunction", "data/broken.mat.lua",
                   MaterialSource("  color = function() end,\n"), true,
                   kBrokenPrefix + "its \"color\" is a function, not a sequence of numbers"},
        BrokenCase{"ColorAsABoolean", "data/broken.mat.lua", MaterialSource("  color = false,\n"),
                   true, kBrokenPrefix + "its \"color\" is a boolean, not a sequence of numbers"}),
    [](const testing::TestParamInfo<BrokenCase>& test) { return test.param.label; });

// Stage 3 comes from register s3 of the test program. The stage 0 file is loaded second, so an
// index carried over from the load before would show.
TEST_F(MaterialTest, TheSamplerNamedByTheFileGivesTheTextureStage)
{
    const Material& second = Load(MaterialSource("  sampler = 'g_second_sampler',\n"));
    EXPECT_EQ(second.samplerIndex, 3u);
    const Material& first = Load(MaterialSource(), "data/first.mat.lua");
    EXPECT_EQ(first.samplerIndex, 0u);
    EXPECT_TRUE(boxes_.empty());
}

// The first file assigns a variable without local, which puts it in the shared state. With a state
// for each file, vs_path would be nil in the second one and a message would appear.
TEST_F(MaterialTest, GlobalsOfOneFileAreSeenByTheNext)
{
    Load("shared_vertex_program = 'data/MeshVertexShader.shd'\n" + MaterialSource(),
         "data/first.mat.lua");
    const Material& second =
        Load("return { vs_path = shared_vertex_program, ps_path = 'data/Test.ps.shd' }",
             "data/second.mat.lua");
    EXPECT_TRUE(boxes_.empty());
    EXPECT_NE(second.vertexShader, nullptr);
}

TEST_F(MaterialTest, ValuesReturnedBeforeTheTableDoNotStayOnTheSharedStack)
{
    // Loaded first only so that the shared state exists and its depth can be taken.
    Load(MaterialSource(), "data/before.mat.lua");
    lua_State* state = MaterialLuaState();
    ASSERT_NE(state, nullptr);
    const int before = lua_gettop(state);
    // Skips the seven characters of "return " at the start of the source, to put two more values
    // in front of the table.
    const Material& material = Load("return 'first', 2, " + MaterialSource().substr(7));
    EXPECT_NE(material.pixelShader, nullptr) << "the table, returned last, is read";
    EXPECT_EQ(lua_gettop(state), before);
}

TEST_F(MaterialTest, ReleaseGivesBackTheShadersTheTablesAndTheTexture)
{
    // Made without Load, because the fixture would release it a second time in TearDown.
    Material* material = new Material();
    folder_.Write("data/case.mat.lua", MaterialSource());
    material->Load("data/case.mat.lua");
    ASSERT_NE(material->pixelShader, nullptr);
    ASSERT_NE(material->vertexShader, nullptr);
    ASSERT_NE(material->texture, nullptr);
    IDirect3DPixelShader9* pixelShader = material->pixelShader;
    IDirect3DVertexShader9* vertexShader = material->vertexShader;
    IDirect3DTexture9* texture = material->texture;
    ID3DXConstantTable* constants = material->pixelConstants;
    // The test's own references keep the objects alive past the material's Release. Each Release
    // below then returns the references left over, and 0 means the material had given up its own.
    pixelShader->AddRef();
    vertexShader->AddRef();
    texture->AddRef();
    constants->AddRef();
    material->Release();
    EXPECT_EQ(pixelShader->Release(), 0u);
    EXPECT_EQ(vertexShader->Release(), 0u);
    EXPECT_EQ(texture->Release(), 0u);
    EXPECT_EQ(constants->Release(), 0u);

    (new Material())->Release();
}

}  // namespace
