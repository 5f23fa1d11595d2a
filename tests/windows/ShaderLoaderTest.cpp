/*
 * Runs the pixel and vertex shader file loaders, and the file reader ReadFileIntoMallocBlock,
 * against prepared files and checks what comes back: the return value, the out-pointers, the
 * device's constant registers and the recorded message boxes. Shader programs are built as strings
 * of 32-bit tokens, or cut and patched from the shipped ones, then written to a folder that
 * belongs to the test. Registers are filled with a sentinel before a load, so that a write by the
 * loader, or its absence, shows when they are read back. Failures of the system or the device are
 * forced by replacing an import or a vtable slot for the length of one call; the real functions
 * must be saved before that.
 */
#include "files/ReadFileIntoMallocBlock.h"
#include "formats/ShaderBytecode.h"
#include "graphics/GraphicsContext.h"
#include "graphics/SafeRelease.h"
#include "graphics/ShaderLoaders.h"
#include "testsupport/ImportSwap.h"
#include "testsupport/ReportRecorder.h"
#include "testsupport/TestDevice.h"
#include "testsupport/VtableSwap.h"
#include "testsupport/WorkingFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

// The program's imports of the file calls that ReadFileIntoMallocBlock makes.
extern "C" void* __imp_ReadFile;
// An __imp_ symbol is the import table's slot itself: its value is the function that gets called,
// and its address is what ImportSwap is given.
extern "C" void* __imp_CloseHandle;
extern "C" void* __imp_GetFileSizeEx;

