// Scenes from data/scene.lua on a real device, read back: where each object's
// pixels are, each object's own colour, the states a frame sets, and the bad
// files that leave the built-in scene on screen with one message, and files
// named in any language.
#include "formats/MeshFormat.h"
#include "graphics/GraphicsContext.h"
#include "graphics/Material.h"
#include "graphics/Mesh.h"
#include "graphics/Overlay.h"
#include "graphics/SceneContent.h"
#include "scene/SceneState.h"
#include "testsupport/ReportRecorder.h"
#include "testsupport/SceneTestSupport.h"
#include "testsupport/VtableSwap.h"
#include "testsupport/WorkingFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Device calls of one kind in a frame, counted on the way to the real method.
struct CallCounts {
    int draws = 0;
    int pixelShaders = 0;
    int streams = 0;
    // The real methods' addresses, null until CountedFrame fills them in. The counting functions
    // call through them, so none of these functions may run before its address is stored.
    void* draw = nullptr;
    void* pixelShader = nullptr;
    void* stream = nullptr;
};
// A global, because the counting functions stand in for device methods and get no argument that
// could lead to a counter. It outlives the CountedFrame, so a test may take the picture from a
// temporary and still read the counts, which hold until the next CountedFrame clears them.
CallCounts g_calls;

// Takes the place of a COM method in the device's vtable, so it must have that method's exact
// parameters and calling convention, with the device passed first as the explicit form of `this`.
HRESULT STDMETHODCALLTYPE CountDraw(IDirect3DDevice9* device, D3DPRIMITIVETYPE type, INT base,
                                    UINT minIndex, UINT vertices, UINT start, UINT primitives)
{
    ++g_calls.draws;
    using Draw = HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*, D3DPRIMITIVETYPE, INT, UINT, UINT,
                                             UINT, UINT);
    // Goes through the saved address. Calling device->DrawIndexedPrimitive here would look up the
    // replaced slot and land in this function again, without end.
    return reinterpret_cast<Draw>(g_calls.draw)(device, type, base, minIndex, vertices, start,
                                                primitives);
}

HRESULT STDMETHODCALLTYPE CountPixelShader(IDirect3DDevice9* device, IDirect3DPixelShader9* shader)
{
    // Counts calls, not changes: setting the shader that is already set adds one too. That is what
    // lets the grid test notice a state set once an object instead of once a group.
    ++g_calls.pixelShaders;
    using Set = HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*, IDirect3DPixelShader9*);
    return reinterpret_cast<Set>(g_calls.pixelShader)(device, shader);
}

HRESULT STDMETHODCALLTYPE CountStream(IDirect3DDevice9* device, UINT stream,
                                      IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride)
{
    // Calls for all stream numbers go into one count, whichever buffer they set.
    ++g_calls.streams;
    using Set =
        HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*, UINT, IDirect3DVertexBuffer9*, UINT, UINT);
    return reinterpret_cast<Set>(g_calls.stream)(device, stream, buffer, offset, stride);
}

// One whole frame with its mesh draws and state calls counted, read back.
class CountedFrame {
public:
    CountedFrame()
    {
        // Clears counts and addresses together, before the first swap, so that the numbers belong
        // to this one frame and not to an earlier one.
        g_calls = CallCounts{};
        // Each swap is held by pointer, because it has to live on after the constructor, as a
        // member, and can be made only once the device is known.
        const auto swap = [](size_t slot, void* replacement) {
            return std::make_unique<VtableSwap>(g_graphics.device, DeviceVtableLength(), slot,
                                                replacement);
        };
        draw_ = swap(VtableSlot(&IDirect3DDevice9::DrawIndexedPrimitive),
                     reinterpret_cast<void*>(&CountDraw));
        // The address is known only once the swap exists, so it is stored right after it. No draw
        // may happen between the two statements, since CountDraw would then call a null address;
        // the same holds for the two pairs below.
        g_calls.draw = draw_->Original();
        pixelShader_ = swap(VtableSlot(&IDirect3DDevice9::SetPixelShader),
                            reinterpret_cast<void*>(&CountPixelShader));
        g_calls.pixelShader = pixelShader_->Original();
        stream_ = swap(VtableSlot(&IDirect3DDevice9::SetStreamSource),
                       reinterpret_cast<void*>(&CountStream));
        g_calls.stream = stream_->Original();
        // Started after the swaps and before RenderFrame, so that it is in place when the frame is
        // presented.
        capture_ = std::make_unique<PresentCapture>();
        // Each CountedFrame passes the same 0 here, so two pictures that are compared pixel by
        // pixel cannot differ through this argument.
        UpdateScene(0.0f);
        RenderFrame();
    }
    // Gives a reference, so the CountedFrame must still exist while the picture is used. A test
    // that writes CountedFrame().Pixels() copies the result into a BackBuffer, or is done with it,
    // before the temporary goes at the end of the statement.
    const BackBuffer& Pixels() const { return capture_->LastFrame(); }

private:
    // Members are destroyed in reverse order of declaration: the capture first, then the stream,
    // pixel shader and draw swaps. That is the constructor's order backwards, so a later swap
    // comes off before an earlier one; keep the two orders in step.
    std::unique_ptr<VtableSwap> draw_, pixelShader_, stream_;
    std::unique_ptr<PresentCapture> capture_;
};

