// The whole scene from the shipped data/ on a real device: what is loaded,
// the state of the device at every draw of a frame, the frame read back, and
// the release.
#include "graphics/GraphicsContext.h"
#include "graphics/Material.h"
#include "graphics/Mesh.h"
#include "graphics/Overlay.h"
#include "graphics/SafeRelease.h"
#include "graphics/SceneContent.h"
#include "graphics/SpritePipeline.h"
#include "scene/SceneState.h"
#include "testsupport/ReportRecorder.h"
#include "testsupport/SceneTestSupport.h"
#include "testsupport/VtableSwap.h"
#include "testsupport/WorkingFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <set>

namespace {

// What the device held when a mesh was drawn.
struct MeshDraw {
    // The arguments of the draw call come first, then the state queried from the device at that
    // moment.
    D3DPRIMITIVETYPE type;
    INT baseVertex;
    UINT minIndex, vertexCount, startIndex, primitiveCount;
    DWORD zEnable, zWrite, zFunc, alphaBlend;
    // Sixteen registers of four floats, room for four matrices; the checks read three matrices
    // from them, wherever the shader placed them.
    float vertexRegisters[16][4];
    float pixelRegisters[8][4];
    // The interface pointers here are held without a reference. They serve for comparison and must
    // not be used once the scene has been released.
    IDirect3DVertexBuffer9* stream;
    UINT streamOffset, stride;
    IDirect3DIndexBuffer9* indices;
    IDirect3DVertexDeclaration9* declaration;
    IDirect3DVertexShader9* vertexShader;
    IDirect3DPixelShader9* pixelShader;
};

// What the device held when a sprite was drawn.
struct SpriteDraw {
    D3DPRIMITIVETYPE type;
    UINT startVertex, primitiveCount;
    DWORD zEnable, alphaBlend;
    IDirect3DBaseTexture9* texture;  // at the sprite pipeline's stage
};

// Shared by the two replaced draw functions, which have no object of their own, and FrameRecorder,
// which sets it up and clears the lists for each frame.
struct Recording {
    // The device's own functions, to which the recording ones pass their calls on.
    void* drawIndexed = nullptr;
    void* draw = nullptr;
    std::vector<MeshDraw> meshDraws;
    std::vector<SpriteDraw> spriteDraws;
    std::set<size_t> skippedMeshDraws;  // by their place in the frame
    bool skipSprites = false;
};
Recording g_recording;

// Gives that reference back at once; otherwise each recorded draw would leave the object's count
// one too high and it would outlive its release. Null, for a slot with nothing set, is passed
// through.
template <typename T>
T* Peek(T* object)  // the device's Get* calls add a reference
{
    if (object)
        object->Release();
    return object;
}

// Takes the place of DrawIndexedPrimitive, through which the meshes are drawn. It notes the
// arguments and the device's state before passing the call on, so the record shows what the draw
// itself used.
HRESULT STDMETHODCALLTYPE RecordDrawIndexed(IDirect3DDevice9* device, D3DPRIMITIVETYPE type,
                                            INT baseVertex, UINT minIndex, UINT vertexCount,
                                            UINT startIndex, UINT primitiveCount)
{
    MeshDraw draw = {};
    draw.type = type;
    draw.baseVertex = baseVertex;
    draw.minIndex = minIndex;
    draw.vertexCount = vertexCount;
    draw.startIndex = startIndex;
    draw.primitiveCount = primitiveCount;
    device->GetRenderState(D3DRS_ZENABLE, &draw.zEnable);
    device->GetRenderState(D3DRS_ZWRITEENABLE, &draw.zWrite);
    device->GetRenderState(D3DRS_ZFUNC, &draw.zFunc);
    device->GetRenderState(D3DRS_ALPHABLENDENABLE, &draw.alphaBlend);
    device->GetVertexShaderConstantF(0, &draw.vertexRegisters[0][0], 16);
    device->GetPixelShaderConstantF(0, &draw.pixelRegisters[0][0], 8);
    device->GetStreamSource(0, &draw.stream, &draw.streamOffset, &draw.stride);
    Peek(draw.stream);
    device->GetIndices(&draw.indices);
    Peek(draw.indices);
    device->GetVertexDeclaration(&draw.declaration);
    Peek(draw.declaration);
    device->GetVertexShader(&draw.vertexShader);
    Peek(draw.vertexShader);
    device->GetPixelShader(&draw.pixelShader);
    Peek(draw.pixelShader);
    // The place of this draw is the number recorded before it, so it must be read ahead of
    // push_back: the first draw of a frame is 0.
    const bool skip = g_recording.skippedMeshDraws.count(g_recording.meshDraws.size()) != 0;
    g_recording.meshDraws.push_back(draw);
    // Success is reported for a draw left out, so that the renderer carries on as if it had been
    // made.
    if (skip)
        return D3D_OK;
    using Draw = HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*, D3DPRIMITIVETYPE, INT, UINT, UINT,
                                             UINT, UINT);
    return reinterpret_cast<Draw>(g_recording.drawIndexed)(device, type, baseVertex, minIndex,
                                                           vertexCount, startIndex, primitiveCount);
}

