// The shipped shader programs on a real device: created, given their
// defaults, and drawn, with the pixels read back.
#include "graphics/Mesh.h"
#include "graphics/SafeRelease.h"
#include "graphics/SpritePipeline.h"
#include "testsupport/TestDevice.h"
#include "testsupport/TestWindow.h"
#include "testsupport/WorkingFolder.h"
#include "tools/shaderasm/ShaderAssembler.h"

#include <d3d9.h>
#include <d3dx9.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// The pixel coordinates in the tests are written for 64, such as 16 pixels for each of four
// texels, so changing this means reworking them.
constexpr UINT kSize = 64;  // back buffer width and height

// A program that can't be opened is recorded as a non-fatal failure, and the caller still gets
// whatever bytes were read.
std::vector<uint8_t> ShippedProgram(const std::string& name)
{
    bool opened = false;
    const std::string bytes = ReadRepositoryFile("data/" + name + ".shd", &opened);
    EXPECT_TRUE(opened) << name;
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Each assembly error becomes a test failure of its own, and the bytes are returned either way.
std::vector<uint8_t> Assembled(const std::string& source)
{
    const AssemblyResult result = AssembleShader(source);
    for (const AssemblyError& error : result.errors)
        ADD_FAILURE() << FormatAssemblyError("snippet", error);
    return result.bytes;
}

// Direct3D takes a token pointer without a length and reads up to the end token. The pointer is
// valid only while `program` lives and isn't resized.
const DWORD* Tokens(const std::vector<uint8_t>& program)
{
    return reinterpret_cast<const DWORD*>(program.data());
}

// Channels from 0 to 255, kept as signed ints so that they can be compared by difference.
struct Rgb {
    int red, green, blue;
};

// gtest builds a new fixture for each test, so the render states and constants one test sets don't
// reach the next. The helpers hand out interfaces that the caller has to release.
class ShaderDevice : public testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT returns from this function only. A derived SetUp that calls it goes on
        // running and has to check `device_` itself.
        direct3D_ = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(direct3D_, nullptr);
        // No depth buffer: the draws here clear only the target.
        ASSERT_TRUE(
            SUCCEEDED(CreateBareDevice(direct3D_, window_.Handle(), kSize, kSize, DepthBuffer::None,
                                       D3DCREATE_HARDWARE_VERTEXPROCESSING, &device_)));
        // Point sampling gives each pixel the colour of a single texel, so the tests can expect
        // exact texel colours instead of blends across texel edges.
        device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    }

    void TearDown() override
    {
        // The device goes before the Direct3D object that made it. gtest also runs TearDown after
        // a fatal failure in SetUp, so either pointer may still be null here.
        SafeRelease(device_);
        SafeRelease(direct3D_);
    }

    // A refused program is recorded as a failure and gives null; otherwise the caller owns the
    // returned reference.
    IDirect3DVertexShader9* VertexShader(const std::vector<uint8_t>& program)
    {
        IDirect3DVertexShader9* shader = nullptr;
        EXPECT_TRUE(SUCCEEDED(device_->CreateVertexShader(Tokens(program), &shader)));
        return shader;
    }

    IDirect3DPixelShader9* PixelShader(const std::vector<uint8_t>& program)
    {
        IDirect3DPixelShader9* shader = nullptr;
        EXPECT_TRUE(SUCCEEDED(device_->CreatePixelShader(Tokens(program), &shader)));
        return shader;
    }

    // The table is read from the constant information embedded in the program itself, so this
    // needs no device. The caller releases it.
    ID3DXConstantTable* Table(const std::vector<uint8_t>& program)
    {
        ID3DXConstantTable* table = nullptr;
        EXPECT_TRUE(SUCCEEDED(D3DXGetShaderConstantTable(Tokens(program), &table)));
        return table;
    }

    // A texture whose texels come row by row from `texels` (A8R8G8B8).
    IDirect3DTexture9* Texture(UINT width, UINT height, const std::vector<uint32_t>& texels)
    {
        // One mip level in the managed pool, which can be locked directly. `texels` must hold at
        // least width * height entries.
        IDirect3DTexture9* texture = nullptr;
        EXPECT_TRUE(SUCCEEDED(device_->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8,
                                                     D3DPOOL_MANAGED, &texture, nullptr)));
        D3DLOCKED_RECT locked = {};
        texture->LockRect(0, &locked, nullptr, 0);
        // Rows are copied one at a time because the pitch may be larger than the width * 4 bytes
        // of texels in a row.
        for (UINT y = 0; y < height; ++y)
            std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, &texels[y * width],
                        width * 4);
        texture->UnlockRect(0);
        return texture;
    }

    // The back buffer's pixels, row by row, as X8R8G8B8.
    std::vector<uint32_t> ReadBack()
    {
        // The leading :: selects the free function; without it the name would find this member,
        // which takes no argument.
        const BackBuffer frame = ::ReadBack(device_);
        const std::vector<uint32_t> pixels(frame.pixels.begin(), frame.pixels.end());
        EXPECT_EQ(pixels.size(), kSize * kSize) << "the back buffer could not be read";
        return pixels;
    }

    // As a member, the window exists before SetUp and is destroyed after TearDown, so it outlives
    // the device that draws to it.
    TestWindow window_{256, 256};
    IDirect3D9* direct3D_ = nullptr;
    IDirect3DDevice9* device_ = nullptr;
};

