// Sprites and the overlay on a real device, with the shipped sprite shaders
// and test textures whose texels are known, read back from the back buffer.
#include "graphics/GraphicsContext.h"
#include "graphics/Overlay.h"
#include "graphics/SafeRelease.h"
#include "graphics/Sprite.h"
#include "graphics/SpritePipeline.h"
#include "settings/SettingsStore.h"
#include "tests/native/support/FloatBits.h"
#include "testsupport/ReportRecorder.h"
#include "testsupport/SceneTestSupport.h"
#include "testsupport/VtableSwap.h"
#include "testsupport/WorkingFolder.h"
#include "tools/shaderasm/ShaderAssembler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Ten columns of distinct opaque colours, 16 texels wide each, 4 texels high.
constexpr D3DCOLOR kColumnColors[10] = {
    0xFF200000, 0xFF002000, 0xFF000020, 0xFFFF8000, 0xFF404040,
    0xFF600000, 0xFF006000, 0xFF000060, 0xFF808000, 0xFF008080,
};

// The caller owns the one reference returned, or gets nullptr when creation fails. `texel` is a
// plain function pointer, so only lambdas without captures can be passed.
IDirect3DTexture9* MakeTexture(UINT width, UINT height, D3DCOLOR (*texel)(UINT x, UINT y))
{
    IDirect3DTexture9* texture = nullptr;
    if (FAILED(g_graphics.device->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8,
                                                D3DPOOL_MANAGED, &texture, nullptr)))
        return nullptr;
    D3DLOCKED_RECT locked = {};
    texture->LockRect(0, &locked, nullptr, 0);
    // Pitch is counted in bytes and may exceed width * 4, so the row address is worked out on a
    // byte pointer before the cast to D3DCOLOR.
    for (UINT y = 0; y < height; ++y)
        for (UINT x = 0; x < width; ++x)
            reinterpret_cast<D3DCOLOR*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] =
                texel(x, y);
    texture->UnlockRect(0);
    return texture;
}

IDirect3DTexture9* ColumnsTexture()
{
    // Texels 0 to 15 take colour 0, 48 to 63 colour 3 and 144 to 159 colour 9; a width above 160
    // would index past the table.
    return MakeTexture(160, 4, [](UINT x, UINT) { return kColumnColors[x / 16]; });
}

IDirect3DTexture9* FlatTexture(D3DCOLOR color)
{
    // Static because the lambda cannot capture. It is read only while MakeTexture fills the
    // texels, so a later call may overwrite it without changing earlier textures.
    static D3DCOLOR s_color;
    s_color = color;
    return MakeTexture(8, 8, [](UINT, UINT) { return s_color; });
}

// Which of the pixels in [left, right) x [top, bottom) differ from `expected`.
int CountOtherPixels(const BackBuffer& frame, uint32_t left, uint32_t top, uint32_t right,
                     uint32_t bottom, D3DCOLOR expected)
{
    // Alpha is masked off on both sides, so `expected` may be given with or without it: 0x30A0F0
    // and 0xFF30A0F0 count the same.
    int count = 0;
    for (uint32_t y = top; y < bottom; ++y)
        for (uint32_t x = left; x < right; ++x)
            if ((frame.At(x, y) & 0xFFFFFF) != (expected & 0xFFFFFF))
                ++count;
    return count;
}

// The bounding box of the pixels that are not black.
struct Box {
    // Starts inside out, so the first lit pixel sets all four edges. An all-black frame leaves
    // `right` at 0, which the tests take to mean that nothing was drawn.
    uint32_t left = UINT32_MAX, top = UINT32_MAX, right = 0, bottom = 0;
};
Box LitBox(const BackBuffer& frame)
{
    Box box;
    for (uint32_t y = 0; y < frame.height; ++y)
        for (uint32_t x = 0; x < frame.width; ++x)
            if (frame.At(x, y) & 0xFFFFFF) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                // The right and bottom edges are exclusive: a single lit pixel at (5, 7) gives
                // left 5, right 6, top 7, bottom 8.
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
    return box;
}