namespace {

constexpr const char* kMeshPixelShader = "data/MeshFragmentShader.shd";
constexpr const char* kMeshVertexShader = "data/MeshVertexShader.shd";
constexpr const char* kSpritePixelShader = "data/SpriteFragmentShader.shd";
// Differs from the values the tests expect a load to write, so a register that still reads 7 was
// not touched.
constexpr float kSentinel = 7.0f;

// Lays the tokens out in the machine's own byte order, as the device and D3DX read them. On a
// little-endian machine 0xFFFF0300 becomes the bytes 00 03 FF FF, and five tokens give 20 bytes.
std::string Tokens(std::initializer_list<uint32_t> tokens)
{
    std::string bytes(4 * tokens.size(), '\0');
    std::memcpy(&bytes[0], tokens.begin(), bytes.size());
    return bytes;
}

// Whole programs without a constant table: "mov oC0, c0" and "mov oPos, c0".
const std::string kPixelProgramWithoutTable =
    Tokens({0xFFFF0300, 0x02000001, 0x800F0800, 0xA0E40000, 0x0000FFFF});
// The high half of the version token tells the kinds apart, 0xFFFE for vertex and 0xFFFF for
// pixel. The last token, 0x0000FFFF, ends the program.
const std::string kVertexProgramWithoutTable =
    Tokens({0xFFFE0200, 0x02000001, 0xC00F0000, 0xA0E40000, 0x0000FFFF});

// "def c31, ..." with its four values given as bits.
std::string Def(uint32_t x, uint32_t y, uint32_t z, uint32_t w)
{
    // The 5 in the top byte of the first token is the instruction's length: the destination and
    // four values. A reader that walks by lengths steps over the values, while one that looks at
    // each token sees them too, which the tests below build on.
    return Tokens({0x05000051, 0xA00F001F, x, y, z, w});
}

// The program with `more` put in right after its version token.
std::string AfterVersion(const std::string& program, const std::string& more)
{
    // The version token is the first 4 bytes. The program must hold at least those, since substr
    // throws when it starts past the end.
    return program.substr(0, 4) + more + program.substr(4);
}

// Counts in tokens, not bytes, with the version token at index 0. The caller must keep index
// inside the program. The copy avoids reading a uint32_t through a char pointer.
uint32_t TokenAt(const std::string& program, size_t index)
{
    uint32_t token;
    std::memcpy(&token, program.data() + 4 * index, sizeof token);
    return token;
}

// The shipped program's table block (its first comment), whole, inside a
// comment of another kind that follows a def whose last value D3DX takes for
// a one-token comment: D3DX's search lands on the hidden block and reads the
// table there; the device, walking by lengths, never looks inside.
std::string TableHiddenInAComment(const std::string& shipped, const std::string& withoutTable)
{
    // A comment token holds 0xFFFE in its low half and the number of tokens that follow in its
    // high half. The 1 adds the comment token itself, so 0x0003FFFE would give a block of 4
    // tokens. Token 1 of the shipped program must therefore be a comment token.
    const size_t blockTokens = 1 + (TokenAt(shipped, 1) >> 16);
    const std::string block = shipped.substr(4, 4 * blockTokens);
    // The outer length counts the 'COMM' token as well as the hidden block, hence the + 1: a block
    // of 4 tokens gets the comment token 0x0005FFFE.
    const std::string comment =
        Tokens({0xFFFE | uint32_t(blockTokens + 1) << 16, 0x4D4D4F43}) + block;  // 'COMM'
    // The value 0x0001FFFE reads as a comment one token long, so the search skips it and the token
    // after it, which is the outer comment's own token. It goes on at 'COMM' and next meets the
    // hidden block's comment token. Without that def value it would jump over the outer comment
    // whole.
    return AfterVersion(withoutTable, Def(0x3F800000, 0, 0, 0x0001FFFE) + comment);
}

// About 1.0078, and to D3DX's search a comment block 0x3F80 tokens long.
constexpr uint32_t kFloatThatLooksLikeAComment = 0x3F80FFFE;

struct Float4 {
    float v[4];
};

// Reads from the device rather than from the constant table, so the tests see what the loader
// really sent.
Float4 PixelRegister(UINT index)
{
    Float4 value = {};
    g_graphics.device->GetPixelShaderConstantF(index, value.v, 1);
    return value;
}

// Fills registers 0 to 15, four floats each and 64 in all. RegistersHold looks at the same range,
// so the two must change together.
void FillRegisters(bool pixel, float value)
{
    std::vector<float> floats(4 * 16, value);
    if (pixel)
        g_graphics.device->SetPixelShaderConstantF(0, floats.data(), 16);
    else
        g_graphics.device->SetVertexShaderConstantF(0, floats.data(), 16);
}

// True when float registers 0 to 15 of the shader kind all hold `value`.
bool RegistersHold(bool pixel, float value)
{
    // Starts at zero, so if the device gives nothing back the comparison with the sentinel fails
    // instead of passing by chance.
    float floats[4 * 16] = {};
    if (pixel)
        g_graphics.device->GetPixelShaderConstantF(0, floats, 16);
    else
        g_graphics.device->GetVertexShaderConstantF(0, floats, 16);
    // Exact comparison is right here, because the floats come back as they were set, with no
    // arithmetic in between.
    for (float f : floats)
        if (f != value)
            return false;
    return true;
}

// The register of a constant is recorded in the program's table, so the tests ask for it by name
// instead of fixing a number. A missing name is a test failure but does not stop the function:
// gtest's ASSERT macros cannot be used in a function that returns a value.
UINT RegisterOf(ID3DXConstantTable* table, const char* name)
{
    D3DXHANDLE handle = table->GetConstantByName(nullptr, name);
    EXPECT_NE(handle, nullptr) << name;
    D3DXCONSTANT_DESC desc = {};
    // In and out: the room in desc on the way in, the number of descriptions on the way out.
    UINT count = 1;
    table->GetConstantDesc(handle, &desc, &count);
    return desc.RegisterIndex;
}

// The fixture owns whatever a test loads into its three pointers. gtest makes a new fixture for
// each test, so neither the pointers nor the folder carry over from one to the next.
class ShaderLoaderTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder_.CopyShippedData();
        // A fatal failure here makes gtest skip the test's body, which would otherwise use
        // g_graphics.device without a device. TearDown still runs.
        ASSERT_TRUE(device_.Created());
    }
    // Tests that load several times also call this at the end of each round, and gtest calls it
    // once more at the end. It must therefore do no harm on pointers that are null or already
    // released.
    void TearDown() override
    {
        SafeRelease(pixelShader_);
        SafeRelease(vertexShader_);
        SafeRelease(constants_);
    }

    // Members are destroyed in reverse order, so the device goes before the folder. The shaders
    // and the table are released earlier still, in TearDown, while the device exists.
    WorkingFolder folder_;
    TestDevice device_;
    IDirect3DPixelShader9* pixelShader_ = nullptr;
    IDirect3DVertexShader9* vertexShader_ = nullptr;
    ID3DXConstantTable* constants_ = nullptr;
};