// Checks the three colour channels of one pixel, counted from the top-left corner, and ignores the
// top byte.
void ExpectPixel(const std::vector<uint32_t>& pixels, UINT x, UINT y, Rgb expected,
                 const std::string& what)
{
    // An empty image comes from a failed read or a missing constant table, which has already been
    // recorded as a failure. Returning here also avoids indexing past the end.
    if (pixels.size() != kSize * kSize)
        return;
    const uint32_t pixel = pixels[y * kSize + x];
    // Shifts bind tighter than &, so each channel is moved down and then masked: 0x00C86428 gives
    // red 200, green 100 and blue 40.
    const Rgb seen = {int(pixel >> 16 & 0xFF), int(pixel >> 8 & 0xFF), int(pixel & 0xFF)};
    // One step of slack for the rounding of interpolated and lit colours.
    EXPECT_NEAR(seen.red, expected.red, 2) << what << " at " << x << ", " << y;
    EXPECT_NEAR(seen.green, expected.green, 2) << what << " at " << x << ", " << y;
    EXPECT_NEAR(seen.blue, expected.blue, 2) << what << " at " << x << ", " << y;
}

}  // namespace

TEST_F(ShaderDevice, AcceptsEveryShippedProgram)
{
    // The program is a temporary that lives until the helper returns, which is long enough for the
    // create call to read it.
    for (const char* name : {"SpriteVertexShader", "MeshVertexShader"}) {
        IDirect3DVertexShader9* shader = VertexShader(ShippedProgram(name));
        EXPECT_NE(shader, nullptr) << name;
        SafeRelease(shader);
    }
    for (const char* name : {"SpriteFragmentShader", "MeshFragmentShader"}) {
        IDirect3DPixelShader9* shader = PixelShader(ShippedProgram(name));
        EXPECT_NE(shader, nullptr) << name;
        SafeRelease(shader);
    }
}