bool Lit(D3DCOLOR color)
{
    // The mask drops alpha, so opaque black, 0xFF000000, is unlit and 0xFF000001 is lit. The tests
    // rely on the background being black.
    return (color & 0xFFFFFF) != 0;
}

// The lit pixels' extent, as [left, right) and [top, bottom).
struct Extent {
    int count = 0;
    // The edges start crossed over, so that the first lit pixel sets all four. With no lit pixel
    // they stay crossed, and right - left wraps round to 1 in unsigned arithmetic, so a test that
    // expects a wide picture fails on an empty one.
    uint32_t left = UINT32_MAX, right = 0, top = UINT32_MAX, bottom = 0;
};
Extent LitExtent(const BackBuffer& frame)
{
    Extent extent;
    // Below the sprites' band, which the overlay lights whatever the scene is.
    for (uint32_t y = 150; y < frame.height; ++y)
        for (uint32_t x = 0; x < frame.width; ++x)
            if (Lit(frame.At(x, y))) {
                ++extent.count;
                extent.left = std::min(extent.left, x);
                // One past the pixel, which makes right - left a width: lit columns 280 to 359
                // give 280 and 360, a width of 80.
                extent.right = std::max(extent.right, x + 1);
                extent.top = std::min(extent.top, y);
                extent.bottom = std::max(extent.bottom, y + 1);
            }
    return extent;
}

// Where a world point lands on the 640 by 480 back buffer.
POINT Project(const D3DXVECTOR3& point)
{
    // Reads the matrices as they stand at the call, so call it while the camera is still the one
    // the picture was taken with. D3DX multiplies row vectors from the left, hence the view matrix
    // comes first.
    D3DXMATRIX worldToScreen;
    D3DXMatrixMultiply(&worldToScreen, &g_sceneState.worldToView, &g_sceneState.viewToScreen);
    D3DXVECTOR4 clip;
    D3DXVec3Transform(&clip, &point, &worldToScreen);
    // Dividing by w gives -1 to 1 across the view. A point on the view's axis has x and y of 0 and
    // lands on (320, 240); the left edge, -1, gives 0. Screen rows count downwards, so y is turned
    // over: the top edge, 1, gives row 0. The point must lie in front of the eye, or w is not
    // positive and the result means nothing.
    return {LONG((clip.x / clip.w + 1.0f) * 320.0f), LONG((1.0f - clip.y / clip.w) * 240.0f)};
}

// `color` is Lua source for a table, such as "{ 255, 0, 0 }". When it is null the field is left
// out altogether, which is how a test gets a material that falls back on its program's default.
// `texture` is pasted between single quotes, so it must not hold a quote or a backslash.
std::string MeshMaterialSource(const char* texture, const char* color = nullptr)
{
    return std::string(
               "return { vs_path = 'data/MeshVertexShader.shd', ps_path = "
               "'data/MeshFragmentShader.shd', texture = '") +
           texture + "', sampler = 'g_diffuse_sampler'" +
           (color ? std::string(", color = ") + color : std::string()) + " }\n";
}

class SceneFileDrawTest : public ShippedSceneTest {
protected:
    // Loads the scene; expects no message box.
    void Load(const std::string& scene)
    {
        // Puts the file in place before the loader looks for it. A test that loads more than one
        // scene calls ReleaseSceneContent in between. The ASSERTs here leave this function alone
        // and not the test that called it.
        folder_.Write("data/scene.lua", scene);
        ReportRecorder boxes;
        ASSERT_TRUE(LoadSceneContent());
        for (const RecordedMessageBox& box : boxes.Boxes())
            ADD_FAILURE() << box.caption << ": " << box.text;
        // The return value is not enough: a refused file also makes LoadSceneContent return true,
        // with the built-in scene in place of the file's.
        ASSERT_FALSE(g_sceneContent.scene.description.builtIn);
    }
};

}  // namespace