// The same for DrawPrimitive, which draws the sprites. Leaving out is all or nothing here, not by
// place.
HRESULT STDMETHODCALLTYPE RecordDraw(IDirect3DDevice9* device, D3DPRIMITIVETYPE type,
                                     UINT startVertex, UINT primitiveCount)
{
    SpriteDraw draw = {};
    draw.type = type;
    draw.startVertex = startVertex;
    draw.primitiveCount = primitiveCount;
    device->GetRenderState(D3DRS_ZENABLE, &draw.zEnable);
    device->GetRenderState(D3DRS_ALPHABLENDENABLE, &draw.alphaBlend);
    // Asks for the stage that the sprite pipeline uses at that moment, not a fixed stage 0.
    device->GetTexture(g_spritePipeline.samplerIndex, &draw.texture);
    Peek(draw.texture);
    g_recording.spriteDraws.push_back(draw);
    if (g_recording.skipSprites)
        return D3D_OK;
    using Draw = HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*, D3DPRIMITIVETYPE, UINT, UINT);
    return reinterpret_cast<Draw>(g_recording.draw)(device, type, startVertex, primitiveCount);
}

// Records every draw of the device of g_graphics while it lives, leaving out
// the ones asked for, and reads the frame back at Present.
class FrameRecorder {
public:
    FrameRecorder()
    {
        // Cleared first, since the original functions are stored in it right after. Nothing may be
        // drawn between a swap and the storing of its original, because the replacement would call
        // a null pointer.
        g_recording = Recording{};
        indexed_ = std::make_unique<VtableSwap>(g_graphics.device, DeviceVtableLength(),
                                                VtableSlot(&IDirect3DDevice9::DrawIndexedPrimitive),
                                                reinterpret_cast<void*>(&RecordDrawIndexed));
        g_recording.drawIndexed = indexed_->Original();
        plain_ = std::make_unique<VtableSwap>(g_graphics.device, DeviceVtableLength(),
                                              VtableSlot(&IDirect3DDevice9::DrawPrimitive),
                                              reinterpret_cast<void*>(&RecordDraw));
        g_recording.draw = plain_->Original();
        capture_ = std::make_unique<PresentCapture>();
    }
    ~FrameRecorder()
    {
        // The swaps are all made on the same device, so they are undone in the reverse of the
        // order in which they were made.
        capture_.reset();
        plain_.reset();
        indexed_.reset();
    }

    // One RenderFrame, read back.
    const BackBuffer& Frame(std::set<size_t> skippedMeshDraws = {}, bool skipSprites = false)
    {
        // Places count from the start of the list, so it has to be empty before each frame: with
        // three draws left over, the next would be number 3 and a request to skip 1 and 2 would
        // have no effect.
        g_recording.meshDraws.clear();
        g_recording.spriteDraws.clear();
        g_recording.skippedMeshDraws = std::move(skippedMeshDraws);
        g_recording.skipSprites = skipSprites;
        RenderFrame();
        // Only a reference is returned. Tests that compare several frames copy each into a
        // BackBuffer of their own before they ask for the next.
        return capture_->LastFrame();
    }

private:
    std::unique_ptr<VtableSwap> indexed_;
    std::unique_ptr<VtableSwap> plain_;
    std::unique_ptr<PresentCapture> capture_;
};