TEST_F(ShaderDevice, SetDefaultsWritesTheDeclaredDefaults)
{
    // No default below is -7, so a register that was never written can be told from one that was
    // set to zero.
    const float sentinel[4] = {-7, -7, -7, -7};
    for (UINT i = 0; i < 16; ++i) {
        device_->SetPixelShaderConstantF(i, sentinel, 1);
        device_->SetVertexShaderConstantF(i, sentinel, 1);
    }

    ID3DXConstantTable* mesh = Table(ShippedProgram("MeshFragmentShader"));
    ASSERT_NE(mesh, nullptr);
    EXPECT_TRUE(SUCCEEDED(mesh->SetDefaults(device_)));
    SafeRelease(mesh);
    float color[4] = {};
    // The default is expected in c3 of the pixel constants. Only the first three components are
    // checked.
    device_->GetPixelShaderConstantF(3, color, 1);
    EXPECT_EQ(color[0], 1.0f);
    EXPECT_EQ(color[1], 1.0f);
    EXPECT_EQ(color[2], 1.0f);

    // Each //! line gives a type, a name, a first register and an optional default. The float3x2
    // takes three registers, c3 to c5, and the float4x4 four, c6 to c9, which is why the next
    // names start at c6 and c10.
    const std::vector<uint8_t> program = Assembled(
        "vs_3_0\n"
        "//! float g_scalar c0 = 0.25\n"
        "//! float2 g_pair c1 = 1, -2\n"
        "//! float4 g_quad c2 = 1, 2, 3, 4\n"
        "//! float3x2 g_narrow c3 = 1, 2, 3, 4, 5, 6\n"
        "//! float4x4 g_matrix c6 = 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16\n"
        "//! float4 g_none c10\n"
        "dcl_position o0\nmov o0, c0\n");
    ID3DXConstantTable* table = Table(program);
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(SUCCEEDED(table->SetDefaults(device_)));
    SafeRelease(table);
    // Every row fills the first columns of its register, the rest zero; a
    // constant without a default keeps what the registers held.
    const float expected[11][4] = {
        {0.25f, 0, 0, 0}, {1, -2, 0, 0},    {1, 2, 3, 4},     {1, 2, 0, 0},
        {3, 4, 0, 0},     {5, 6, 0, 0},     {1, 2, 3, 4},     {5, 6, 7, 8},
        {9, 10, 11, 12},  {13, 14, 15, 16}, {-7, -7, -7, -7},
    };
    float registers[11][4] = {};
    // One call reads c0 to c10 in a row, so the array index is the register number.
    device_->GetVertexShaderConstantF(0, &registers[0][0], 11);
    for (int r = 0; r < 11; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(registers[r][c], expected[r][c]) << "c" << r << " component " << c;
}

namespace {

// A pair of shipped programs with their constant tables, and the
// declaration of the vertices they read.
class ShippedProgramDrawing : public ShaderDevice {
protected:
    // After ShaderDevice::SetUp, when it made a device.
    void LoadPrograms(const char* vertexName, const char* pixelName,
                      const D3DVERTEXELEMENT9* elements)
    {
        // Shader and constant table are made from the same bytes, so the registers the table
        // reports are those the shader reads.
        vertexProgram_ = ShippedProgram(vertexName);
        pixelProgram_ = ShippedProgram(pixelName);
        vertexShader_ = VertexShader(vertexProgram_);
        pixelShader_ = PixelShader(pixelProgram_);
        vertexTable_ = Table(vertexProgram_);
        pixelTable_ = Table(pixelProgram_);
        // The element array has to end with D3DDECL_END(), since no count is passed.
        device_->CreateVertexDeclaration(elements, &declaration_);
    }

    void TearDown() override
    {
        // Everything made from the device is released before the base class releases the device
        // itself.
        SafeRelease(declaration_);
        SafeRelease(pixelTable_);
        SafeRelease(vertexTable_);
        SafeRelease(pixelShader_);
        SafeRelease(vertexShader_);
        ShaderDevice::TearDown();
    }

    std::vector<uint8_t> vertexProgram_, pixelProgram_;
    IDirect3DVertexShader9* vertexShader_ = nullptr;
    IDirect3DPixelShader9* pixelShader_ = nullptr;
    ID3DXConstantTable* vertexTable_ = nullptr;
    ID3DXConstantTable* pixelTable_ = nullptr;
    IDirect3DVertexDeclaration9* declaration_ = nullptr;
};

// Takes alpha last and opaque by default, whereas D3DCOLOR_ARGB takes it first.
D3DCOLOR Texel(int red, int green, int blue, int alpha = 255)
{
    return D3DCOLOR_ARGB(alpha, red, green, blue);
}

// Where a sprite with this placement lands, as the sprites compute it:
// scaled by the size, then moved so that (x, y) is its top-left corner.
D3DXMATRIX ScreenRect(float x, float y, float width, float height)
{
    D3DXMATRIX scaling, translation, transform;
    D3DXMatrixScaling(&scaling, width, height, 1.0f);
    // Placement runs from 0 to 1 with y down, clip space from -1 to 1 with y up. For x = 0.25 and
    // y = 0.5 the offset is (-0.5, 0), which is pixel (16, 32) of 64.
    D3DXMatrixTranslation(&translation, x * 2.0f - 1.0f, 1.0f - y * 2.0f, 0.0f);
    // With row vectors the left matrix applies first. In the other order the offset would be
    // scaled too: -0.5 at width 0.5 would become -0.25.
    D3DXMatrixMultiply(&transform, &scaling, &translation);
    return transform;
}

class SpriteDrawing : public ShippedProgramDrawing {
protected:
    void SetUp() override
    {
        ShaderDevice::SetUp();
        // Without a device the base SetUp has already failed the test, and the steps below would
        // call through a null pointer.
        if (!device_)
            return;
        LoadPrograms("SpriteVertexShader", "SpriteFragmentShader", kSpriteVertexElements);
        // 4 by 4 texels: red counts columns, green counts rows.
        std::vector<uint32_t> texels;
        // Neighbouring texels differ by 60 in red or green, from 10 up to 190, far more than
        // ExpectPixel tolerates, so a wrong texel can't pass for the right one.
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                texels.push_back(Texel(10 + 60 * column, 10 + 60 * row, 200));
        grid_ = Texture(4, 4, texels);
    }

    void TearDown() override
    {
        SafeRelease(grid_);
        ShippedProgramDrawing::TearDown();
    }

    // `rect` holds the left u, the top v, the width and the height of the texture region, in that
    // order.
    std::vector<uint32_t> Draw(const D3DXMATRIX& transform, const float rect[4],
                               IDirect3DTexture9* texture, D3DCOLOR background = Texel(0, 0, 0))
    {
        if (!vertexTable_ || !pixelTable_)
            return {};
        // The sampler's register is looked up by name, so the test doesn't depend on which one the
        // program uses.
        const D3DXHANDLE sampler = pixelTable_->GetConstantByName(nullptr, "g_color_sampler");
        EXPECT_NE(sampler, nullptr);
        device_->Clear(0, nullptr, D3DCLEAR_TARGET, background, 1.0f, 0);
        device_->BeginScene();
        device_->SetVertexShader(vertexShader_);
        device_->SetPixelShader(pixelShader_);
        device_->SetTexture(pixelTable_->GetSamplerIndex(sampler), texture);
        device_->SetVertexDeclaration(declaration_);
        // The sixteen matrix floats lie in a row from _11 on. The table turns the name into
        // registers and writes them to the device, where they stay until overwritten.
        vertexTable_->SetFloatArray(device_, "g_transform", &transform._11, 16);
        pixelTable_->SetFloatArray(device_, "g_textureRect", rect, 4);
        // A strip of two triangles reads four vertices straight from the array, with the element
        // size as stride, so no vertex buffer is needed.
        device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, kSpriteQuad, sizeof kSpriteQuad[0]);
        device_->EndScene();
        return ReadBack();
    }

    IDirect3DTexture9* grid_ = nullptr;
};

// Repeats the formula that fills `grid_` in SetUp; the two have to change together.
Rgb GridTexel(int column, int row)
{
    return {10 + 60 * column, 10 + 60 * row, 200};
}

}  // namespace