TEST_F(SceneFileDrawTest, OneCatAtTheOriginAndNoGround)
{
    Load("return { objects = { { mesh = 'data/cat.mesh', material = 'data/cat.mat.lua' } } }");
    EXPECT_EQ(g_sceneContent.scene.meshes.size(), 1u) << "nothing else is loaded";
    EXPECT_EQ(g_sceneContent.scene.materials.size(), 1u);
    CountedFrame frame;
    // The overlay is drawn in this frame too, but its sprites do not go through
    // DrawIndexedPrimitive, so the count is that of the objects.
    EXPECT_EQ(g_calls.draws, 1);
    const BackBuffer& pixels = frame.Pixels();
    ASSERT_EQ(pixels.pixels.size(), 640u * 480u);
    EXPECT_TRUE(Lit(pixels.At(320, 240))) << "the cat covers the centre";
    // The cat is about 1.6 units wide and 2 high ten units away: some 90 by
    // 110 pixels around the centre, and nothing where the ground would be.
    const Extent cat = LitExtent(pixels);
    // The extent is half open, so the mean of its edges is the picture's middle: 275 and 365 give
    // 320.
    EXPECT_NEAR((cat.left + cat.right) / 2.0, 320, 10);
    EXPECT_LT(cat.right - cat.left, 120u);
    EXPECT_GT(cat.right - cat.left, 60u);
    EXPECT_LT(cat.bottom, 320u) << "no ground below the cat";
}

// The built-in scene written as a scene file: drawn by the grouped path,
// with its handles, registers and per-material colours (all white here), it
// is the built-in scene's picture, pixel for pixel.
TEST_F(SceneFileDrawTest, TheBuiltInSceneAsAFileDrawsTheSamePicture)
{
    // No data/scene.lua has been written at this point, and the load comes up with the built-in
    // scene.
    ASSERT_TRUE(LoadSceneContent());
    ASSERT_TRUE(g_sceneContent.scene.description.builtIn);
    // An eye off the axis shows the ground and both cats at an angle, so a wrong place or turn
    // would change the picture. It is set again after the second load, because loading a scene
    // file can set the camera.
    g_sceneState.eye = D3DXVECTOR3(1.0f, 4.0f, -10.0f);
    const BackBuffer builtIn = CountedFrame().Pixels();
    ReleaseSceneContent();
    Load(
        "return { objects = {\n"
        "  { mesh = 'data/plane.mesh', material = 'data/stone.mat.lua' },\n"
        "  { mesh = 'data/cat.mesh', material = 'data/cat.mat.lua', position = { 3, 0, 0 } },\n"
        "  { mesh = 'data/cat.mesh', material = 'data/cat.mat.lua', position = { -3, 0, 0 } },\n"
        "} }\n");
    g_sceneState.eye = D3DXVECTOR3(1.0f, 4.0f, -10.0f);
    const BackBuffer fromFile = CountedFrame().Pixels();
    ASSERT_EQ(builtIn.pixels.size(), 640u * 480u);
    ASSERT_EQ(fromFile.pixels.size(), builtIn.pixels.size());
    size_t differing = 0, lit = 0;
    for (size_t i = 0; i < builtIn.pixels.size(); ++i) {
        differing += builtIn.pixels[i] != fromFile.pixels[i];
        lit += Lit(builtIn.pixels[i]);
    }
    // Keeps two black pictures from passing as equal: more than 102400 of the 307200 pixels must
    // be lit.
    EXPECT_GT(lit, builtIn.pixels.size() / 3);
    EXPECT_EQ(differing, 0u);
}

TEST_F(SceneFileDrawTest, TheExampleSceneLoadsWithoutAMessage)
{
    Load(ReadRepositoryFile("content/scenes/example.scene.lua"));
    EXPECT_EQ(g_sceneContent.scene.drawItems.size(), 6u);
    EXPECT_EQ(g_sceneState.eye, D3DXVECTOR3(0, 2, -12));
    CountedFrame frame;
    // As many draws as draw items, so culling leaves none of the six out from the scene's own
    // camera.
    EXPECT_EQ(g_calls.draws, 6);
    EXPECT_TRUE(Lit(frame.Pixels().At(320, 400))) << "the ground";
}

TEST_F(SceneFileDrawTest, AGridOfAHundredCatsSetsEachStateOnceAGroup)
{
    // Two materials taken in turn: the frame draws them grouped, so each
    // pixel shader and the one mesh's buffers are set once.
    folder_.Write("data/cat2.mat.lua", MeshMaterialSource("data/fur.dds", "{ 255, 200, 200 }"));
    // Object i stands in column i % 10 and row i / 10 rounded down: i = 0 is at (-11.25, -9), i =
    // 37 at (6.25, -3) and i = 99 at (11.25, 9). Neighbours in the list have different materials,
    // so drawing in file order would set a pixel shader for each object.
    Load(R"(
        local objects = {}
        for i = 0, 99 do
          objects[#objects + 1] = { mesh = 'data/cat.mesh',
            material = i % 2 == 0 and 'data/cat.mat.lua' or 'data/cat2.mat.lua',
            position = { (i % 10 - 4.5) * 2.5, (i - i % 10) / 10 * 2 - 9, 20 }, scale = 0.8 }
        end
        return { camera = { eye = { 0, 0, -20 } }, objects = objects })");
    ASSERT_EQ(g_sceneContent.scene.drawItems.size(), 100u);
    EXPECT_EQ(g_sceneState.eye, D3DXVECTOR3(0, 0, -20)) << "the scene's camera";
    CountedFrame frame;
    // The eye is 40 units from the grid, where a view 60 degrees high reaches about 23 up and 31
    // across. The whole grid is inside it, so culling takes nothing from the hundred.
    EXPECT_EQ(g_calls.draws, 100);
    EXPECT_EQ(g_calls.pixelShaders, 2 + 2) << "two materials and the two sprites";
    EXPECT_EQ(g_calls.streams, 1 + 2) << "one mesh and the two sprites";
    // A cat stands at each corner of the grid.
    const BackBuffer& pixels = frame.Pixels();
    for (float x : {-4.5f * 2.5f, 4.5f * 2.5f})
        for (float y : {-9.0f, 9.0f}) {
            const POINT at = Project(D3DXVECTOR3(x, y, 20));
            ASSERT_GE(at.x, 0);
            ASSERT_LT(at.x, 640);
            ASSERT_GE(at.y, 0);
            ASSERT_LT(at.y, 480);
            // The position is the object's origin, and the cat need not cover each pixel around
            // it. So a 9 by 9 block is counted, and more than 20 of its 81 pixels have to be lit.
            int lit = 0;
            for (LONG dy = -4; dy <= 4; ++dy)
                for (LONG dx = -4; dx <= 4; ++dx)
                    lit += Lit(pixels.At(uint32_t(at.x + dx), uint32_t(at.y + dy)));
            EXPECT_GT(lit, 20) << x << ", " << y;
        }
}