// Each component arrives as colour / 255 with no limit to 0..1: 510 gives 2.0 and -255 gives -1.0.
// The fourth component is not checked.
TEST_F(ShaderLoaderTest, TheColorReachesGColorPerMaterialDividedBy255AndUnclamped)
{
    struct ColorCase {
        int32_t color[3];
        float expected[3];
    };
    // The smallest int32_t is written as -2147483647 - 1 because the literal 2147483648 does not
    // fit an int. It shows that the division is done in floating point over the whole range.
    const ColorCase cases[] = {
        {{255, 128, 0}, {1.0f, 0.5019608f, 0.0f}},
        {{510, -255, 1}, {2.0f, -1.0f, 1.0f / 255.0f}},
        {{-2147483647 - 1, 300, 64}, {-2147483648.0f / 255.0f, 300.0f / 255.0f, 64.0f / 255.0f}},
    };
    for (const ColorCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.color[0] << ", " << c.color[1] << ", " << c.color[2]);
        // Refilled in each round, so that a colour left by the round before cannot pass for a new
        // one.
        FillRegisters(true, kSentinel);
        ReportRecorder boxes;
        ASSERT_TRUE(LoadPixelShaderFile(kMeshPixelShader, c.color, &pixelShader_, &constants_));
        EXPECT_TRUE(boxes.Boxes().empty());
        ASSERT_NE(pixelShader_, nullptr);
        ASSERT_NE(constants_, nullptr);
        const Float4 written = PixelRegister(RegisterOf(constants_, "g_color_perMaterial"));
        EXPECT_FLOAT_EQ(written.v[0], c.expected[0]);
        EXPECT_FLOAT_EQ(written.v[1], c.expected[1]);
        EXPECT_FLOAT_EQ(written.v[2], c.expected[2]);
        // The next load overwrites both pointers, so this round's objects must be released first.
        TearDown();
    }
}

// With a null colour the constant gets the default stored in the program's table, here 1 in each
// checked component. The sentinel rules out that the 1s were there before.
TEST_F(ShaderLoaderTest, WithoutAColorTheConstantsGetTheirDefaults)
{
    FillRegisters(true, kSentinel);
    ASSERT_TRUE(LoadPixelShaderFile(kMeshPixelShader, nullptr, &pixelShader_, &constants_));
    ASSERT_NE(constants_, nullptr);
    const Float4 written = PixelRegister(RegisterOf(constants_, "g_color_perMaterial"));
    EXPECT_EQ(written.v[0], 1.0f);
    EXPECT_EQ(written.v[1], 1.0f);
    EXPECT_EQ(written.v[2], 1.0f);
}

// A colour that the program has no constant for is ignored: the load succeeds, shows the table to
// the caller and leaves the checked registers alone.
TEST_F(ShaderLoaderTest, AProgramWithoutTheColorConstantLoadsAndWritesNothing)
{
    FillRegisters(true, kSentinel);
    const int32_t color[3] = {1, 2, 3};
    EXPECT_TRUE(LoadPixelShaderFile(kSpritePixelShader, color, &pixelShader_, &constants_));
    EXPECT_NE(pixelShader_, nullptr);
    EXPECT_NE(constants_, nullptr);
    EXPECT_TRUE(RegistersHold(true, kSentinel));
}

// Vertex and pixel shaders have separate float registers, so both sets are filled and checked.
// Unlike the pixel loader, this one does not even write the table's defaults.
TEST_F(ShaderLoaderTest, TheVertexLoaderWritesNoConstant)
{
    FillRegisters(false, kSentinel);
    FillRegisters(true, kSentinel);
    EXPECT_TRUE(LoadVertexShaderFile(kMeshVertexShader, &vertexShader_, &constants_));
    EXPECT_NE(vertexShader_, nullptr);
    ASSERT_NE(constants_, nullptr);
    EXPECT_NE(constants_->GetConstantByName(nullptr, "g_transform_modelToWorld"), nullptr);
    EXPECT_TRUE(RegistersHold(false, kSentinel));
    EXPECT_TRUE(RegistersHold(true, kSentinel));
}