TEST_F(SpriteDrawing, AWholeScreenSpriteShowsEveryTexelInItsPlace)
{
    // Offset (0, 0) and size (1, 1) cover the whole texture.
    const float whole[4] = {0, 0, 1, 1};
    const std::vector<uint32_t> pixels = Draw(ScreenRect(0, 0, 1, 1), whole, grid_);
    // Each texel covers 16 by 16 pixels; their middles are clear of the edges.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            ExpectPixel(pixels, 16 * column + 8, 16 * row + 8, GridTexel(column, row), "texel");
}

TEST_F(SpriteDrawing, TheTextureRectangleSelectsTheRegionShown)
{
    // u from 0.5 to 0.75 is column 2; v from 0.25 to 0.75 is rows 1 and 2.
    const float region[4] = {0.5f, 0.25f, 0.25f, 0.5f};
    // The row changes at half the screen height: y = 20 gives v of about 0.41, in row 1, and y =
    // 44 about 0.59, in row 2. Column 2 spans the whole width.
    const std::vector<uint32_t> pixels = Draw(ScreenRect(0, 0, 1, 1), region, grid_);
    ExpectPixel(pixels, 4, 4, GridTexel(2, 1), "top left");
    ExpectPixel(pixels, 60, 20, GridTexel(2, 1), "top right");
    ExpectPixel(pixels, 4, 60, GridTexel(2, 2), "bottom left");
    ExpectPixel(pixels, 60, 44, GridTexel(2, 2), "bottom right");
}

