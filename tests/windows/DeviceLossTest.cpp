// A lost device, made lost by the test: Present, TestCooperativeLevel and
// Reset of the real device answer from a script, the way Direct3D 9 answers
// when a full-screen window loses the focus and gets it back. The scene is
// the shipped one; frames are read back just before they are presented.
#include "graphics/ContentReload.h"
#include "graphics/GraphicsContext.h"
#include "graphics/Mesh.h"
#include "graphics/SceneContent.h"
#include "graphics/SpritePipeline.h"
#include "scene/SceneState.h"
#include "settings/SettingsStore.h"
#include "testsupport/ReportRecorder.h"
#include "testsupport/SceneTestSupport.h"
#include "testsupport/VtableSwap.h"
#include "testsupport/WorkingFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace {

using PresentMethod = HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*, const RECT*, const RECT*, HWND,
                                                  const RGNDATA*);
using CooperativeLevelMethod = HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*);
using ResetMethod = HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*, D3DPRESENT_PARAMETERS*);

// What the device answers next; an empty queue lets the real method answer.
struct LossScript {
    // Each call takes one answer from the front of its queue, so a test lists the answers in the
    // order in which the program will ask.
    std::deque<HRESULT> presents;
    std::deque<HRESULT> cooperativeLevels;
    std::deque<HRESULT> resets;
    // The counters include calls that go on to the real method, not just scripted answers. The
    // objects left are added up over all resets of a test.
    int cooperativeLevelCalls = 0;
    int resetCalls = 0;
    int objectsLeftAtReset = 0;
    D3DPRESENT_PARAMETERS resetParameters = {};
    // The entries that were in the device's table before the swap, filled in by SetUp. The
    // scripted functions call through them once their queue is empty.
    void* present = nullptr;
    void* cooperativeLevel = nullptr;
    void* reset = nullptr;
};
// It is global because a function placed in the table receives only the device's own arguments and
// has no way to reach the fixture.
LossScript g_script;

// The default-pool objects of the scene: none may exist at a reset.
std::vector<IUnknown*> DefaultPoolObjects()
{
    std::vector<IUnknown*> objects;
    for (Mesh* mesh : g_sceneContent.scene.meshes) {
        objects.push_back(mesh->vertexBuffer);
        objects.push_back(mesh->indexBuffer);
    }
    objects.push_back(g_spritePipeline.quadVertexBuffer);
    return objects;
}

// The queue must not be empty, as taking the front of an empty deque is undefined; each caller
// checks first.
HRESULT Next(std::deque<HRESULT>& queue)
{
    const HRESULT result = queue.front();
    queue.pop_front();
    return result;
}

// A COM method takes its object as the first argument, so a plain function with the same calling
// convention fits the slot. With a scripted answer the call ends here: the frame capture
// underneath does not see it and does not count it.
HRESULT STDMETHODCALLTYPE ScriptedPresent(IDirect3DDevice9* device, const RECT* source,
                                          const RECT* destination, HWND window,
                                          const RGNDATA* dirty)
{
    if (!g_script.presents.empty())
        return Next(g_script.presents);
    return reinterpret_cast<PresentMethod>(g_script.present)(device, source, destination, window,
                                                             dirty);
}

HRESULT STDMETHODCALLTYPE ScriptedCooperativeLevel(IDirect3DDevice9* device)
{
    ++g_script.cooperativeLevelCalls;
    if (!g_script.cooperativeLevels.empty())
        return Next(g_script.cooperativeLevels);
    return reinterpret_cast<CooperativeLevelMethod>(g_script.cooperativeLevel)(device);
}

HRESULT STDMETHODCALLTYPE ScriptedReset(IDirect3DDevice9* device, D3DPRESENT_PARAMETERS* parameters)
{
    // Everything is recorded before the answer is chosen, so a scripted failure is counted too.
    // The parameters are copied before the real Reset, which may write into them.
    ++g_script.resetCalls;
    g_script.resetParameters = *parameters;
    for (IUnknown* object : DefaultPoolObjects())
        g_script.objectsLeftAtReset += object != nullptr;
    if (!g_script.resets.empty())
        return Next(g_script.resets);
    return reinterpret_cast<ResetMethod>(g_script.reset)(device, parameters);
}

class DeviceLossTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_.CopyShippedData();
        ASSERT_TRUE(device_.Created());
        ASSERT_TRUE(LoadSceneContent());
        // The scene is advanced once and not again in these tests, so two frames can be compared
        // pixel for pixel.
        UpdateScene(0.0f);
        // The script is cleared before the swaps, because clearing it later would wipe the
        // original methods stored below.
        g_script = LossScript{};
        // Underneath the script: every presented frame is read back first.
        capture_ = std::make_unique<PresentCapture>();
        // The capture took its place first, so the original that the Present swap finds is the
        // capture's. An unscripted Present therefore goes from the script to the capture and on to
        // the device.
        const auto swap = [](size_t slot, void* replacement) {
            return std::make_unique<VtableSwap>(g_graphics.device, DeviceVtableLength(), slot,
                                                replacement);
        };
        present_ =
            swap(VtableSlot(&IDirect3DDevice9::Present), reinterpret_cast<void*>(&ScriptedPresent));
        g_script.present = present_->Original();
        cooperativeLevel_ = swap(VtableSlot(&IDirect3DDevice9::TestCooperativeLevel),
                                 reinterpret_cast<void*>(&ScriptedCooperativeLevel));
        g_script.cooperativeLevel = cooperativeLevel_->Original();
        reset_ =
            swap(VtableSlot(&IDirect3DDevice9::Reset), reinterpret_cast<void*>(&ScriptedReset));
        g_script.reset = reset_->Original();
    }
    void TearDown() override
    {
        // The swaps are undone in the reverse order, so that each puts back the entry it found.
        // The content is released last, while the device still exists.
        reset_.reset();
        cooperativeLevel_.reset();
        present_.reset();
        capture_.reset();
        ReleaseSceneContent();
    }

    // A frame that is presented, read back.
    std::vector<D3DCOLOR> DrawnFrame()
    {
        const int presents = capture_->Presents();
        RenderFrame();
        EXPECT_EQ(capture_->Presents(), presents + 1) << "the frame was presented";
        return capture_->LastFrame().pixels;
    }
    // The device is lost at the next Present and can be reset at once: that
    // frame, then the frame after the one reset, which no default-pool object
    // outlived, read back.
    std::vector<D3DCOLOR> FrameAfterOneReset()
    {
        g_script.presents = {D3DERR_DEVICELOST};
        g_script.cooperativeLevels = {D3DERR_DEVICENOTRESET};
        RenderFrame();
        std::vector<D3DCOLOR> after = DrawnFrame();
        EXPECT_EQ(g_script.resetCalls, 1);
        EXPECT_EQ(g_script.objectsLeftAtReset, 0);
        return after;
    }
    // A frame while the device is lost: nothing reaches Present.
    void UndrawnFrame()
    {
        const int presents = capture_->Presents();
        RenderFrame();
        EXPECT_EQ(capture_->Presents(), presents) << "a frame was drawn on a lost device";
    }

    WorkingFolder folder_;
    TestDevice device_{640, 480, SamplerFilters::StartUp};
    ReportRecorder boxes_;
    std::unique_ptr<PresentCapture> capture_;
    std::unique_ptr<VtableSwap> present_;
    std::unique_ptr<VtableSwap> cooperativeLevel_;
    std::unique_ptr<VtableSwap> reset_;
};