// Looks up the first register that the shader compiler gave a constant, so the tests need not fix
// register numbers. An unknown name fails the test but does not stop it.
UINT RegisterOf(ID3DXConstantTable* table, const char* name)
{
    D3DXCONSTANT_DESC desc = {};
    // Goes in as the room for descriptions, here one, and comes out as the number found.
    UINT count = 1;
    const D3DXHANDLE handle = table->GetConstantByName(nullptr, name);
    EXPECT_NE(handle, nullptr) << name;
    table->GetConstantDesc(handle, &desc, &count);
    return desc.RegisterIndex;
}

// Compares count floats in memory order, four to a register: with first = 4, float 6 is component
// 2 of register 5. For a matrix this expects its rows in successive registers, untransposed. A
// count of 3 leaves the fourth component unchecked.
void ExpectRegisters(const float (*registers)[4], UINT first, const float* values, int count,
                     const char* what)
{
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(registers[first + i / 4][i % 4], values[i]) << what << " float " << i;
}

// Where a world point lands on the 640 by 480 back buffer.
struct ScreenPoint {
    float x, y;
};
// Uses the matrices as they are at the time of the call, so the camera must be in place first. The
// point has to lie in front of the camera, because the result is divided by w.
ScreenPoint Project(const D3DXVECTOR3& point)
{
    D3DXMATRIX worldToScreen;
    D3DXMatrixMultiply(&worldToScreen, &g_sceneState.worldToView, &g_sceneState.viewToScreen);
    D3DXVECTOR4 clip;
    D3DXVec3Transform(&clip, &point, &worldToScreen);
    // Maps -1 to 1 onto the screen, with y turned over because rows count downwards: x/w = 0.5
    // gives 480 and y/w = 0.5 gives 120.
    return {(clip.x / clip.w + 1.0f) * 320.0f, (1.0f - clip.y / clip.w) * 240.0f};
}

// The pixels in which two frames differ, as a mask, with its extent.
struct Difference {
    // One entry a pixel, row by row, for the whole frame even when only some columns are compared.
    std::vector<bool> mask;
    int count = 0;
    // The average column of the differing pixels, or 0 when there are none.
    double meanX = 0;
};
// Both frames must have the same size and be at least right pixels wide. The right edge is
// exclusive, so 0 and 320 cover columns 0 to 319. The top byte of a pixel is masked off, so a
// difference in alpha alone does not count.
Difference Compare(const BackBuffer& a, const BackBuffer& b, uint32_t left = 0,
                   uint32_t right = 640)
{
    Difference difference;
    difference.mask.assign(a.pixels.size(), false);
    for (uint32_t y = 0; y < a.height; ++y)
        for (uint32_t x = left; x < right; ++x)
            if ((a.At(x, y) & 0xFFFFFF) != (b.At(x, y) & 0xFFFFFF)) {
                difference.mask[size_t(y) * a.width + x] = true;
                ++difference.count;
                difference.meanX += x;
            }
    if (difference.count)
        difference.meanX /= difference.count;
    return difference;
}

// Release returns the count that remains, so adding a reference and dropping it again reads the
// count without changing it.
int References(IUnknown* object)
{
    object->AddRef();
    return static_cast<int>(object->Release());
}

class SceneContentTest : public ShippedSceneTest {
protected:
    // From above and in front, so that the ground fills the lower screen and
    // lies behind the cats and the logo.
    void LookFromAbove()
    {
        // Set before UpdateScene. The tests call this after the load and before the first frame,
        // so frames and Project work from the same camera.
        g_sceneState.eye = D3DXVECTOR3(0.0f, 5.0f, -10.0f);
        UpdateScene(0.0f);
    }
};

}  // namespace