// Assembly errors are added as non-fatal failures, so the test goes on with whatever bytes there
// are. The string is only a byte container and may hold zeros.
std::string Assembled(const std::string& source)
{
    const AssemblyResult result = AssembleShader(source);
    for (const AssemblyError& error : result.errors)
        ADD_FAILURE() << FormatAssemblyError("test shader", error);
    return std::string(result.bytes.begin(), result.bytes.end());
}

// The shipped sprite pixel shader with its sampler named and placed as given.
std::string SpritePixelShader(const std::string& samplerName, int samplerRegister)
{
    // The register appears in the `//!` line, the dcl and the texld, and all three must agree. The
    // shader computes uv * c0.zw + c0.xy, so a rectangle holds an offset and then a size: with
    // offset 0.3 and width 0.1, u = 0.5 samples at 0.35.
    const std::string s = "s" + std::to_string(samplerRegister);
    return Assembled(
        "ps_3_0\n"
        "//! float4 g_textureRect c0\n"
        "//! sampler2D " +
        samplerName + " " + s +
        "\n"
        "dcl_texcoord0 v0.xy\n"
        "dcl_2d " +
        s +
        "\n"
        "mad r0.xy, v0, c0.zw, c0.xy\n"
        "texld r0, r0, " +
        s +
        "\n"
        "mov oC0, r0\n");
}

// Gives each test its own folder with the shipped data, a 640 by 480 device and empty sprite
// globals. Start-up is left to the tests, because some of them change or remove the shader files
// first. Members are destroyed in reverse order, so the device goes before the folder.
class SpriteTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder_.CopyShippedData();
        ASSERT_TRUE(device_.Created());
        // These globals outlast a test, and the pointers in them belong to the device of the test
        // that made them, so they must not carry over.
        g_spritePipeline = SpritePipeline{};
        g_overlay = Overlay{};
    }

    void TearDown() override
    {
        // The sprites point at the textures without owning them, so they are destroyed before the
        // textures are released. All of this runs while device_ still exists.
        DestroyOverlaySprites();
        SafeRelease(logo_);
        SafeRelease(numbers_);
    }

    // One frame of the overlay alone, read back.
    BackBuffer DrawOverlayFrame()
    {
        // Has to be in place before EndFrame, since the frame is asked of it afterwards. Callers
        // check that `pixels` is not empty before they read any.
        const PresentCapture capture;
        BeginFrame();
        DrawOverlay();
        EndFrame();
        return capture.LastFrame();
    }

    // Texels as they are: the edges of a band then do not blend with the next.
    void SamplePoints(DWORD stage)
    {
        g_graphics.device->SetSamplerState(stage, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        g_graphics.device->SetSamplerState(stage, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    }

    WorkingFolder folder_;
    TestDevice device_{640, 480, SamplerFilters::StartUp};
    IDirect3DTexture9* logo_ = nullptr;
    IDirect3DTexture9* numbers_ = nullptr;
};

}  // namespace

// The shared quad runs from (0, 0) to (2, -2). Moved by (-1, 1), it spans clip space from (-1, 1)
// to (1, -1), which is the whole screen without any scaling.
TEST_F(SpriteTest, ANewSpriteCoversTheWholeScreenAndShowsTheWholeTexture)
{
    const Sprite sprite;
    D3DXMATRIX translation;
    D3DXMatrixTranslation(&translation, -1, 1, 0);
    EXPECT_EQ(std::memcmp(&sprite.transform, &translation, sizeof translation), 0);
    EXPECT_EQ(sprite.textureRect[0], 0.0f);
    EXPECT_EQ(sprite.textureRect[1], 0.0f);
    EXPECT_EQ(sprite.textureRect[2], 1.0f);
    EXPECT_EQ(sprite.textureRect[3], 1.0f);
    EXPECT_EQ(sprite.texture, nullptr);

    ASSERT_TRUE(StartUpSprites(SceneOverlayFiles{}));
    logo_ = FlatTexture(0xFF30A0F0);
    // Put into the overlay directly, because CreateOverlaySprites would give it the logo's smaller
    // rectangle. The digit stays null from SetUp, so the overlay must draw with one sprite alone.
    // TearDown disposes of this one.
    g_overlay.logo = new Sprite;
    g_overlay.logo->texture = logo_;
    const BackBuffer frame = DrawOverlayFrame();
    ASSERT_FALSE(frame.pixels.empty());
    EXPECT_EQ(CountOtherPixels(frame, 0, 0, 640, 480, 0x30A0F0), 0);
}