// A program that multiplied the other way round would feed the translation, held in the matrix's
// fourth row, into w instead of the position, and the sprite would miss these pixels.
TEST_F(SpriteDrawing, TheTransformPlacesTheSpriteAsARowVectorTimesTheMatrix)
{
    // From a quarter of the width and half the height, half as wide and a
    // quarter as high: pixels 16 to 48 across and 32 to 48 down.
    const float whole[4] = {0, 0, 1, 1};
    const std::vector<uint32_t> pixels =
        Draw(ScreenRect(0.25f, 0.5f, 0.5f, 0.25f), whole, grid_, Texel(0, 0, 255));
    // Texels are now 8 pixels wide and 4 high, so (18, 33) falls in the first one and (46, 47) in
    // column 30 / 8 = 3, row 15 / 4 = 3.
    ExpectPixel(pixels, 18, 33, GridTexel(0, 0), "top left corner");
    ExpectPixel(pixels, 46, 47, GridTexel(3, 3), "bottom right corner");
    const Rgb background = {0, 0, 255};
    ExpectPixel(pixels, 14, 40, background, "left of it");
    ExpectPixel(pixels, 50, 40, background, "right of it");
    ExpectPixel(pixels, 32, 30, background, "above it");
    ExpectPixel(pixels, 32, 50, background, "below it");
}

TEST_F(SpriteDrawing, TheTexturesAlphaReachesTheBlending)
{
    // Two texels side by side cover 32 columns each, so x = 16 and x = 48 are their middles.
    IDirect3DTexture9* halves = Texture(2, 1, {Texel(255, 0, 0, 255), Texel(0, 255, 0, 128)});
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    const float whole[4] = {0, 0, 1, 1};
    const std::vector<uint32_t> pixels =
        Draw(ScreenRect(0, 0, 1, 1), whole, halves, Texel(0, 0, 255));
    ExpectPixel(pixels, 16, 32, {255, 0, 0}, "opaque texel");
    // Green is 255 * 128 / 255 = 128, and the blue behind keeps 255 * 127 / 255 = 127.
    ExpectPixel(pixels, 48, 32, {0, 128, 127}, "half transparent texel over blue");
    SafeRelease(halves);
}

namespace {

class MeshDrawing : public ShippedProgramDrawing {
protected:
    void SetUp() override
    {
        ShaderDevice::SetUp();
        if (!device_)
            return;
        LoadPrograms("MeshVertexShader", "MeshFragmentShader", kMeshVertexElements);
        // The triangle samples only the top-left texel. Its alpha is 0: the
        // shader must still draw opaque.
        texture_ = Texture(
            2, 2, {Texel(255, 204, 255, 0), Texel(0, 0, 0), Texel(0, 0, 0), Texel(0, 0, 0)});
        // Draw never sets the material colour, so it comes from these defaults unless a test
        // overwrites it after SetUp.
        if (pixelTable_)
            pixelTable_->SetDefaults(device_);
    }