TEST_F(SceneContentTest, LoadsEverythingInOrderWithoutAMessage)
{
    ReportRecorder boxes;
    ASSERT_TRUE(LoadSceneContent());
    // Lists each message with its text, which tells more than a failed count would.
    for (const RecordedMessageBox& box : boxes.Boxes())
        ADD_FAILURE() << box.caption << ": " << box.text;

    const SceneContent& content = g_sceneContent;
    EXPECT_NE(content.logoTexture, nullptr);
    EXPECT_NE(content.numbersTexture, nullptr);
    for (const Mesh* mesh :
         {SceneMesh("data/cube.mesh"), SceneMesh("data/plane.mesh"), SceneMesh("data/cat.mesh")}) {
        ASSERT_NE(mesh, nullptr);
        EXPECT_NE(mesh->vertexBuffer, nullptr);
        EXPECT_NE(mesh->indexBuffer, nullptr);
    }
    for (const Material* material :
         {SceneMaterial("data/wood.mat.lua"), SceneMaterial("data/stone.mat.lua"),
          SceneMaterial("data/cat.mat.lua")}) {
        ASSERT_NE(material, nullptr);
        EXPECT_NE(material->vertexShader, nullptr);
        EXPECT_NE(material->pixelShader, nullptr);
        EXPECT_NE(material->texture, nullptr);
    }
    ASSERT_NE(g_overlay.logo, nullptr);
    ASSERT_NE(g_overlay.digit, nullptr);
    EXPECT_EQ(g_overlay.logo->texture, content.logoTexture);
    EXPECT_EQ(g_overlay.digit->texture, content.numbersTexture);
    EXPECT_NE(g_spritePipeline.vertexShader, nullptr);
    // A left-handed perspective matrix has 1 in this element. It is still 0 when the load stops
    // early, as the test with the failing vertex buffer checks.
    EXPECT_EQ(g_sceneState.viewToScreen._34, 1.0f) << "the projection is the last step";
    EXPECT_EQ(g_sceneState.lightDirectionDir, D3DXVECTOR3(1, -1, 1));
}