// A missing table is no error: the loaders return true with a shader and a null table, and the
// colour goes nowhere. Callers must therefore test the table pointer even after a success.
TEST_F(ShaderLoaderTest, ProgramsWithoutATableLoadWithANullTable)
{
    folder_.Write("data/NoTable.ps.shd", kPixelProgramWithoutTable);
    folder_.Write("data/NoTable.vs.shd", kVertexProgramWithoutTable);
    ReportRecorder boxes;
    const int32_t color[3] = {255, 255, 255};
    EXPECT_TRUE(LoadPixelShaderFile("data/NoTable.ps.shd", color, &pixelShader_, &constants_));
    EXPECT_NE(pixelShader_, nullptr);
    EXPECT_EQ(constants_, nullptr);
    EXPECT_TRUE(LoadVertexShaderFile("data/NoTable.vs.shd", &vertexShader_, &constants_));
    EXPECT_NE(vertexShader_, nullptr);
    EXPECT_EQ(constants_, nullptr);
    EXPECT_TRUE(boxes.Boxes().empty());
}

// One refused load. The loader field says which function is called, not what kind of program the
// file holds; the two differ on purpose in some cases.
struct RefusedShader {
    const char* label;
    ShaderKind loader;
    const char* path;
    std::string contents;  // written to `path` unless null
    // Decides whether the file is written. With true and empty contents an empty file is made;
    // with false the path stays as it is, which serves for missing files, the empty path and a
    // folder.
    bool write;
    std::string text;  // of the one message
};

// gtest finds this by argument-dependent lookup and prints the label for a case. It has to stay in
// the namespace of RefusedShader to be found.
void PrintTo(const RefusedShader& refused, std::ostream* out)
{
    *out << refused.label;
}

class RefusedShaderTest : public ShaderLoaderTest,
                          public testing::WithParamInterface<RefusedShader> {};

// The contract for a refused file: false, a null shader, a null table, untouched registers and
// exactly one message box owned by the device's window.
TEST_P(RefusedShaderTest, GivesOneMessageNamingTheFileAndNoObjects)
{
    const RefusedShader& refused = GetParam();
    if (refused.write)
        folder_.Write(refused.path, refused.contents);
    const bool pixel = refused.loader == ShaderKind::Pixel;
    FillRegisters(pixel, kSentinel);
    // Stale values that the loader must clear.
    IDirect3DPixelShader9* pixelShader = reinterpret_cast<IDirect3DPixelShader9*>(1);
    // These are locals and not the fixture's members, because TearDown would call Release on the
    // address 1 if a loader left it there.
    IDirect3DVertexShader9* vertexShader = reinterpret_cast<IDirect3DVertexShader9*>(1);
    ID3DXConstantTable* constants = reinterpret_cast<ID3DXConstantTable*>(1);

    ReportRecorder boxes;
    const int32_t color[3] = {255, 0, 0};
    const bool loaded = pixel ? LoadPixelShaderFile(refused.path, color, &pixelShader, &constants)
                              : LoadVertexShaderFile(refused.path, &vertexShader, &constants);

    EXPECT_FALSE(loaded);
    // Only the out-pointer that was passed to the loader can have changed; the other one still
    // holds 1.
    if (pixel) {
        EXPECT_EQ(pixelShader, nullptr);
    } else {
        EXPECT_EQ(vertexShader, nullptr);
    }
    EXPECT_EQ(constants, nullptr);
    // The sentinel is still there, so the refusal came before any colour or default reached these
    // registers.
    EXPECT_TRUE(RegistersHold(pixel, kSentinel));
    // Fatal, since the lines below index the first box.
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, refused.text);
    EXPECT_EQ(boxes.Boxes()[0].caption, pixel ? "No Fragment Shader" : "No Vertex Shader");
    EXPECT_EQ(boxes.Boxes()[0].owner, device_.Window());
    EXPECT_TRUE(boxes.Boxes()[0].errorIcon);
}

// Read while the namespace's objects are initialised, before any fixture exists. The cases below
// cut and extend these strings.
const std::string kShippedPixelProgram = ReadRepositoryFile(kMeshPixelShader);
const std::string kShippedVertexProgram = ReadRepositoryFile(kMeshVertexShader);

// Messages are compared whole, so a change of wording in the loader must be repeated here. The
// path is appended after the trailing space; for an empty path the prefix is the entire message.
const char* const kPixelUnread = "DirectX failed to compiled the fragment shader from the file ";
const char* const kVertexUnread = "DirectX failed to compiled the vertex shader from the file ";
// Expected where a def value reads as a comment of 0x3F80, or 16256, tokens: a jump of that length
// leaves these programs.
const char* const kSearchPastTheEnd = "sends D3DX's search for its constant table past its end";