// The comparison is of bytes, so even a zero of the other sign in any of the 16 elements fails.
// That pins the order of the arithmetic as well as its result.
TEST_F(SpriteTest, SetScreenRectGivesTheProductOfTheD3DXScalingAndTranslation)
{
    const float rects[][4] = {{0.1f, 0.1f, 0.15f, 0.2f},
                              {0, 0, 1, 1},
                              {0.8f, 0.1f, 0.075f, 0.2f},
                              {0.5f, 0.9f, 2, 0.01f}};
    for (const auto& r : rects) {
        Sprite sprite;
        sprite.SetScreenRect(r[0], r[1], r[2], r[3]);
        D3DXMATRIX scaling, translation, expected;
        D3DXMatrixScaling(&scaling, r[2], r[3], 1.0f);
        // Screen positions run from 0 to 1 from the top left, while clip space runs from -1 to 1
        // with y upwards: (0.1, 0.1) becomes (-0.8, 0.8). Scaling comes first in the product, so
        // the translation is not scaled.
        D3DXMatrixTranslation(&translation, r[0] * 2.0f - 1.0f, 1.0f - r[1] * 2.0f, 0.0f);
        D3DXMatrixMultiply(&expected, &scaling, &translation);
        EXPECT_EQ(std::memcmp(&sprite.transform, &expected, sizeof expected), 0) << r[0];
    }
    Sprite sprite;
    sprite.SetScreenRect(0.1f, 0.1f, 0.15f, 0.2f);
    EXPECT_EQ(sprite.transform._11, 0.15f);
    EXPECT_EQ(sprite.transform._22, 0.2f);
    EXPECT_EQ(sprite.transform._33, 1.0f);
    EXPECT_EQ(sprite.transform._44, 1.0f);
    // 0.1f is not exactly a tenth and the subtraction rounds again, so these two are compared with
    // a tolerance, unlike the elements that are copied straight in.
    EXPECT_NEAR(sprite.transform._41, -0.8f, 1e-7);
    EXPECT_NEAR(sprite.transform._42, 0.8f, 1e-7);
}