TEST_F(SceneContentTest, AFrameDrawsThePlaneAndTwoCatsOpaqueThenBothSpritesBlended)
{
    ASSERT_TRUE(LoadSceneContent());
    LookFromAbove();
    FrameRecorder recorder;
    recorder.Frame();
    const SceneContent& content = g_sceneContent;

    ASSERT_EQ(g_recording.meshDraws.size(), 3u);
    // In drawing order, with the x position of each object. The cube is loaded but not drawn, so
    // it has no row.
    const struct {
        const Mesh* mesh;
        const Material* material;
        float x;
    } expected[] = {{SceneMesh("data/plane.mesh"), SceneMaterial("data/stone.mat.lua"), 0.0f},
                    {SceneMesh("data/cat.mesh"), SceneMaterial("data/cat.mat.lua"), 3.0f},
                    {SceneMesh("data/cat.mesh"), SceneMaterial("data/cat.mat.lua"), -3.0f}};
    for (size_t i = 0; i < 3; ++i) {
        const MeshDraw& draw = g_recording.meshDraws[i];
        const Mesh& mesh = *expected[i].mesh;
        const Material& material = *expected[i].material;
        EXPECT_EQ(draw.type, D3DPT_TRIANGLELIST) << i;
        EXPECT_EQ(draw.baseVertex, 0) << i;
        EXPECT_EQ(draw.minIndex, 0u) << i;
        EXPECT_EQ(draw.startIndex, 0u) << i;
        EXPECT_EQ(draw.vertexCount, UINT(*mesh.vertexCount)) << i;
        EXPECT_EQ(draw.primitiveCount, UINT(*mesh.triangleCount)) << i;
        EXPECT_EQ(draw.zEnable, DWORD(D3DZB_TRUE)) << i;
        EXPECT_EQ(draw.zWrite, DWORD(TRUE)) << i;
        EXPECT_EQ(draw.zFunc, DWORD(D3DCMP_LESSEQUAL)) << i;
        EXPECT_EQ(draw.alphaBlend, DWORD(FALSE)) << i;
        EXPECT_EQ(draw.stream, mesh.vertexBuffer) << i;
        EXPECT_EQ(draw.streamOffset, 0u) << i;
        // Bytes from one mesh vertex to the next; a changed vertex layout has to change this
        // number too.
        EXPECT_EQ(draw.stride, 36u) << i;
        EXPECT_EQ(draw.indices, mesh.indexBuffer) << i;
        EXPECT_EQ(draw.declaration, g_graphics.meshVertexDeclaration) << i;
        EXPECT_EQ(draw.vertexShader, material.vertexShader) << i;
        EXPECT_EQ(draw.pixelShader, material.pixelShader) << i;

        D3DXMATRIX world;
        // A pure translation, so an object drawn with any rotation or scale would fail the
        // comparison below.
        D3DXMatrixTranslation(&world, expected[i].x, 0, 0);
        ID3DXConstantTable* vs = material.vertexConstants;
        ExpectRegisters(draw.vertexRegisters, RegisterOf(vs, "g_transform_modelToWorld"), world, 16,
                        "modelToWorld");
        ExpectRegisters(draw.vertexRegisters, RegisterOf(vs, "g_transform_worldToView"),
                        g_sceneState.worldToView, 16, "worldToView");
        ExpectRegisters(draw.vertexRegisters, RegisterOf(vs, "g_transform_viewToScreen"),
                        g_sceneState.viewToScreen, 16, "viewToScreen");
        ID3DXConstantTable* ps = material.pixelConstants;
        ExpectRegisters(draw.pixelRegisters, RegisterOf(ps, "g_light_ambient"),
                        g_sceneState.lightAmbient, 4, "ambient");
        ExpectRegisters(draw.pixelRegisters, RegisterOf(ps, "g_light_direction_color"),
                        g_sceneState.lightDirectionColor, 4, "direction colour");
        // The direction has only x, y and z, hence three floats where the colours have four.
        ExpectRegisters(draw.pixelRegisters, RegisterOf(ps, "g_light_direction_dir"),
                        g_sceneState.lightDirectionDir, 3, "direction");
    }

    ASSERT_EQ(g_recording.spriteDraws.size(), 2u);
    // In drawing order: the logo first, then the digit.
    const IDirect3DBaseTexture9* spriteTextures[] = {content.logoTexture, content.numbersTexture};
    for (size_t i = 0; i < 2; ++i) {
        const SpriteDraw& draw = g_recording.spriteDraws[i];
        EXPECT_EQ(draw.type, D3DPT_TRIANGLESTRIP) << i;
        EXPECT_EQ(draw.startVertex, 0u) << i;
        // A strip of two triangles makes the sprite's rectangle.
        EXPECT_EQ(draw.primitiveCount, 2u) << i;
        EXPECT_EQ(draw.zEnable, DWORD(D3DZB_FALSE)) << i;
        EXPECT_EQ(draw.alphaBlend, DWORD(TRUE)) << i;
        EXPECT_EQ(draw.texture, spriteTextures[i]) << i;
    }

    // The next frame undoes the overlay's states before its first mesh.
    recorder.Frame();
    // The lists were cleared for this frame, so index 0 is its own first mesh, drawn after the
    // sprites of the previous frame had switched depth testing off and blending on.
    ASSERT_EQ(g_recording.meshDraws.size(), 3u);
    EXPECT_EQ(g_recording.meshDraws[0].zEnable, DWORD(D3DZB_TRUE));
    EXPECT_EQ(g_recording.meshDraws[0].alphaBlend, DWORD(FALSE));
}