TEST_F(SceneFileDrawTest, TheGroundTurnedUpIsAWallAndAScaledCatCoversFourTimesAsMuch)
{
    // The 60-unit ground at y = -1, scaled to a twentieth and turned -90
    // degrees about x: a 3 by 3 square facing the eye, 0.05 before the origin.
    Load(
        "return { objects = { { mesh = 'data/plane.mesh', material = 'data/stone.mat.lua',"
        " rotation = { -90, 0, 0 }, scale = 0.05 } } }");
    const BackBuffer wall = CountedFrame().Pixels();
    ASSERT_EQ(wall.pixels.size(), 640u * 480u);
    // Half of 60 units times 0.05 is 1.5. The ground's y = -1 becomes -0.05 by the scale, and the
    // turn of -90 degrees about x carries y into -z, which puts the wall at z = 0.05.
    const POINT topLeft = Project(D3DXVECTOR3(-1.5f, 1.5f, 0.05f));
    const POINT bottomRight = Project(D3DXVECTOR3(1.5f, -1.5f, 0.05f));
    // Pixels within two of an edge count neither as inside nor as outside, since Project cuts off
    // fractions and the rasterizer has its own rule for edges. Seen from ten units away the square
    // is about 124 pixels wide and begins near row 178, below the overlay's band that the loop
    // skips.
    int inside = 0, insideLit = 0, outsideLit = 0;
    for (LONG y = 150; y < 480; ++y)
        for (LONG x = 0; x < 640; ++x) {
            const bool lit = Lit(wall.At(uint32_t(x), uint32_t(y)));
            if (x > topLeft.x + 2 && x < bottomRight.x - 2 && y > topLeft.y + 2 &&
                y < bottomRight.y - 2) {
                ++inside;
                insideLit += lit;
            } else if (x < topLeft.x - 2 || x > bottomRight.x + 2 || y < topLeft.y - 2 ||
                       y > bottomRight.y + 2) {
                outsideLit += lit;
            }
        }
    // Without this, a square projected to nothing would pass the next check as 0 == 0.
    EXPECT_GT(inside, 100 * 100);
    EXPECT_EQ(insideLit, inside) << "the wall fills its square";
    EXPECT_EQ(outsideLit, 0) << "and nothing beyond it";
    ReleaseSceneContent();

    // A box twice as long in x turned 90 degrees about z stands upright.
    Load(
        "return { objects = { { mesh = 'data/cube.mesh', material = 'data/stone.mat.lua',"
        " rotation = { 0, 0, 90 }, scale = { 4, 1, 1 } } } }");
    // The scale has to act before the turn: the length of 4 along x is then carried into y. The
    // other way round the box would lie flat, 4 wide and 1 high. Asking for 3 instead of 4 leaves
    // room for perspective.
    const Extent upright = LitExtent(CountedFrame().Pixels());
    EXPECT_GT(upright.bottom - upright.top, 3 * (upright.right - upright.left));
    ReleaseSceneContent();

    Load("return { objects = { { mesh = 'data/cat.mesh', material = 'data/cat.mat.lua' } } }");
    const Extent one = LitExtent(CountedFrame().Pixels());
    ReleaseSceneContent();
    Load(
        "return { objects = { { mesh = 'data/cat.mesh', material = 'data/cat.mat.lua',"
        " position = { 0, 1, 0 }, scale = 2 } } }");
    const Extent twice = LitExtent(CountedFrame().Pixels());
    // The casts keep the division from being done in whole numbers. Twice the size gives about
    // twice the width and four times the pixels, but not exactly, because the larger cat's front
    // is also nearer to the eye.
    EXPECT_NEAR(double(twice.right - twice.left) / (one.right - one.left), 2.0, 0.25);
    EXPECT_NEAR(double(twice.count) / one.count, 4.0, 1.0);
}