    void TearDown() override
    {
        SafeRelease(texture_);
        ShippedProgramDrawing::TearDown();
    }

    // Draws the triangle lit by a light that travels along `lightDirection`,
    // over a blue background, with alpha blending on.
    std::vector<uint32_t> Draw(const D3DXVECTOR3& lightDirection)
    {
        if (!vertexTable_ || !pixelTable_)
            return {};
        // The model lies in the plane x = 0 facing +x. Turned a quarter about
        // y it faces the viewer (-z); the view moves it right by 0.25 and the
        // projection halves it, so it covers the upper-left half of pixels 16
        // to 48 both ways.
        D3DXMATRIX modelToWorld, rotation, translation, worldToView, viewToScreen;
        // The quarter turn maps (x, y, z) to (z, y, -x): the normal (1, 0, 0) becomes (0, 0, -1),
        // and the model's z runs across the screen.
        D3DXMatrixRotationY(&rotation, D3DX_PI / 2);
        // Moves the triangle to depth 0.5, the middle of the visible range from 0 to 1.
        D3DXMatrixTranslation(&translation, 0, 0, 0.5f);
        D3DXMatrixMultiply(&modelToWorld, &rotation, &translation);
        D3DXMatrixTranslation(&worldToView, 0.25f, 0, 0);
        // Scaling leaves w at 1, so there is no perspective. The vertex with z = -1.25 ends at
        // (-1.25 + 0.25) * 0.5 = -0.5, pixel 16, and the one with z = 0.75 at 0.5, pixel 48.
        D3DXMatrixScaling(&viewToScreen, 0.5f, 0.5f, 1);
        // Blue is halved so that a shader ignoring the vertex colour shows up. Alpha is full,
        // leaving the texture as the transparent input.
        const D3DCOLOR color = D3DCOLOR_ARGB(255, 255, 255, 128);
        // On screen the corners run clockwise, top left, top right, bottom left, which the default
        // culling keeps; the other order would draw nothing. All share (0.25, 0.25), the centre of
        // the top-left texel.
        const MeshVertex triangle[3] = {
            {{0, 1, -1.25f}, {1, 0, 0}, {0.25f, 0.25f}, color},
            {{0, 1, 0.75f}, {1, 0, 0}, {0.25f, 0.25f}, color},
            {{0, -1, -1.25f}, {1, 0, 0}, {0.25f, 0.25f}, color},
        };
        // Ambient and directional light add up to at most 0.6, so no channel saturates and hides
        // an error.
        const float ambient[4] = {0.1f, 0.1f, 0.1f, 1};
        const float directional[4] = {0.5f, 0.5f, 0.5f, 1};

        device_->Clear(0, nullptr, D3DCLEAR_TARGET, Texel(0, 0, 255), 1.0f, 0);
        device_->BeginScene();
        device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        // With blending on, output alpha taken from the texture's 0 would leave only the blue
        // background.
        device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        device_->SetVertexDeclaration(declaration_);
        // A turn's inverse transpose is the turn itself.
        const float normalToWorld[9] = {rotation._11, rotation._12, rotation._13,
                                        rotation._21, rotation._22, rotation._23,
                                        rotation._31, rotation._32, rotation._33};
        vertexTable_->SetFloatArray(device_, "g_transform_modelToWorld", &modelToWorld._11, 16);
        // Nine packed floats, three to a row; a D3DXMATRIX has four to a row and couldn't be
        // passed as it is.
        vertexTable_->SetFloatArray(device_, "g_transform_normalToWorld", normalToWorld, 9);
        vertexTable_->SetFloatArray(device_, "g_transform_worldToView", &worldToView._11, 16);
        vertexTable_->SetFloatArray(device_, "g_transform_viewToScreen", &viewToScreen._11, 16);
        pixelTable_->SetFloatArray(device_, "g_light_ambient", ambient, 4);
        pixelTable_->SetFloatArray(device_, "g_light_direction_color", directional, 4);
        pixelTable_->SetFloatArray(device_, "g_light_direction_dir", &lightDirection.x, 3);
        device_->SetVertexShader(vertexShader_);
        device_->SetPixelShader(pixelShader_);
        const D3DXHANDLE sampler = pixelTable_->GetConstantByName(nullptr, "g_diffuse_sampler");
        EXPECT_NE(sampler, nullptr);
        device_->SetTexture(pixelTable_->GetSamplerIndex(sampler), texture_);
        device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof triangle[0]);
        device_->EndScene();
        return ReadBack();
    }