TEST_F(SceneContentTest, TheFrameShowsTheCatsOnTheGroundAtPlusAndMinusThreeUnderTheSprites)
{
    ASSERT_TRUE(LoadSceneContent());
    LookFromAbove();
    FrameRecorder recorder;
    // Copied, as are the four frames after it, because all of them are compared with each other
    // later.
    const BackBuffer whole = recorder.Frame();
    // Draw 0 is the ground, 1 the cat at +3 and 2 the cat at -3. The sprites stay in, so they
    // cancel out when this is compared with the whole frame.
    const BackBuffer withoutCats = recorder.Frame({1, 2});
    const BackBuffer withoutRightCat = recorder.Frame({1});
    const BackBuffer groundOnly = recorder.Frame({1, 2}, true);
    const BackBuffer withoutSprites = recorder.Frame({}, true);
    for (const BackBuffer* frame : {&whole, &withoutCats, &withoutRightCat, &groundOnly})
        ASSERT_EQ(frame->pixels.size(), 640u * 480u);

    // The ground fills most of the lower half.
    int ground = 0;
    // Counts pixels that are not black. With cats and sprites left out, only the ground can have
    // coloured them.
    for (uint32_t y = 240; y < 480; ++y)
        for (uint32_t x = 0; x < 640; ++x)
            ground += (groundOnly.At(x, y) & 0xFFFFFF) != 0;
    // Nine tenths of the lower half: 138240 of 153600 pixels.
    EXPECT_GT(ground, 640 * 240 * 9 / 10);

    // Each cat covers ground around where its place projects, on its own side.
    const ScreenPoint right = Project(D3DXVECTOR3(3, 0, 0));
    const ScreenPoint left = Project(D3DXVECTOR3(-3, 0, 0));
    const Difference cats = Compare(whole, withoutCats);
    const Difference rightCat = Compare(whole, withoutRightCat);
    EXPECT_GT(cats.count, 2000);
    EXPECT_NEAR(rightCat.meanX, right.x, 25);
    // Allows a fifth either way: if both cats cover 10000 pixels, the right one may cover 4000 to
    // 6000.
    EXPECT_NEAR(rightCat.count * 2, cats.count, cats.count / 5) << "two cats of one size";
    // These two frames differ only in draw 2, the left cat.
    const Difference leftCat = Compare(withoutRightCat, withoutCats);
    EXPECT_NEAR(leftCat.meanX, left.x, 25);
    // Columns mirrored about the centre at 320 add up to the full width: 200 and 440 give 640.
    EXPECT_NEAR(left.x + right.x, 640, 1) << "symmetric about the centre";
    int catOverGround = 0;
    // Counts the pixels that a cat changed and that are not black without it, so something lay
    // behind the cat there. Cats hidden by the ground would change nothing.
    for (size_t i = 0; i < cats.mask.size(); ++i)
        catOverGround += cats.mask[i] && (withoutCats.pixels[i] & 0xFFFFFF) != 0;
    EXPECT_GT(catOverGround, cats.count / 2) << "the cats stand in front of the ground";

    // The sprites change only their own rectangles, and lie over the scene.
    const Difference sprites = Compare(whole, withoutSprites);
    EXPECT_GT(sprites.count, 500);
    int outside = 0, logo = 0, digit = 0;
    for (uint32_t y = 0; y < 480; ++y)
        for (uint32_t x = 0; x < 640; ++x) {
            if (!sprites.mask[size_t(y) * 640 + x])
                continue;
            // The logo is 96 by 96 pixels at (64, 48), the digit 48 by 96 at (512, 48); the right
            // and lower edges are exclusive.
            const bool inLogo = x >= 64 && x < 160 && y >= 48 && y < 144;
            const bool inDigit = x >= 512 && x < 560 && y >= 48 && y < 144;
            logo += inLogo;
            digit += inDigit;
            outside += !inLogo && !inDigit;
        }
    EXPECT_EQ(outside, 0);
    // A quarter of the logo's area, 2304 pixels, and below it a tenth of the digit's, 460. The
    // bounds are loose because a transparent pixel, or one of the same colour as the scene, does
    // not differ.
    EXPECT_GT(logo, 96 * 96 / 4);
    EXPECT_GT(digit, 48 * 96 / 10);
}

TEST_F(SceneContentTest, WithoutTheLogoFileStartUpGoesOnAndTheLogoDrawsUntextured)
{
    // The file must go before the load; a failed removal would leave the logo in place and the
    // test without meaning.
    ASSERT_EQ(std::remove("data/logo.dds"), 0);
    ReportRecorder boxes;
    ASSERT_TRUE(LoadSceneContent());
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(g_sceneContent.logoTexture, nullptr);
    // The sprite itself is still made, only with a null texture, so the frame below keeps two
    // sprite draws.
    ASSERT_NE(g_overlay.logo, nullptr);
    EXPECT_EQ(g_overlay.logo->texture, nullptr);

    LookFromAbove();
    FrameRecorder recorder;
    const BackBuffer whole = recorder.Frame();
    const BackBuffer withoutSprites = recorder.Frame({}, true);
    ASSERT_EQ(g_recording.spriteDraws.size(), 2u);
    EXPECT_EQ(g_recording.spriteDraws[0].texture, nullptr);
    EXPECT_EQ(g_recording.spriteDraws[1].texture, g_sceneContent.numbersTexture);

    // One flat colour over the whole logo rectangle, whatever lies behind.
    ASSERT_EQ(whole.pixels.size(), 640u * 480u);
    // The top left pixel of the logo stands for its colour; every other pixel of the rectangle is
    // compared with it.
    const D3DCOLOR flat = whole.At(64, 48) & 0xFFFFFF;
    int unlike = 0;
    for (uint32_t y = 48; y < 144; ++y)
        for (uint32_t x = 64; x < 160; ++x)
            unlike += (whole.At(x, y) & 0xFFFFFF) != flat;
    EXPECT_EQ(unlike, 0);
    // An even background would pass the check above without any logo, so the logo must also change
    // at least a quarter of its area. Only the left half is compared, which keeps the digit at
    // column 512 out of the count.
    EXPECT_GT(Compare(whole, withoutSprites, 0, 320).count, 96 * 96 / 4);
}