TEST_F(DeviceLossTest, ALostDeviceDrawsNothingThenIsResetAndDrawsTheSameFrameAgain)
{
    const std::vector<D3DCOLOR> before = DrawnFrame();
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(g_script.cooperativeLevelCalls, 0) << "the normal path does not ask";

    // Lost in this frame's Present, lost for two more passes, then ready to
    // be reset.
    g_script.presents = {D3DERR_DEVICELOST};
    // Each later pass takes one answer: the first two keep the device lost and draw nothing, the
    // third allows the reset. No reset answer is queued, so the real Reset runs.
    g_script.cooperativeLevels = {D3DERR_DEVICELOST, D3DERR_DEVICELOST, D3DERR_DEVICENOTRESET};
    RenderFrame();
    EXPECT_TRUE(g_graphics.deviceLost);
    UndrawnFrame();
    UndrawnFrame();
    EXPECT_EQ(g_script.resetCalls, 0) << "no reset while the device is lost";

    // One pass does it all: it asks, resets, makes the buffers again and draws, since DrawnFrame
    // expects a presented picture from this single call.
    const std::vector<D3DCOLOR> after = DrawnFrame();
    EXPECT_EQ(g_script.resetCalls, 1);
    EXPECT_EQ(g_script.cooperativeLevelCalls, 3);
    EXPECT_FALSE(g_graphics.deviceLost);
    const D3DPRESENT_PARAMETERS& asked = g_script.resetParameters;
    const D3DPRESENT_PARAMETERS& made = g_graphics.presentParameters;
    EXPECT_EQ(asked.BackBufferWidth, made.BackBufferWidth);
    EXPECT_EQ(asked.BackBufferHeight, made.BackBufferHeight);
    EXPECT_EQ(asked.BackBufferFormat, D3DFMT_X8R8G8B8);
    EXPECT_EQ(asked.Windowed, TRUE);
    EXPECT_EQ(asked.hDeviceWindow, device_.Window());
    EXPECT_EQ(asked.AutoDepthStencilFormat, D3DFMT_D16);

    // Every buffer was given back before the reset (which fails while one
    // lives) and made again after it.
    EXPECT_EQ(g_script.objectsLeftAtReset, 0);
    for (IUnknown* object : DefaultPoolObjects())
        EXPECT_NE(object, nullptr);

    ASSERT_EQ(after.size(), before.size());
    size_t differing = 0;
    for (size_t i = 0; i < before.size(); ++i)
        differing += before[i] != after[i];
    EXPECT_EQ(differing, 0u) << "pixels differ from the frame before the loss";
    // A reset puts sampler states back to their defaults, which are point filtering and no mip
    // filtering. Linear filters here mean that the program set them again.
    for (D3DSAMPLERSTATETYPE type : {D3DSAMP_MINFILTER, D3DSAMP_MAGFILTER, D3DSAMP_MIPFILTER}) {
        DWORD filter = 0;
        g_graphics.device->GetSamplerState(7, type, &filter);
        EXPECT_EQ(filter, DWORD(D3DTEXF_LINEAR)) << "sampler 7, state " << type;
    }
    EXPECT_TRUE(boxes_.Boxes().empty());
}

TEST_F(DeviceLossTest, AFailedResetIsTriedAgainOnALaterPassWithoutAMessage)
{
    const std::vector<D3DCOLOR> before = DrawnFrame();
    g_script.presents = {D3DERR_DEVICELOST};
    g_script.cooperativeLevels = {D3DERR_DEVICENOTRESET, D3DERR_DEVICENOTRESET};
    // The first pass after the loss gets this failure and draws nothing. The second finds the
    // queue empty, so the real Reset runs and the frame appears.
    g_script.resets = {D3DERR_DEVICELOST};
    RenderFrame();
    UndrawnFrame();
    EXPECT_EQ(g_script.resetCalls, 1);
    const std::vector<D3DCOLOR> after = DrawnFrame();
    EXPECT_EQ(g_script.resetCalls, 2);
    EXPECT_TRUE(after == before) << "the frame after the second reset differs";
    EXPECT_TRUE(boxes_.Boxes().empty());
}

TEST_F(DeviceLossTest, AnotherDeviceErrorIsShownOnceAndNothingMoreIsDrawn)
{
    DrawnFrame();
    g_script.presents = {D3DERR_DRIVERINTERNALERROR};
    // There is an answer for each of the three passes. With fewer, a repeated question would reach
    // the real device, which is well, and drawing could start again.
    g_script.cooperativeLevels = {D3DERR_DRIVERINTERNALERROR, D3DERR_DRIVERINTERNALERROR,
                                  D3DERR_DRIVERINTERNALERROR};
    RenderFrame();
    for (int pass = 0; pass < 3; ++pass)
        UndrawnFrame();
    EXPECT_EQ(g_script.resetCalls, 0);
    ASSERT_EQ(boxes_.Boxes().size(), 1u);
    EXPECT_EQ(boxes_.Boxes()[0].caption, "No D3D9 Device");
    EXPECT_EQ(boxes_.Boxes()[0].owner, device_.Window());
}