TEST_F(SpriteTest, StartUpMakesTheSharedDeclarationQuadAndShaders)
{
    ReportRecorder boxes;
    ASSERT_TRUE(StartUpSprites(SceneOverlayFiles{}));
    EXPECT_TRUE(boxes.Boxes().empty());
    const SpritePipeline& pipeline = g_spritePipeline;

    ASSERT_NE(pipeline.vertexDeclaration, nullptr);
    D3DVERTEXELEMENT9 elements[MAXD3DDECLLENGTH + 1] = {};
    UINT count = 0;
    // The count includes the end marker, hence 3 for two real elements.
    pipeline.vertexDeclaration->GetDeclaration(elements, &count);
    ASSERT_EQ(count, 3u);
    const D3DVERTEXELEMENT9 expectedElements[3] = {
        {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
        {0, 12, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
        {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0},
    };
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(std::memcmp(&elements[i], &expectedElements[i], sizeof elements[i]), 0)
            << "element " << i;
    // GetVertexDeclaration adds a reference to what it returns, which the SafeRelease below gives
    // back.
    IDirect3DVertexDeclaration9* current = nullptr;
    g_graphics.device->GetVertexDeclaration(&current);
    EXPECT_EQ(current, pipeline.vertexDeclaration) << "set once it is made";
    SafeRelease(current);

    ASSERT_NE(pipeline.quadVertexBuffer, nullptr);
    D3DVERTEXBUFFER_DESC desc = {};
    pipeline.quadVertexBuffer->GetDesc(&desc);
    // Four vertices of 20 bytes: 12 for the position and 8 for the texture coordinates. The FVF is
    // 0 because the declaration describes the layout.
    EXPECT_EQ(desc.Size, 80u);
    EXPECT_EQ(desc.Usage, DWORD(D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY));
    EXPECT_EQ(desc.FVF, 0u);
    EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);

    // What the buffer holds, read back: the program only writes it, but the
    // device keeps its contents where a read-only lock finds them.
    const float quad[4][5] = {{0, 0, 0, 0, 0}, {2, 0, 0, 1, 0}, {0, -2, 0, 0, 1}, {2, -2, 0, 1, 1}};
    void* held = nullptr;
    ASSERT_TRUE(SUCCEEDED(pipeline.quadVertexBuffer->Lock(0, 0, &held, D3DLOCK_READONLY)));
    // Vertex v starts at byte 20 * v, so the last one occupies bytes 60 to 79. Position y falls to
    // -2 while the texture's v rises to 1, as clip space points up and textures run down.
    for (int v = 0; v < 4; ++v)
        EXPECT_EQ(std::memcmp(static_cast<const uint8_t*>(held) + 20 * v, quad[v], 20), 0)
            << "vertex " << v;
    pipeline.quadVertexBuffer->Unlock();

    EXPECT_NE(pipeline.pixelShader, nullptr);
    EXPECT_NE(pipeline.pixelConstants, nullptr);
    EXPECT_NE(pipeline.vertexShader, nullptr);
    EXPECT_NE(pipeline.vertexConstants, nullptr);
    // A name that is not found also gives 0, so this check alone does not show that the lookup
    // works; the next test tells the two apart.
    EXPECT_EQ(pipeline.samplerIndex, 0u);
}

// The stage comes from the register of the sampler with that exact name: at s2 it is stage 2. A
// sampler with another name at s3 gives stage 0, not 3.
TEST_F(SpriteTest, TheTextureGoesToTheStageOfTheSamplerNamedGColorSampler)
{
    const struct {
        const char* name;
        int reg;
        uint32_t stage;
    } cases[] = {{"g_color_sampler", 2, 2}, {"g_other_sampler", 3, 0}};
    for (const auto& c : cases) {
        // Must be written before StartUpSprites, which reads the file. The second pass replaces
        // the first shader and runs start-up again on the same device.
        folder_.Write("data/SpriteFragmentShader.shd", SpritePixelShader(c.name, c.reg));
        ASSERT_TRUE(StartUpSprites(SceneOverlayFiles{}));
        EXPECT_EQ(g_spritePipeline.samplerIndex, c.stage) << c.name;

        SafeRelease(logo_);
        logo_ = FlatTexture(0xFFFFFFFF);
        Sprite sprite;
        sprite.texture = logo_;
        BeginFrame();
        sprite.Draw();
        // The scene is ended directly, without EndFrame, since only the texture left bound matters
        // here and not the picture.
        g_graphics.device->EndScene();
        // GetTexture also adds a reference, so `bound` is released after the comparison.
        IDirect3DBaseTexture9* bound = nullptr;
        g_graphics.device->GetTexture(c.stage, &bound);
        EXPECT_EQ(bound, logo_) << c.name;
        SafeRelease(bound);
        // A bound texture is kept alive by the device. Clearing the stage lets the release of
        // logo_ in the next pass or in TearDown free it.
        g_graphics.device->SetTexture(c.stage, nullptr);
    }
}

TEST_F(SpriteTest, TheOverlayPlacesTheLogoAndTheDigitBandAt640By480)
{
    ASSERT_TRUE(StartUpSprites(SceneOverlayFiles{}));
    // Only after start-up is samplerIndex that of the loaded shader, so the filters cannot be set
    // earlier.
    SamplePoints(g_spritePipeline.samplerIndex);
    logo_ = FlatTexture(0xFFE04010);
    numbers_ = ColumnsTexture();
    CreateOverlaySprites(logo_, numbers_);
    ASSERT_NE(g_overlay.logo, nullptr);
    ASSERT_NE(g_overlay.digit, nullptr);
    EXPECT_EQ(g_overlay.logo->texture, logo_);
    EXPECT_EQ(g_overlay.digit->texture, numbers_);
    // One step below 0.15f (0x3E19999A) and 0.075f (0x3D99999A), so decimal literals would fail
    // here. 4/3 rounded to a float lies slightly above 4/3, which pulls a quotient such as 0.2 /
    // (4/3) down.
    EXPECT_EQ(Bits(g_overlay.logo->transform._11), 0x3E199999u);
    EXPECT_EQ(Bits(g_overlay.digit->transform._11), 0x3D999999u);

    const BackBuffer frame = DrawOverlayFrame();
    ASSERT_FALSE(frame.pixels.empty());
    // Logo: 96 by 96 from (64, 48); digit: 48 by 96 from (512, 48), all of
    // it the fourth column; black everywhere else.
    EXPECT_EQ(CountOtherPixels(frame, 64, 48, 160, 144, 0xE04010), 0);
    // The digit shows 16 texels over 48 pixels, three pixels to a texel, so one wrong texel at
    // either edge would show as a stripe of the neighbouring colour.
    EXPECT_EQ(CountOtherPixels(frame, 512, 48, 560, 144, kColumnColors[3]), 0);
    int outside = 0;
    for (uint32_t y = 0; y < 480; ++y)
        for (uint32_t x = 0; x < 640; ++x) {
            // Half-open ranges, matching those given to CountOtherPixels above, so that each pixel
            // of the frame is checked by exactly one of the three counts.
            const bool inLogo = x >= 64 && x < 160 && y >= 48 && y < 144;
            const bool inDigit = x >= 512 && x < 560 && y >= 48 && y < 144;
            if (!inLogo && !inDigit && (frame.At(x, y) & 0xFFFFFF))
                ++outside;
        }
    EXPECT_EQ(outside, 0);

    // The states stay as the overlay left them.
    DWORD value = 0;
    const struct {
        D3DRENDERSTATETYPE state;
        DWORD expected;
    } states[] = {
        {D3DRS_ALPHABLENDENABLE, TRUE},
        {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
        {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
        {D3DRS_ZWRITEENABLE, FALSE},
        {D3DRS_ZENABLE, D3DZB_FALSE},
    };
    for (const auto& s : states) {
        g_graphics.device->GetRenderState(s.state, &value);
        EXPECT_EQ(value, s.expected) << "state " << s.state;
    }
}

// At 16:9 a height of 0.2 needs a width of 0.1125. Dividing 0.2 by the ratio in double and then
// rounding gives 0x3DE66666, whereas 0.2f divided in float gives 0x3DE66667. The digit is half as
// wide, with the same last bits.
TEST_F(SpriteTest, TheOverlayWidthsAt1920By1080AreDividedInDoublePrecision)
{
    // Only the settings change; the device stays at 640 by 480. The test therefore looks at the
    // matrices and draws nothing, and null textures will do.
    g_settingsStore.width = 1920;
    g_settingsStore.height = 1080;
    g_settingsStore.aspectRatio = 1920.0f / 1080.0f;
    ASSERT_EQ(Bits(SettingsStore::AspectRatio()), 0x3FE38E39u);
    CreateOverlaySprites(nullptr, nullptr);
    EXPECT_EQ(Bits(g_overlay.logo->transform._11), 0x3DE66666u);
    EXPECT_EQ(Bits(g_overlay.digit->transform._11), 0x3D666666u);
    EXPECT_EQ(g_overlay.logo->transform._22, 0.2f);
    EXPECT_EQ(g_overlay.digit->transform._22, 0.2f);
    // 0x3E99999A is 0.3f: the digit's rectangle starts at the fourth of ten columns and is one
    // column, 0.1, wide.
    EXPECT_EQ(Bits(g_overlay.digit->textureRect[0]), 0x3E99999Au);
    EXPECT_EQ(g_overlay.digit->textureRect[2], 0.1f);
}

TEST_F(SpriteTest, SpritesBlendByTheirAlphaAndIgnoreTheDepthBuffer)
{
    ASSERT_TRUE(StartUpSprites(SceneOverlayFiles{}));
    SamplePoints(g_spritePipeline.samplerIndex);
    // Left half opaque red, right half half-transparent blue.
    logo_ =
        MakeTexture(8, 8, [](UINT x, UINT) -> D3DCOLOR { return x < 4 ? 0xFFFF0000 : 0x800000FF; });
    // The digit gets no texture. The points sampled below all lie outside its rectangle, which
    // spans x from 512 to 560.
    CreateOverlaySprites(logo_, nullptr);

    // A green scene whose depth would hide everything if the depth test ran.
    IDirect3DDevice9* device = g_graphics.device;
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF00FF00, 0.0f, 0);
    // Set just before DrawOverlay, so the sprites appear only if drawing them turns the depth test
    // off itself. The scene is driven by hand to keep this green target and depth as the
    // background.
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_NEVER);
    device->BeginScene();
    DrawOverlay();
    device->EndScene();
    const BackBuffer frame = ReadBack(device);
    ASSERT_FALSE(frame.pixels.empty());

    // The logo covers x from 64 to 160 and its texture changes colour at 112, so x = 80 falls in
    // the red half and x = 150 in the blue one.
    const D3DCOLOR opaque = frame.At(80, 96);
    EXPECT_EQ(opaque & 0xFFFFFF, 0xFF0000u);
    // Alpha 0x80 is 128/255. Blue becomes 255 * 128/255 = 128, and the green behind keeps 255 *
    // 127/255 = 127; the tolerance of 2 allows for the device's rounding.
    const D3DCOLOR blended = frame.At(150, 96);
    EXPECT_EQ(Red(blended), 0);
    EXPECT_NEAR(Green(blended), 127, 2);
    EXPECT_NEAR(Blue(blended), 128, 2);
    EXPECT_EQ(frame.At(30, 30) & 0xFFFFFF, 0x00FF00u) << "the scene around the sprite";
}

TEST_F(SpriteTest, AnIncompletePipelineDrawsNothing)
{
    // Pointers to members let the switch below clear one named member of the global at a time.
    // samplerIndex is left out, since 0 is a valid stage for it.
    IDirect3DVertexDeclaration9* SpritePipeline::*declaration = &SpritePipeline::vertexDeclaration;
    IDirect3DVertexBuffer9* SpritePipeline::*quad = &SpritePipeline::quadVertexBuffer;
    IDirect3DPixelShader9* SpritePipeline::*pixelShader = &SpritePipeline::pixelShader;
    IDirect3DVertexShader9* SpritePipeline::*vertexShader = &SpritePipeline::vertexShader;
    ID3DXConstantTable* SpritePipeline::*pixelConstants = &SpritePipeline::pixelConstants;
    ID3DXConstantTable* SpritePipeline::*vertexConstants = &SpritePipeline::vertexConstants;

    ASSERT_TRUE(StartUpSprites(SceneOverlayFiles{}));
    // Holds the same raw pointers as the global, so that each pass can start from the full set.
    const SpritePipeline complete = g_spritePipeline;
    logo_ = FlatTexture(0xFFFFFFFF);
    CreateOverlaySprites(logo_, logo_);
    // The control: black frames in the loop prove something only if the same overlay is seen to
    // draw with nothing missing. (100, 100) lies inside the logo.
    const BackBuffer drawn = DrawOverlayFrame();
    ASSERT_FALSE(drawn.pixels.empty());
    EXPECT_NE(drawn.At(100, 100) & 0xFFFFFF, 0u) << "the complete pipeline draws";

    for (int missing = 0; missing < 6; ++missing) {
        // Puts back the member cleared by the pass before, so that exactly one is missing each
        // time.
        g_spritePipeline = complete;
        switch (missing) {
        case 0:
            g_spritePipeline.*declaration = nullptr;
            break;
        case 1:
            g_spritePipeline.*quad = nullptr;
            break;
        case 2:
            g_spritePipeline.*pixelShader = nullptr;
            break;
        case 3:
            g_spritePipeline.*vertexShader = nullptr;
            break;
        case 4:
            g_spritePipeline.*pixelConstants = nullptr;
            break;
        case 5:
            g_spritePipeline.*vertexConstants = nullptr;
            break;
        }
        const BackBuffer frame = DrawOverlayFrame();
        ASSERT_FALSE(frame.pixels.empty());
        const Box box = LitBox(frame);
        // Any lit pixel would make `right` at least 1, so 0 means a black frame.
        EXPECT_EQ(box.right, 0u) << "without member " << missing;
    }
    // Without this, the global would end with a null vertexConstants from the last pass and no
    // longer refer to that object.
    g_spritePipeline = complete;
}

// A missing shader file is reported, but start-up still returns true and keeps the declaration and
// the quad. Contrast a failing device step, tested below, which returns false and shows no
// message.
TEST_F(SpriteTest, MissingShaderFilesAreReportedAndTheSpritesGoUndrawn)
{
    std::remove("data/SpriteFragmentShader.shd");
    std::remove("data/SpriteVertexShader.shd");
    ReportRecorder boxes;
    EXPECT_TRUE(StartUpSprites(SceneOverlayFiles{}));
    // The fragment shader is reported first, and captions and texts are compared in full, so a
    // change of wording or order in the program must be made here too.
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "No Fragment Shader");
    EXPECT_EQ(boxes.Boxes()[0].text,
              "DirectX failed to compiled the fragment shader from the file "
              "data/SpriteFragmentShader.shd");
    EXPECT_EQ(boxes.Boxes()[1].caption, "No Vertex Shader");
    EXPECT_EQ(boxes.Boxes()[1].text,
              "DirectX failed to compiled the vertex shader from the file "
              "data/SpriteVertexShader.shd");
    EXPECT_NE(g_spritePipeline.vertexDeclaration, nullptr);
    EXPECT_NE(g_spritePipeline.quadVertexBuffer, nullptr);
    EXPECT_EQ(g_spritePipeline.samplerIndex, 0u);

    logo_ = FlatTexture(0xFFFFFFFF);
    CreateOverlaySprites(logo_, logo_);
    const BackBuffer frame = DrawOverlayFrame();
    ASSERT_FALSE(frame.pixels.empty());
    EXPECT_EQ(LitBox(frame).right, 0u);
}