namespace {

// Must be set before the device is next asked for a declaration, since the replacement calls
// through it.
void* g_createDeclaration = nullptr;

// Refuses the sprite declaration (two elements before the end marker) and
// makes every other one, so that the meshes still get theirs.
HRESULT STDMETHODCALLTYPE RefuseSpriteDeclaration(IDirect3DDevice9* device,
                                                  const D3DVERTEXELEMENT9* elements,
                                                  IDirect3DVertexDeclaration9** declaration)
{
    int count = 0;
    // The end marker of a Direct3D 9 declaration is an element with stream 0xFF.
    while (elements[count].Stream != 0xFF)
        ++count;
    // The sprite declaration is known only by its length, so any other declaration of two elements
    // would be refused too.
    if (count == 2)
        return E_FAIL;
    using Create = HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*, const D3DVERTEXELEMENT9*,
                                               IDirect3DVertexDeclaration9**);
    return reinterpret_cast<Create>(g_createDeclaration)(device, elements, declaration);
}

}  // namespace

TEST_F(SceneContentTest, WithoutTheSpriteDeclarationNoSpriteShaderIsReadAndStartUpSucceeds)
{
    // Were a sprite shader file read, its absence would show a message.
    ASSERT_EQ(std::remove("data/SpriteFragmentShader.shd"), 0);
    ASSERT_EQ(std::remove("data/SpriteVertexShader.shd"), 0);
    // Held by pointer so that it can be undone right after the load, before FrameRecorder makes
    // its own swaps on the device.
    auto swap = std::make_unique<VtableSwap>(g_graphics.device, DeviceVtableLength(),
                                             VtableSlot(&IDirect3DDevice9::CreateVertexDeclaration),
                                             reinterpret_cast<void*>(&RefuseSpriteDeclaration));
    g_createDeclaration = swap->Original();
    ReportRecorder boxes;
    EXPECT_TRUE(LoadSceneContent());
    swap.reset();
    for (const RecordedMessageBox& box : boxes.Boxes())
        ADD_FAILURE() << box.caption << ": " << box.text;
    EXPECT_EQ(g_spritePipeline.vertexDeclaration, nullptr);
    EXPECT_EQ(g_spritePipeline.vertexShader, nullptr);
    EXPECT_EQ(g_spritePipeline.pixelShader, nullptr);
    EXPECT_NE(g_graphics.meshVertexDeclaration, nullptr);

    // The frame draws the meshes and leaves the sprites out.
    UpdateScene(0.0f);
    FrameRecorder recorder;
    recorder.Frame();
    // Three meshes prove that the frame was drawn, so the missing sprites are not just an empty
    // frame.
    EXPECT_EQ(g_recording.meshDraws.size(), 3u);
    EXPECT_EQ(g_recording.spriteDraws.size(), 0u);
}