TEST_F(SceneFileDrawTest, EachObjectShowsItsOwnMaterialsColour)
{
    // All four materials share one texture, so the colour is the one thing that tells the cubes
    // apart.
    folder_.Write("data/red.mat.lua", MeshMaterialSource("data/stone.dds", "{ 255, 0, 0 }"));
    folder_.Write("data/green.mat.lua", MeshMaterialSource("data/stone.dds", "{ 0, 255, 0 }"));
    folder_.Write("data/blue.mat.lua", MeshMaterialSource("data/stone.dds", "{ 0, 0, 255 }"));
    // A material without a colour draws with its program's default (white),
    // not with the colour that the material loaded before it left.
    folder_.Write("data/plain.mat.lua", MeshMaterialSource("data/stone.dds"));
    Load(R"(return { objects = {
        { mesh = 'data/cube.mesh', material = 'data/red.mat.lua', position = { -3, 0, 0 }, scale = 1.5 },
        { mesh = 'data/cube.mesh', material = 'data/green.mat.lua', position = { -1, 0, 0 }, scale = 1.5 },
        { mesh = 'data/cube.mesh', material = 'data/blue.mat.lua', position = { 1, 0, 0 }, scale = 1.5 },
        { mesh = 'data/cube.mesh', material = 'data/plain.mat.lua', position = { 3, 0, 0 }, scale = 1.5 } } })");
    const BackBuffer pixels = CountedFrame().Pixels();
    ASSERT_EQ(pixels.pixels.size(), 640u * 480u);
    const struct {
        float x;
        bool red, green, blue;
    } cubes[] = {{-3, true, false, false},
                 {-1, false, true, false},
                 {1, false, false, true},
                 {3, true, true, true}};
    for (const auto& cube : cubes) {
        // The middle of the cube's front face: a cube of edge 1 scaled by 1.5 reaches 0.75 towards
        // the eye.
        const POINT at = Project(D3DXVECTOR3(cube.x, 0, -0.75f));
        const D3DCOLOR color = pixels.At(uint32_t(at.x), uint32_t(at.y));
        // A colour part of 0 must leave nothing of its channel, while any light at all will do for
        // the others. The white cube, with all three expected, shows that the texture has
        // something in each channel to be taken away.
        EXPECT_EQ(Red(color) > 0, cube.red) << cube.x << ": " << std::hex << color;
        EXPECT_EQ(Green(color) > 0, cube.green) << cube.x << ": " << std::hex << color;
        EXPECT_EQ(Blue(color) > 0, cube.blue) << cube.x << ": " << std::hex << color;
    }
}

TEST_F(SceneFileDrawTest, ABadSceneShowsOneMessageAndTheBuiltInSceneComesInstead)
{
    const std::string cat = "mesh = 'data/cat.mesh', material = 'data/cat.mat.lua'";
    // The caption tells which loader refused: "No Scene" for the scene file itself, the others for
    // a file it names. The last case names a file after CON, a Windows device, and it must be
    // refused like a file that does not exist.
    const struct {
        std::string scene;
        const char* caption;
        std::string text;
    } cases[] = {
        {"return { objects = { { " + cat + " }, { " + cat + ", scale = 'big' } } }", "No Scene",
         "Error in scene file data/scene.lua: object 2: \"scale\" is not a finite number or three "
         "finite numbers"},
        {"return {", "No Scene",
         "Error in scene file data/scene.lua: data/scene.lua(1): error: unexpected symbol near "
         "<eof>"},
        {"return { objects = {} }", "No Scene",
         "Error in scene file data/scene.lua: \"objects\" is empty; a scene has 1 to 4096 "
         "objects"},
        // A file that its loader refuses gives that loader's own message.
        {"return { objects = { { " + cat +
             " }, { mesh = 'data/none.mesh', "
             "material = 'data/cat.mat.lua' } } }",
         "No Mesh File", "The mesh file data/none.mesh cannot be opened"},
        {"return { objects = { { mesh = 'data/cat.mesh', material = 'data/none.mat.lua' } } }",
         "No Material",
         "Error in material file data/none.mat.lua: cannot open data/none.mat.lua: No such file "
         "or directory"},
        {"return { objects = { { mesh = 'data/con.mesh', material = 'data/cat.mat.lua' } } }",
         "No Mesh File", "The mesh file data/con.mesh cannot be opened"},
    };
    for (const auto& c : cases) {
        // Each case begins with a fresh state, so nothing set by the case before it, such as a
        // camera, reaches this one.
        g_sceneState = SceneState{};
        folder_.Write("data/scene.lua", c.scene);
        ReportRecorder boxes;
        ASSERT_TRUE(LoadSceneContent()) << c.scene;
        // An ASSERT, because the next lines index the first box. The recorder is made anew for
        // each case, so the count is of this load's messages.
        ASSERT_EQ(boxes.Boxes().size(), 1u) << c.scene;
        EXPECT_EQ(boxes.Boxes()[0].caption, c.caption);
        EXPECT_EQ(boxes.Boxes()[0].text, c.text);
        const LoadedScene& scene = g_sceneContent.scene;
        EXPECT_TRUE(scene.description.builtIn) << c.scene;
        EXPECT_EQ(scene.meshes.size(), 3u) << "nothing of the file is left";
        EXPECT_EQ(scene.materials.size(), 3u);
        CountedFrame frame;
        EXPECT_EQ(g_calls.draws, 3) << "the plane and the two cats";
        EXPECT_TRUE(Lit(frame.Pixels().At(320, 400))) << "the ground";
        // Releasing after each case, and checking it, means that the three meshes and materials
        // counted above were loaded by that case and are not left over.
        ReleaseSceneContent();
        ExpectSceneContentReleased();
    }
}