TEST_F(DeviceLossTest, AFailedPresentOnADeviceThatIsWellOnlyAsksOnce)
{
    const std::vector<D3DCOLOR> before = DrawnFrame();
    // No cooperative level is queued, so the real device answers that it is well. The failed frame
    // is dropped, and the next one is drawn without a reset.
    g_script.presents = {E_FAIL};
    RenderFrame();
    EXPECT_TRUE(DrawnFrame() == before);
    EXPECT_EQ(g_script.cooperativeLevelCalls, 1);
    EXPECT_EQ(g_script.resetCalls, 0);
    DrawnFrame();
    EXPECT_EQ(g_script.cooperativeLevelCalls, 1) << "asked again without a failed Present";
}

// Content that a reload brought survives a reset as start-up content does:
// the meshes made again from their kept file images are the new ones, and the
// colour that the new material wrote once is put back.
TEST_F(DeviceLossTest, ContentLoadedByAReloadSurvivesAReset)
{
    g_settingsStore.reload = true;
    StartWatchingContent();
    ASSERT_TRUE(IsWatchingContent());
    const std::string cube = ReadFileBytes(folder_.Path() + "/data/cube.mesh");
    folder_.Write("data/cat.mesh", cube);
    // The cat's material, loaded last at start-up, decides the shared colour.
    folder_.Write("data/cat.mat.lua",
                  "return { vs_path = 'data/MeshVertexShader.shd', ps_path = "
                  "'data/MeshFragmentShader.shd', texture = 'data/wood.dds', sampler = "
                  "'g_diffuse_sampler', color = {255, 128, 0} }");
    const std::vector<D3DCOLOR> shipped = DrawnFrame();
    ASSERT_TRUE(ReloadContentFile("data/cat.mesh"));
    ASSERT_TRUE(ReloadContentFile("data/cat.mat.lua"));
    const std::vector<D3DCOLOR> before = DrawnFrame();
    ASSERT_FALSE(before == shipped) << "the reload changed nothing on screen";

    const std::vector<D3DCOLOR> after = FrameAfterOneReset();
    int32_t cubeVertices;
    std::memcpy(&cubeVertices, cube.data(), sizeof cubeVertices);
    EXPECT_EQ(*SceneMesh("data/cat.mesh")->vertexCount, cubeVertices);
    EXPECT_TRUE(after == before) << "the frame after the reset is not the reloaded one";
    EXPECT_TRUE(boxes_.Boxes().empty());
    StopWatchingContent();
    g_settingsStore.reload = false;
}

}  // namespace

// A scene file's meshes come back too, and each object keeps its own
// material's colour, which the reset cleared from the registers.
TEST_F(DeviceLossTest, ASceneFileIsDrawnAsBeforeAfterAReset)
{
    ReleaseSceneContent();
    const std::string material =
        "return { vs_path = 'data/MeshVertexShader.shd', ps_path = 'data/MeshFragmentShader.shd',"
        " texture = 'data/stone.dds', sampler = 'g_diffuse_sampler', color = ";
    folder_.Write("data/red.mat.lua", material + "{ 255, 0, 0 } }");
    folder_.Write("data/green.mat.lua", material + "{ 0, 255, 0 } }");
    folder_.Write(
        "data/scene.lua",
        "return { objects = {\n"
        "  { mesh = 'data/cube.mesh', material = 'data/red.mat.lua', position = {-1, 0, 0} },\n"
        "  { mesh = 'data/cat.mesh', material = 'data/green.mat.lua', position = {1, 0, 0} },\n"
        "} }\n");
    ASSERT_TRUE(LoadSceneContent());
    ASSERT_FALSE(g_sceneContent.scene.description.builtIn);
    UpdateScene(0.0f);
    const std::vector<D3DCOLOR> before = DrawnFrame();

    const std::vector<D3DCOLOR> after = FrameAfterOneReset();
    ASSERT_EQ(after.size(), before.size());
    size_t differing = 0;
    for (size_t i = 0; i < before.size(); ++i)
        differing += before[i] != after[i];
    EXPECT_EQ(differing, 0u) << "pixels differ from the frame before the loss";
    int red = 0, green = 0;
    for (D3DCOLOR pixel : after) {
        red += Red(pixel) > 0 && Green(pixel) == 0 && Blue(pixel) == 0;
        green += Green(pixel) > 0 && Red(pixel) == 0 && Blue(pixel) == 0;
    }
    EXPECT_GT(red, 500) << "the red cube";
    EXPECT_GT(green, 500) << "the green cat";
    EXPECT_TRUE(boxes_.Boxes().empty());
}