TEST_F(SceneContentTest, ACubeWithoutBuffersStopsTheLoadAfterItsMessageBeforeAnyMaterial)
{
    // Every vertex buffer fails while this is in place, so the load meets the fault at its first
    // mesh, the cube.
    auto swap = std::make_unique<VtableSwap>(g_graphics.device, DeviceVtableLength(),
                                             VtableSlot(&IDirect3DDevice9::CreateVertexBuffer),
                                             reinterpret_cast<void*>(&FailWithEFail));
    ReportRecorder boxes;
    EXPECT_FALSE(LoadSceneContent());
    swap.reset();

    // One message only: had the load gone on to the other meshes, each would have failed in the
    // same way.
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "DirectX failed to create a vertex buffer");
    EXPECT_EQ(boxes.Boxes()[0].caption, "No Vertex Buffer");
    // The mesh stays listed although it is incomplete, so that ReleaseSceneContent still reaches
    // it.
    EXPECT_NE(SceneMesh("data/cube.mesh"), nullptr) << "kept for the release";
    EXPECT_EQ(SceneMesh("data/plane.mesh"), nullptr);
    EXPECT_EQ(SceneMesh("data/cat.mesh"), nullptr);
    EXPECT_EQ(SceneMaterial("data/wood.mat.lua"), nullptr);
    EXPECT_EQ(SceneMaterial("data/stone.mat.lua"), nullptr);
    EXPECT_EQ(SceneMaterial("data/cat.mat.lua"), nullptr);
    EXPECT_EQ(MaterialLuaState(), nullptr) << "no material file was run";
    EXPECT_EQ(g_sceneState.viewToScreen._34, 0.0f) << "no projection either";
}

TEST_F(SceneContentTest, AMaterialWithoutItsShaderFilesIsReportedAndTheLoadGoesOn)
{
    // Replaces the shipped material before the load; only the two shader paths lead nowhere.
    folder_.Write("data/cat.mat.lua",
                  "return { vs_path = 'data/none.vs', ps_path = 'data/none.ps',\n"
                  "  texture = 'data/fur.dds', sampler = 'g_diffuse_sampler' }\n");
    ReportRecorder boxes;
    ASSERT_TRUE(LoadSceneContent());
    // One message for each missing file, the fragment shader's first. The order is part of what is
    // checked.
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "No Fragment Shader");
    EXPECT_EQ(boxes.Boxes()[1].caption, "No Vertex Shader");
    // Without a shader there is no constant table, so drawing this material has to cope with null
    // tables.
    EXPECT_EQ(SceneMaterial("data/cat.mat.lua")->vertexConstants, nullptr);
    EXPECT_EQ(SceneMaterial("data/cat.mat.lua")->pixelConstants, nullptr);

    // The cats then draw without shaders or constants; the frame goes on.
    LookFromAbove();
    FrameRecorder recorder;
    recorder.Frame();
    EXPECT_EQ(g_recording.meshDraws.size(), 3u);
    EXPECT_EQ(g_recording.spriteDraws.size(), 2u);
}

TEST_F(SceneContentTest, ReleasingTwiceReleasesNothingTheSecondTime)
{
    ASSERT_TRUE(LoadSceneContent());
    const SceneContent& loaded = g_sceneContent;
    // Every entry must be a separate object: one listed twice would gain two references here and
    // break the arithmetic below.
    std::vector<IUnknown*> owned = {loaded.logoTexture, loaded.numbersTexture};
    ASSERT_EQ(loaded.scene.meshes.size(), 3u);
    ASSERT_EQ(loaded.scene.materials.size(), 3u);
    for (const Mesh* mesh : loaded.scene.meshes) {
        owned.push_back(mesh->vertexBuffer);
        owned.push_back(mesh->indexBuffer);
    }
    for (const Material* material : loaded.scene.materials) {
        owned.push_back(material->vertexShader);
        owned.push_back(material->pixelShader);
    }
    // Held here as well, so that each survives the release and its count shows.
    std::vector<int> before;
    for (IUnknown* object : owned) {
        // An object with one owner goes to 2 here and must be at 1, before minus one, after the
        // release. Without this reference it would be destroyed and its count could not be read.
        object->AddRef();
        before.push_back(References(object));
    }

    ReleaseSceneContent();
    for (size_t i = 0; i < owned.size(); ++i)
        EXPECT_EQ(References(owned[i]), before[i] - 1) << "object " << i;
    ExpectSceneContentReleased();
    EXPECT_EQ(g_overlay.logo, nullptr);
    EXPECT_EQ(g_overlay.digit, nullptr);

    // The second call must find nothing left to release. If it dropped a reference again, it would
    // take the one held by this test and the counts would fall below before minus one.
    ReleaseSceneContent();
    for (size_t i = 0; i < owned.size(); ++i) {
        EXPECT_EQ(References(owned[i]), before[i] - 1) << "object " << i;
        // Gives up the test's own reference, after the last look at the count.
        owned[i]->Release();
    }
}