namespace {

// State shared between the test and CreateFaultyQuad. The replacement must keep the exact
// signature of the device method, which leaves no parameter for passing it in.
struct QuadFault {
    // The device's real CreateVertexBuffer, which the replacement calls to get a genuine buffer.
    void* createVertexBuffer = nullptr;
    // Which method of the new buffer is to fail: the slot of Lock or of Unlock.
    size_t bufferSlot = 0;
    // Keeps the patches on the buffers in force after CreateFaultyQuad returns, while start-up
    // goes on to lock and unlock; the test clears them.
    std::vector<std::unique_ptr<VtableSwap>> swaps;
};
QuadFault g_quadFault;

// Stands in for the device's CreateVertexBuffer: it makes a real buffer, then patches it so that
// the chosen method returns E_FAIL. Start-up thus gets past creation and fails at Lock or Unlock.
HRESULT STDMETHODCALLTYPE CreateFaultyQuad(IDirect3DDevice9* device, UINT length, DWORD usage,
                                           DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** buffer,
                                           HANDLE* shared)
{
    using Create = HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*, UINT, DWORD, DWORD, D3DPOOL,
                                               IDirect3DVertexBuffer9**, HANDLE*);
    // Goes through the saved pointer, because a call through the device's patched table would land
    // back in this function.
    const HRESULT result = reinterpret_cast<Create>(g_quadFault.createVertexBuffer)(
        device, length, usage, fvf, pool, buffer, shared);
    // Only a successful call gives a buffer to patch.
    if (SUCCEEDED(result))
        g_quadFault.swaps.push_back(std::make_unique<VtableSwap>(
            *buffer, VertexBufferVtableLength(), g_quadFault.bufferSlot,
            reinterpret_cast<void*>(&FailWithEFail)));
    return result;
}

}  // namespace