// Camera and light lie on the view's axis, so mirroring the cat across a
// plane through that axis mirrors its picture. A z mirror is turned across
// the view first: scaling z by -1, then turning 90 degrees about y, is
// turning, then scaling x by -1.
TEST_F(SceneFileDrawTest, AMirroredObjectIsDrawnAsTheMirrorImage)
{
    const auto picture = [this](const std::string& placement, bool overlay) {
        Load(
            "return { lights = { direction = { 0, 0, 1 } }, objects = { { mesh = "
            "'data/cat.mesh', material = 'data/cat.mat.lua', " +
            placement + " } } }");
        // The sprites are not symmetrical about the view's axis and would spoil the comparison.
        // They are destroyed after the load, because loading brings them back; the last part of
        // this test depends on that.
        if (!overlay)
            DestroyOverlaySprites();
        BackBuffer frame = CountedFrame().Pixels();
        ReleaseSceneContent();
        return frame;
    };
    // The last case is the third in another form. Scaling by -1 takes (x, y, z) to (-x, -y, -z),
    // and the half turn about z, which comes before the turn about y, takes that to (x, y, -z).
    // What remains is the z mirror followed by 90 degrees about y.
    const struct {
        const char* mirrored;
        const char* unmirrored;
        bool acrossX;  // the picture mirrors left to right, or else top to bottom
    } cases[] = {
        {"scale = { -1, 1, 1 }", "scale = 1", true},
        {"scale = { 1, -1, 1 }", "scale = 1", false},
        {"scale = { 1, 1, -1 }, rotation = { 0, 90, 0 }", "rotation = { 0, 90, 0 }", true},
        {"scale = -1, rotation = { 0, 90, 180 }", "rotation = { 0, 90, 0 }", true},
    };
    for (const auto& c : cases) {
        const BackBuffer mirrored = picture(c.mirrored, false);
        const BackBuffer unmirrored = picture(c.unmirrored, false);
        ASSERT_EQ(mirrored.pixels.size(), 640u * 480u);
        ASSERT_EQ(unmirrored.pixels.size(), 640u * 480u);
        size_t lit = 0, differing = 0;
        // Pixel centres lie on whole coordinates: pixel x mirrors to 640 - x.
        for (uint32_t y = 1; y < 480; ++y)
            for (uint32_t x = 1; x < 640; ++x) {
                // Both loops begin at 1, since column 0 would mirror to 640 and row 0 to 480, one
                // past the picture. Column 1 is compared with 639, and 320 with itself.
                const D3DCOLOR a = mirrored.At(x, y);
                const D3DCOLOR b =
                    c.acrossX ? unmirrored.At(640 - x, y) : unmirrored.At(x, 480 - y);
                lit += Lit(b);
                // A mirrored triangle is not rasterized and filtered to exactly the same values,
                // so each channel may be off by 8, and fewer than one in a hundred of the lit
                // pixels may be off by more.
                differing += std::abs(Red(a) - Red(b)) > 8 || std::abs(Green(a) - Green(b)) > 8 ||
                             std::abs(Blue(a) - Blue(b)) > 8;
            }
        EXPECT_GT(lit, 2000u) << c.mirrored;
        EXPECT_LT(differing, lit / 100) << c.mirrored;
    }
    // The overlay after a mirrored object is culled as ever: drawn.
    const BackBuffer withOverlay = picture(cases[0].mirrored, true);
    const BackBuffer without = picture(cases[0].mirrored, false);
    ASSERT_EQ(withOverlay.pixels.size(), without.pixels.size());
    // The two pictures differ by the sprites alone. Were the reversed culling of a mirrored object
    // left on, the sprites would be dropped and this would count 0.
    size_t overlay = 0;
    for (size_t i = 0; i < without.pixels.size(); ++i)
        overlay += withOverlay.pixels[i] != without.pixels[i];
    EXPECT_GT(overlay, 1000u);
}