// The label becomes part of the test's name, so it must be unique and hold only letters, digits
// and underscores. Cuts are in bytes: dropping 4 removes just the end token, while keeping 6
// leaves one and a half tokens.
INSTANTIATE_TEST_SUITE_P(
    Files, RefusedShaderTest,
    testing::Values(
        RefusedShader{"PixelMissing", ShaderKind::Pixel, "data/Missing.shd", "", false,
                      std::string(kPixelUnread) + "data/Missing.shd"},
        RefusedShader{"VertexMissing", ShaderKind::Vertex, "data/Missing.shd", "", false,
                      std::string(kVertexUnread) + "data/Missing.shd"},
        RefusedShader{"PixelEmptyPath", ShaderKind::Pixel, "", "", false, kPixelUnread},
        RefusedShader{"VertexEmptyPath", ShaderKind::Vertex, "", "", false, kVertexUnread},
        RefusedShader{"PixelFolder", ShaderKind::Pixel, "data", "", false,
                      std::string(kPixelUnread) + "data"},
        RefusedShader{"PixelEmptyFile", ShaderKind::Pixel, "data/Empty.shd", "", true,
                      "The fragment shader file data/Empty.shd is too short to hold a shader "
                      "program"},
        RefusedShader{"VertexEmptyFile", ShaderKind::Vertex, "data/Empty.shd", "", true,
                      "The vertex shader file data/Empty.shd is too short to hold a shader "
                      "program"},
        RefusedShader{"PixelTruncated", ShaderKind::Pixel, "data/Cut.shd",
                      kShippedPixelProgram.substr(0, kShippedPixelProgram.size() / 2), true,
                      "The fragment shader file data/Cut.shd has a comment block that runs past "
                      "its end"},
        RefusedShader{"PixelWithoutItsEndToken", ShaderKind::Pixel, "data/Cut.shd",
                      kShippedPixelProgram.substr(0, kShippedPixelProgram.size() - 4), true,
                      "The fragment shader file data/Cut.shd has no end token"},
        RefusedShader{"VertexTruncated", ShaderKind::Vertex, "data/Cut.shd",
                      kShippedVertexProgram.substr(0, 6), true,
                      "The vertex shader file data/Cut.shd is too short to hold a shader "
                      "program"},
        // A vertex program is refused by the pixel loader before D3DX reads
        // its table, and the other way round.
        RefusedShader{"VertexProgramToThePixelLoader", ShaderKind::Pixel, "data/Other.shd",
                      kShippedVertexProgram, true,
                      "The fragment shader file data/Other.shd is a vertex shader program, not "
                      "a pixel shader program"},
        RefusedShader{"PixelProgramToTheVertexLoader", ShaderKind::Vertex, "data/Other.shd",
                      kShippedPixelProgram, true,
                      "The vertex shader file data/Other.shd is a pixel shader program, not a "
                      "vertex shader program"},
        RefusedShader{"TextInsteadOfAProgram", ShaderKind::Pixel, "data/Text.shd",
                      "ps_3_0\nmov oC0, c0\n", true,
                      "The fragment shader file data/Text.shd is not a pixel shader program"},
        RefusedShader{"PixelShaderModel1", ShaderKind::Pixel, "data/Old.shd",
                      Tokens({0xFFFF0104, 0x00000001, 0x0000FFFF}), true,
                      "The fragment shader file data/Old.shd is a shader model 1 program "
                      "(version 1.4), whose instructions carry no lengths; only shader models 2 "
                      "and 3 are read"},
        // A def value that D3DX's search for the table takes for a long
        // comment block, before the table or in a program without one.
        RefusedShader{"PixelDefReadAsACommentBeforeTheTable", ShaderKind::Pixel, "data/Def.shd",
                      AfterVersion(kShippedPixelProgram, Def(kFloatThatLooksLikeAComment, 0, 0, 0)),
                      true,
                      std::string("The fragment shader file data/Def.shd ") + kSearchPastTheEnd},
        RefusedShader{
            "VertexDefReadAsACommentWithoutATable", ShaderKind::Vertex, "data/Def.shd",
            AfterVersion(kVertexProgramWithoutTable, Def(0, 0, 0, kFloatThatLooksLikeAComment)),
            true, std::string("The vertex shader file data/Def.shd ") + kSearchPastTheEnd},
        RefusedShader{"PixelTableHiddenInAComment", ShaderKind::Pixel, "data/Hidden.shd",
                      TableHiddenInAComment(kShippedPixelProgram, kPixelProgramWithoutTable), true,
                      "The fragment shader file data/Hidden.shd leads D3DX's search for its "
                      "constant table to a table that is not one of its comment blocks"}),
    [](const testing::TestParamInfo<RefusedShader>& test) { return test.param.label; });