TEST_F(SpriteTest, AFailingDeviceStepEndsStartUpSilentlyBeforeAnyShaderFileIsRead)
{
    // Were a shader file read, its absence would show a message.
    std::remove("data/SpriteFragmentShader.shd");
    std::remove("data/SpriteVertexShader.shd");
    // Listed in the order start-up takes them, so what is expected to exist only grows from row to
    // row. Slot 0 can serve as the marker because in a COM table it is QueryInterface, which is
    // never the method under test.
    const struct {
        const char* step;
        size_t deviceSlot;
        size_t bufferSlot;  // 0: the device call itself fails
        bool declarationMade;
        bool bufferMade;
    } steps[] = {
        {"CreateVertexDeclaration", VtableSlot(&IDirect3DDevice9::CreateVertexDeclaration), 0,
         false, false},
        {"SetVertexDeclaration", VtableSlot(&IDirect3DDevice9::SetVertexDeclaration), 0, true,
         false},
        {"CreateVertexBuffer", VtableSlot(&IDirect3DDevice9::CreateVertexBuffer), 0, true, false},
        {"Lock", VtableSlot(&IDirect3DDevice9::CreateVertexBuffer),
         VtableSlot(&IDirect3DVertexBuffer9::Lock), true, true},
        {"Unlock", VtableSlot(&IDirect3DDevice9::CreateVertexBuffer),
         VtableSlot(&IDirect3DVertexBuffer9::Unlock), true, true},
    };
    for (const auto& s : steps) {
        g_quadFault = QuadFault{};
        g_quadFault.bufferSlot = s.bufferSlot;
        // With a bufferSlot, the device call is replaced by CreateFaultyQuad and succeeds; without
        // one, it fails outright.
        auto swap =
            std::make_unique<VtableSwap>(g_graphics.device, DeviceVtableLength(), s.deviceSlot,
                                         s.bufferSlot ? reinterpret_cast<void*>(&CreateFaultyQuad)
                                                      : reinterpret_cast<void*>(&FailWithEFail));
        // The original is known only once the swap is made, and must be stored before
        // StartUpSprites can reach the replacement.
        g_quadFault.createVertexBuffer = swap->Original();

        ReportRecorder boxes;
        EXPECT_FALSE(StartUpSprites(SceneOverlayFiles{})) << s.step;
        // Both patches are undone before the checks, so that whatever later uses the device or the
        // buffer gets the real methods again.
        swap.reset();
        g_quadFault.swaps.clear();
        EXPECT_TRUE(boxes.Boxes().empty()) << s.step;
        // What was made before the failing step stays in the pipeline: a failed
        // SetVertexDeclaration leaves the declaration, and a failed Lock or Unlock leaves the
        // buffer too.
        EXPECT_EQ(g_spritePipeline.vertexDeclaration != nullptr, s.declarationMade) << s.step;
        EXPECT_EQ(g_spritePipeline.quadVertexBuffer != nullptr, s.bufferMade) << s.step;
        EXPECT_EQ(g_spritePipeline.pixelShader, nullptr) << s.step;
        EXPECT_EQ(g_spritePipeline.pixelConstants, nullptr) << s.step;
        EXPECT_EQ(g_spritePipeline.vertexShader, nullptr) << s.step;
        EXPECT_EQ(g_spritePipeline.vertexConstants, nullptr) << s.step;
    }
}

TEST_F(SpriteTest, DestroyingTheOverlayKeepsTheTexturesAndIsSafeTwice)
{
    logo_ = FlatTexture(0xFFFFFFFF);
    CreateOverlaySprites(logo_, nullptr);
    // Release returns the count that remains, so an AddRef and Release pair reads it without
    // changing it. It is taken while the sprite exists; a reference dropped by the sprite's
    // destruction would make the later reading lower.
    logo_->AddRef();
    const ULONG before = logo_->Release();
    DestroyOverlaySprites();
    EXPECT_EQ(g_overlay.logo, nullptr);
    EXPECT_EQ(g_overlay.digit, nullptr);
    // The second call finds both pointers null, as TearDown's call does in tests that never made
    // the sprites.
    DestroyOverlaySprites();
    logo_->AddRef();
    EXPECT_EQ(logo_->Release(), before) << "the sprite never owned its texture";
}