// A square turned 45 degrees about y, stretched, lit along the view: each
// object is drawn beside a mesh that is already the stretched square, with
// the normal that the inverse transpose gives (computed here) and no scale.
// A zero axis keeps the unscaled normal.
TEST_F(SceneFileDrawTest, AStretchedObjectIsLitByItsInverseTransposeNormals)
{
    // Builds a mesh file with the scale worked into its corners and the normal stored just as
    // given, so the caller decides how the surface is lit. A scale with a zero in it counts as not
    // mirrored and keeps the plain winding.
    const auto square = [](const float scale[3], const D3DXVECTOR3& normal) {
        const float corners[4][3] = {
            {-0.5f, -0.5f, -0.5f}, {-0.5f, 0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}};
        const float texcoords[4][2] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
        std::vector<MeshFileVertex> vertices;
        for (int i = 0; i < 4; ++i)
            vertices.push_back(
                {{corners[i][0] * scale[0], corners[i][1] * scale[1], corners[i][2] * scale[2]},
                 {normal.x, normal.y, normal.z},
                 {texcoords[i][0], texcoords[i][1]},
                 {1, 1, 1},
                 0});
        // Clockwise from the front, and so again after a mirror.
        const bool mirrored = scale[0] * scale[1] * scale[2] < 0;
        const std::vector<uint32_t> indices = mirrored ? std::vector<uint32_t>{0, 2, 1, 0, 3, 2}
                                                       : std::vector<uint32_t>{0, 1, 2, 0, 2, 3};
        const std::vector<uint8_t> image = EncodeMeshImage(vertices, indices);
        // Made from a range, since the image is binary and a zero byte must not end the string.
        return std::string(image.begin(), image.end());
    };
    const float unscaled[3] = {1, 1, 1};
    // The square lies in the plane z = x, running along (1, 0, 1). This unit normal is at right
    // angles to that and points towards the eye, on the side of negative z.
    const D3DXVECTOR3 normal(std::sqrt(0.5f), 0, -std::sqrt(0.5f));
    folder_.Write("data/square.mesh", square(unscaled, normal));
    const struct {
        float scale[3];
        const char* rotation;
    } cases[] = {
        {{4, 1, 1}, "{ 0, 0, 0 }"},
        {{0.25f, 2, 1}, "{ 20, 0, 10 }"},
        {{-4, 1, 1}, "{ 0, 0, 0 }"},
        {{1, 1, 0}, "{ 0, 0, 0 }"},
    };
    for (const auto& c : cases) {
        const float* s = c.scale;
        D3DXVECTOR3 stretched = normal;
        // Scaling by { 4, 1, 1 } makes the square run along (4, 0, 1). Dividing the normal by the
        // scale gives (0.177, 0, -0.707), at unit length about (0.243, 0, -0.970), again at right
        // angles to it. A zero axis cannot be divided by, so the normal stays as it was.
        if (s[0] != 0 && s[1] != 0 && s[2] != 0)
            stretched = D3DXVECTOR3(normal.x / s[0], normal.y / s[1], normal.z / s[2]);
        D3DXVec3Normalize(&stretched, &stretched);
        // The same name is written again for each case. That works because picture() releases the
        // content after each frame, so the next load reads the new file.
        folder_.Write("data/stretched.mesh", square(s, stretched));
        const std::string scale = "{ " + std::to_string(s[0]) + ", " + std::to_string(s[1]) + ", " +
                                  std::to_string(s[2]) + " }";
        // Both objects get the same turn, light and material, which leaves the scale and the
        // stored normals as the one difference between the two pictures.
        const auto picture = [&](const std::string& object) {
            Load(
                "return { lights = { direction = { 0, 0, 1 } }, objects = { { material = "
                "'data/stone.mat.lua', rotation = " +
                std::string(c.rotation) + ", " + object + " } } }");
            DestroyOverlaySprites();
            BackBuffer frame = CountedFrame().Pixels();
            ReleaseSceneContent();
            return frame;
        };
        const BackBuffer scaled = picture("mesh = 'data/square.mesh', scale = " + scale);
        const BackBuffer expected = picture("mesh = 'data/stretched.mesh'");
        ASSERT_EQ(scaled.pixels.size(), 640u * 480u);
        ASSERT_EQ(expected.pixels.size(), scaled.pixels.size());
        size_t lit = 0, differing = 0;
        for (size_t i = 0; i < expected.pixels.size(); ++i) {
            const D3DCOLOR a = scaled.pixels[i], b = expected.pixels[i];
            lit += Lit(b);
            // Tighter than for the mirrored pictures: both meshes cover the same pixels here, and
            // a difference would come from the lighting.
            differing += std::abs(Red(a) - Red(b)) > 3 || std::abs(Green(a) - Green(b)) > 3 ||
                         std::abs(Blue(a) - Blue(b)) > 3;
        }
        EXPECT_GT(lit, 500u) << scale;
        EXPECT_LE(differing, lit / 100) << scale;
    }
}