    IDirect3DTexture9* texture_ = nullptr;
};

// Texel (1, 0.8, 1) times vertex colour (1, 1, 128 / 255) times the material
// colour, times the light.
Rgb Lit(float light, const float material[3] = nullptr)
{
    const float white[3] = {1, 1, 1};
    const float* m = material ? material : white;
    // A light of 0.6 on white material gives 153, 122 and 77. The int casts are needed because
    // lround returns long, which braces won't narrow.
    return {int(std::lround(255 * m[0] * light)), int(std::lround(204 * m[1] * light)),
            int(std::lround(128 * m[2] * light))};
}

}  // namespace

TEST_F(MeshDrawing, ALightFacingTheWorldNormalGivesAmbientPlusTheFullDirectionalColor)
{
    // Unnormalised on purpose: the shader normalises the direction.
    const std::vector<uint32_t> pixels = Draw(D3DXVECTOR3(0, 0, 2));
    // The light travels along +z and the normal is -z, so the cosine is 1 whatever the vector's
    // length.
    ExpectPixel(pixels, 20, 20, Lit(0.1f + 0.5f), "inside, lit head on");
    // The long edge runs from (48, 16) to (16, 48), where x + y = 64. This point, at 63, is just
    // inside, while (44, 44) is well beyond.
    ExpectPixel(pixels, 23, 40, Lit(0.1f + 0.5f), "inside, near the lower corner");
    const Rgb background = {0, 0, 255};
    ExpectPixel(pixels, 13, 20, background, "left of the triangle");
    ExpectPixel(pixels, 20, 13, background, "above the triangle");
    ExpectPixel(pixels, 44, 44, background, "beyond its long edge");
}

TEST_F(MeshDrawing, DiffuseLightFollowsTheAngleAndStaysOffFromBehind)
{
    // The light now travels the same way as the normal points. The cosine is -1 and has to be cut
    // off at 0, or it would take light away from the ambient part.
    const std::vector<uint32_t> behind = Draw(D3DXVECTOR3(0, 0, -3));
    ExpectPixel(behind, 20, 20, Lit(0.1f), "lit from behind: ambient only");
    // Normalised, the direction has a z of about 0.707, so the light is 0.1 + 0.354 = 0.454 and
    // the expected pixel is (116, 93, 58).
    const std::vector<uint32_t> slanted = Draw(D3DXVECTOR3(2, 0, 2));
    ExpectPixel(slanted, 20, 20, Lit(0.1f + 0.5f * std::sqrt(0.5f)), "lit at 45 degrees");
}

TEST_F(MeshDrawing, TheMaterialColorTintsTheResult)
{
    const float material[3] = {0.5f, 1, 0.25f};
    // Set after SetUp has written the defaults and before Draw, which leaves this constant alone;
    // the order matters.
    pixelTable_->SetFloatArray(device_, "g_color_perMaterial", material, 3);
    const std::vector<uint32_t> pixels = Draw(D3DXVECTOR3(0, 0, 1));
    // Each channel has its own factor, so a mix-up of channels would show: green stays at 122,
    // while blue falls from 77 to 19.
    ExpectPixel(pixels, 20, 20, Lit(0.6f, material), "tinted");
}