// D3DX's own search for the table on this platform, called on programs whose
// search stays inside them: it looks at every token, def values included,
// stops at a token that equals the end token and jumps over anything that
// looks like a comment block by that block's length.
TEST_F(ShaderLoaderTest, D3DXSearchesForTheTableTokenByToken)
{
    // The flag is what D3DX's search gives, which is not the loader's verdict: the loader refuses
    // the hidden table that D3DX finds. The second case is loaded again after the loop as
    // cases[1], so its place matters.
    struct Case {
        const char* label;
        std::string program;
        bool tableFound;
    } cases[] = {
        {"the shipped program", kShippedPixelProgram, true},
        {"an end token among a def's values, before the table",
         AfterVersion(kShippedPixelProgram, Def(0x3F800000, kShaderEndToken, 0, 0)), false},
        {"the same end token jumped over as part of a one-token comment",
         AfterVersion(kShippedPixelProgram, Def(0x0001FFFE, kShaderEndToken, 0, 0)), true},
        {"a table hidden in a comment, reached from a def value",
         TableHiddenInAComment(kShippedPixelProgram, kPixelProgramWithoutTable), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ID3DXConstantTable* table = nullptr;
        const HRESULT result =
            D3DXGetShaderConstantTable(reinterpret_cast<const DWORD*>(c.program.data()), &table);
        // Both must hold for a table to count as found, as a success code alone does not show that
        // a table was returned.
        EXPECT_EQ(SUCCEEDED(result) && table, c.tableFound);
        if (table) {
            EXPECT_NE(table->GetConstantByName(nullptr, "g_color_perMaterial"), nullptr);
        }
        SafeRelease(table);
        // The device walks by instruction lengths and takes every one of them.
        IDirect3DPixelShader9* shader = nullptr;
        EXPECT_TRUE(SUCCEEDED(g_graphics.device->CreatePixelShader(
            reinterpret_cast<const DWORD*>(c.program.data()), &shader)));
        SafeRelease(shader);
    }

    // The loader agrees where D3DX's search ends at the end token.
    folder_.Write("data/EndInADef.shd", cases[1].program);
    // The def's end token stops the search before the table, so the loader too reports success
    // with no table and shows no box.
    ReportRecorder boxes;
    EXPECT_TRUE(LoadPixelShaderFile("data/EndInADef.shd", nullptr, &pixelShader_, &constants_));
    EXPECT_NE(pixelShader_, nullptr);
    EXPECT_EQ(constants_, nullptr);
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(ShaderLoaderTest, ATableWhoseHeaderSizeIsNot28LoadsTheProgramWithoutATable)
{
    // The header's first field, right after the fourcc.
    std::string program = kShippedPixelProgram;
    // Tokens 0 to 2 are the version, the comment token and the fourcc, so the header size is token
    // 3, at byte 12. The check makes sure that the patch below hits that field.
    ASSERT_EQ(TokenAt(program, 3), 28u);
    const uint32_t headerSize = 24;
    std::memcpy(&program[12], &headerSize, sizeof headerSize);
    folder_.Write("data/Header24.shd", program);

    FillRegisters(true, kSentinel);
    ReportRecorder boxes;
    EXPECT_TRUE(LoadPixelShaderFile("data/Header24.shd", nullptr, &pixelShader_, &constants_));
    EXPECT_NE(pixelShader_, nullptr);
    EXPECT_EQ(constants_, nullptr);
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_TRUE(RegistersHold(true, kSentinel)) << "no defaults without a table";
}

// Here, unlike with a refused file, the table has already been made when the load fails. The
// caller gets false together with a table that it must release.
TEST_F(ShaderLoaderTest, AShaderThatTheDeviceRefusesLeavesTheTableWithTheCaller)
{
    struct Refusal {
        ShaderKind loader;
        size_t slot;
        const char* text;
        const char* caption;
    };
    const Refusal refusals[] = {
        {ShaderKind::Pixel, VtableSlot(&IDirect3DDevice9::CreatePixelShader),
         "DirectX failed to create the fragment shader", "No Fragment Shader"},
        {ShaderKind::Vertex, VtableSlot(&IDirect3DDevice9::CreateVertexShader),
         "DirectX failed to create the vertex shader", "No Vertex Shader"},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.caption);
        FillRegisters(true, kSentinel);
        const int32_t color[3] = {0, 255, 0};
        ReportRecorder boxes;
        // Declared outside the block so that the result outlives the swap.
        bool loaded;
        {
            // The swap lasts for the load alone, so the checks and releases that follow use the
            // device with the swap gone.
            VtableSwap failing(g_graphics.device, DeviceVtableLength(), refusal.slot,
                               reinterpret_cast<void*>(&FailWithEFail));
            loaded = refusal.loader == ShaderKind::Pixel
                         ? LoadPixelShaderFile(kMeshPixelShader, color, &pixelShader_, &constants_)
                         : LoadVertexShaderFile(kMeshVertexShader, &vertexShader_, &constants_);
        }
        EXPECT_FALSE(loaded);
        EXPECT_EQ(pixelShader_, nullptr);
        EXPECT_EQ(vertexShader_, nullptr);
        ASSERT_NE(constants_, nullptr);
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].text, refusal.text);
        EXPECT_EQ(boxes.Boxes()[0].caption, refusal.caption);
        if (refusal.loader == ShaderKind::Pixel) {
            // The colour goes to the device before the shader object is made.
            const Float4 written = PixelRegister(RegisterOf(constants_, "g_color_perMaterial"));
            // Green was 255, so 1.0 is the loader's write; the sentinel would still read 7.
            EXPECT_EQ(written.v[1], 1.0f);
        }
        // Releases the table that the failed load left behind, before the other loader reuses the
        // pointer.
        TearDown();
    }
}