// A scene whose every file is named in another script draws exactly as the
// shipped cat does; a name in a content file that is not UTF-8 gives one box.
TEST_F(SceneFileDrawTest, FilesNamedInAnyLanguageLoadAndDraw)
{
    const auto scene = [](const std::string& mesh, const std::string& material) {
        return "return { objects = { { mesh = '" + mesh + "', material = '" + material + "' } } }";
    };
    Load(scene("data/cat.mesh", "data/cat.mat.lua"));
    const BackBuffer shipped = CountedFrame().Pixels();
    ASSERT_EQ(shipped.pixels.size(), 640u * 480u);
    ReleaseSceneContent();

    struct Files {
        std::string mesh, material, texture, vertex, pixel;
    };
    // Each in a folder of the same name.
    const auto named = [](const std::string& name) {
        const std::string stem = "data/" + name + "/" + name;
        return Files{stem + ".mesh", stem + ".mat.lua", stem + ".dds", stem + ".vs.shd",
                     stem + ".ps.shd"};
    };
    // One name in each is spoiled and the rest stay valid, so the message can come from that name
    // alone. The byte E9 opens a three-byte sequence in UTF-8, and the "t" after it cannot
    // continue one.
    Files latin1Texture = named("plain"), latin1Mesh = named("plain");
    latin1Texture.texture = "data/\xE9t\xE9.dds";
    latin1Mesh.mesh = "data/\xE9t\xE9.mesh";
    const struct {
        const char* label;
        Files files;
        const char* caption;  // of the one box; none when the scene draws
        std::string text;
    } cases[] = {
        {"Latin with accents", named("\xC3\xA9t\xC3\xA9 d\xC3\xA9j\xC3\xA0 vu"), nullptr, ""},
        {"Cyrillic", named("\xD0\xBA\xD0\xBE\xD1\x88\xD0\xBA\xD0\xB0"), nullptr, ""},
        {"CJK", named("\xE7\x8C\xAB"), nullptr, ""},
        {"a mesh named in Latin-1", latin1Mesh, "No Scene",
         "Error in scene file data/scene.lua: object 1: \"mesh\" is not UTF-8 text, as a file's "
         "name must be"},
        {"a texture named in Latin-1", latin1Texture, "No Material",
         "Error in material file data/plain/plain.mat.lua: its \"texture\" is not UTF-8 text, as "
         "a file's name must be"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const Files& files = c.files;
        g_sceneState = SceneState{};
        const std::pair<const char*, const std::string*> copies[] = {
            {"data/cat.mesh", &files.mesh},
            {"data/fur.dds", &files.texture},
            {"data/MeshVertexShader.shd", &files.vertex},
            {"data/MeshFragmentShader.shd", &files.pixel}};
        // In the cases that end in a message, the file with the Latin-1 name is not made; the
        // loader has to refuse the name itself. The caption is tested first because a proper UTF-8
        // name may hold the byte E9 too, and its file must be copied.
        for (const auto& copy : copies)
            if (c.caption == nullptr || copy.second->find('\xE9') == std::string::npos)
                folder_.CopyFromRepository(copy.first, *copy.second);
        // Leaves the colour out, so the program's default applies and the picture can equal the
        // shipped cat's.
        folder_.Write(files.material, "return { vs_path = '" + files.vertex + "', ps_path = '" +
                                          files.pixel + "', texture = '" + files.texture +
                                          "', sampler = 'g_diffuse_sampler' }");
        folder_.Write("data/scene.lua", scene(files.mesh, files.material));
        ReportRecorder boxes;
        ASSERT_TRUE(LoadSceneContent());
        if (c.caption) {
            ASSERT_EQ(boxes.Boxes().size(), 1u);
            EXPECT_EQ(boxes.Boxes()[0].caption, c.caption);
            EXPECT_EQ(boxes.Boxes()[0].text, c.text);
            EXPECT_TRUE(g_sceneContent.scene.description.builtIn);
        } else {
            for (const RecordedMessageBox& box : boxes.Boxes())
                ADD_FAILURE() << box.caption << ": " << box.text;
            ASSERT_FALSE(g_sceneContent.scene.description.builtIn);
            ASSERT_EQ(g_sceneContent.scene.materials.size(), 1u);
            EXPECT_NE(g_sceneContent.scene.materials[0]->texture, nullptr);
            const BackBuffer drawn = CountedFrame().Pixels();
            ASSERT_EQ(drawn.pixels.size(), shipped.pixels.size());
            size_t differing = 0;
            for (size_t i = 0; i < drawn.pixels.size(); ++i)
                differing += drawn.pixels[i] != shipped.pixels[i];
            // Not one pixel may differ, as the files are copies of the shipped ones and nothing
            // but their names has changed.
            EXPECT_EQ(differing, 0u) << "the shipped cat's picture";
        }
        ReleaseSceneContent();
        ExpectSceneContentReleased();
    }
}