// Needs no device, only a folder to put files in.
class ReadFileIntoMallocBlockTest : public testing::Test {
protected:
    WorkingFolder folder_;
};

TEST_F(ReadFileIntoMallocBlockTest, GivesTheBytesAndTheirCount)
{
    // The explicit length keeps the text after the zero byte: 5 + 1 + 11 + 2 = 19, where a plain C
    // string would end at 5. The zero and the \r\n show that the bytes arrive without text
    // conversion.
    const std::string contents("bytes\0with a zero\r\n", 19);
    folder_.Write("file.bin", contents);
    folder_.Write("empty.bin", "");
    for (const auto& [name, expected] :
         {std::pair<const char*, std::string>{"file.bin", contents}, {"empty.bin", ""}}) {
        SCOPED_TRACE(name);
        uint8_t* bytes = nullptr;
        // Neither expected count, 19 or 0, is 99, so the function must have set it.
        size_t count = 99;
        ASSERT_TRUE(ReadFileIntoMallocBlock(name, &bytes, &count));
        // Holds for the empty file as well: it is a success with a block and a count of 0, which
        // keeps it apart from a failed read.
        ASSERT_NE(bytes, nullptr);
        EXPECT_EQ(count, expected.size());
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), count), expected);
        // The block comes from malloc and belongs to the caller.
        std::free(bytes);
    }
}

TEST_F(ReadFileIntoMallocBlockTest, FailsWithNoBlockForFilesItCannotRead)
{
    folder_.MakeFolder("folder");
    // This size is 2 to the power 32, one more than a DWORD can hold. Its low 32 bits are 0, so
    // code that looked only at those would take the file for an empty one.
    ASSERT_TRUE(folder_.WriteSparse("big.bin", "", 0x100000000ull));

    for (const char* name : {"missing.bin", "folder", "", "big.bin"}) {
        SCOPED_TRACE(name);
        // Stale values again: on these failures the function must clear both outputs, not just
        // return false.
        uint8_t* bytes = reinterpret_cast<uint8_t*>(1);
        size_t count = 99;
        EXPECT_FALSE(ReadFileIntoMallocBlock(name, &bytes, &count));
        EXPECT_EQ(bytes, nullptr);
        EXPECT_EQ(count, 0u);
    }
}

using ReadFileCall = BOOL(WINAPI*)(HANDLE, LPVOID, DWORD, LPDWORD, LPOVERLAPPED);
using CloseHandleCall = BOOL(WINAPI*)(HANDLE);
// The functions below forward to these. A test must fill them from the import slots before it
// swaps, because afterwards a slot holds the replacement, which would then call itself.
ReadFileCall g_realReadFile = nullptr;
CloseHandleCall g_realCloseHandle = nullptr;

// Reads one byte less than asked for, and says it succeeded.
BOOL WINAPI ShortReadFile(HANDLE file, LPVOID buffer, DWORD count, LPDWORD countRead,
                          LPOVERLAPPED overlapped)
{
    // Asked for 12 bytes, it reads 11 and returns the real call's result, so only the count read
    // gives the shortfall away. The test for 0 keeps the unsigned count from wrapping round to
    // 0xFFFFFFFF.
    return g_realReadFile(file, buffer, count ? count - 1 : 0, countRead, overlapped);
}

BOOL WINAPI FailingReadFile(HANDLE, LPVOID, DWORD, LPDWORD countRead, LPOVERLAPPED)
{
    *countRead = 0;
    return FALSE;
}

// Closes the handle but reports a failure.
BOOL WINAPI FailingCloseHandle(HANDLE handle)
{
    // The real close still happens, so no handle stays open on a file in the test's folder.
    g_realCloseHandle(handle);
    return FALSE;
}

// Leaves the size unset, so the reader has to go by the return value.
BOOL WINAPI FailingGetFileSizeEx(HANDLE, PLARGE_INTEGER)
{
    return FALSE;
}

// False does not mean the same in each case: after a short or failed read, or a failed size query,
// there is no block, but after a failed close the complete bytes are there and the caller must
// free them.
TEST_F(ReadFileIntoMallocBlockTest, FailsWhenAFileCallFails)
{
    folder_.Write("file.bin", "twelve bytes");
    g_realReadFile = reinterpret_cast<ReadFileCall>(__imp_ReadFile);
    g_realCloseHandle = reinterpret_cast<CloseHandleCall>(__imp_CloseHandle);
    struct Failure {
        const char* label;
        void** import;
        void* replacement;
        bool bytesKept;  // only a failed close leaves the bytes that were read
    };
    const Failure failures[] = {
        {"short read", &__imp_ReadFile, reinterpret_cast<void*>(&ShortReadFile), false},
        {"failed read", &__imp_ReadFile, reinterpret_cast<void*>(&FailingReadFile), false},
        {"failed size", &__imp_GetFileSizeEx, reinterpret_cast<void*>(&FailingGetFileSizeEx),
         false},
        {"failed close", &__imp_CloseHandle, reinterpret_cast<void*>(&FailingCloseHandle), true},
    };
    for (const Failure& failure : failures) {
        SCOPED_TRACE(failure.label);
        uint8_t* bytes = nullptr;
        size_t count = 99;
        bool read;
        {
            // Swapped only around the one call, so that later file calls in the program, those of
            // the test's own helpers included, do not meet the replacement.
            ImportSwap swap(failure.import, failure.replacement);
            read = ReadFileIntoMallocBlock("file.bin", &bytes, &count);
        }
        EXPECT_FALSE(read);
        if (failure.bytesKept) {
            ASSERT_NE(bytes, nullptr);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), count), "twelve bytes");
        } else {
            EXPECT_EQ(bytes, nullptr);
            EXPECT_EQ(count, 0u);
        }
        // Serves both outcomes, because free does nothing with a null pointer.
        std::free(bytes);
    }
}

TEST_F(ShaderLoaderTest, AShortReadIsReportedAsAnUnreadableFile)
{
    // Set here again, because gtest may run this test alone or before the one above, and
    // ShortReadFile would then call through a null pointer.
    g_realReadFile = reinterpret_cast<ReadFileCall>(__imp_ReadFile);
    ReportRecorder boxes;
    bool loaded;
    {
        ImportSwap swap(&__imp_ReadFile, reinterpret_cast<void*>(&ShortReadFile));
        loaded = LoadPixelShaderFile(kMeshPixelShader, nullptr, &pixelShader_, &constants_);
    }
    EXPECT_FALSE(loaded);
    EXPECT_EQ(pixelShader_, nullptr);
    EXPECT_EQ(constants_, nullptr);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    // A short read gives the same message as a missing file: the loader treats any failed read as
    // one case and does not go on to parse the part that was read.
    EXPECT_EQ(boxes.Boxes()[0].text,
              std::string("DirectX failed to compiled the fragment shader from the file ") +
                  kMeshPixelShader);
}

}  // namespace
