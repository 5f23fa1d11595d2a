/*
 * Checks what start-up, the frame's clear and shut-down do to the Direct3D 9 device, by asking the
 * device for its parameters and states, reading pixels back and counting references. All of it
 * goes through the global g_graphics, which each test finds empty and TearDown shuts down again,
 * even after a test that did so itself. The device comes from StartUpGraphics where start-up is
 * the subject and from TestDevice where only a working device is needed. Failures are provoked by
 * an impossible back buffer size or by swapping the import of Direct3DCreate9.
 */
#include "graphics/GraphicsContext.h"
#include "graphics/SafeRelease.h"
#include "settings/SettingsStore.h"
#include "shell/GraphicsStartUp.h"
#include "testsupport/ImportSwap.h"
#include "testsupport/ReportRecorder.h"
#include "testsupport/TestDevice.h"
#include "testsupport/TestWindow.h"
#include "testsupport/WorkingFolder.h"

#include <gtest/gtest.h>

// The program's import of Direct3DCreate9, through which start-up calls it.
extern "C" void* __imp_Direct3DCreate9;

namespace {

// Has the signature and calling convention of Direct3DCreate9, which reports failure by returning
// null.
IDirect3D9* WINAPI NoInterface(UINT)
{
    return nullptr;
}

// Holds after a shut-down and equally after a failed start-up, which must not leave a half-filled
// context.
void ExpectEmptyContext()
{
    EXPECT_EQ(g_graphics.direct3D, nullptr);
    EXPECT_EQ(g_graphics.device, nullptr);
    EXPECT_EQ(g_graphics.mainWindow, nullptr);
    EXPECT_EQ(g_graphics.meshVertexDeclaration, nullptr);
}

class GraphicsDeviceTest : public testing::Test {
protected:
    void SetUp() override
    {
        g_settingsStore = SettingsStore{};
        g_graphics = GraphicsContext{};
        folder_.CopyShippedData();
    }
    // Runs before the members are destroyed, so the device goes while its window still exists.
    void TearDown() override { ShutDownGraphics(); }

    WorkingFolder folder_;
    TestWindow window_{800, 600};
};

TEST_F(GraphicsDeviceTest, StartUpMakesAWindowedHalDeviceFromTheSettings)
{
    folder_.Write("settings.ini", "width = 800\nheight = 600\n");
    ReportRecorder boxes;
    ASSERT_TRUE(StartUpGraphics(window_.Handle()));
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(g_graphics.mainWindow, window_.Handle());

    // Reports the adapter, type, window and flags that the device was created with.
    D3DDEVICE_CREATION_PARAMETERS creation = {};
    ASSERT_EQ(g_graphics.device->GetCreationParameters(&creation), D3D_OK);
    EXPECT_EQ(creation.AdapterOrdinal, D3DADAPTER_DEFAULT);
    EXPECT_EQ(creation.DeviceType, D3DDEVTYPE_HAL);
    EXPECT_EQ(creation.hFocusWindow, window_.Handle());
    EXPECT_EQ(creation.BehaviorFlags, static_cast<DWORD>(D3DCREATE_HARDWARE_VERTEXPROCESSING));

    // GetSwapChain adds a reference, which has to be given back or the swap chain would outlive
    // its use here.
    IDirect3DSwapChain9* swapChain = nullptr;
    ASSERT_EQ(g_graphics.device->GetSwapChain(0, &swapChain), D3D_OK);
    D3DPRESENT_PARAMETERS present = {};
    EXPECT_EQ(swapChain->GetPresentParameters(&present), D3D_OK);
    SafeRelease(swapChain);
    EXPECT_EQ(present.BackBufferWidth, 800u);
    EXPECT_EQ(present.BackBufferHeight, 600u);
    EXPECT_EQ(present.BackBufferFormat, D3DFMT_X8R8G8B8);
    EXPECT_EQ(present.BackBufferCount, 1u);
    EXPECT_EQ(present.MultiSampleType, D3DMULTISAMPLE_NONE);
    EXPECT_EQ(present.MultiSampleQuality, 0u);
    EXPECT_EQ(present.SwapEffect, D3DSWAPEFFECT_DISCARD);
    EXPECT_EQ(present.hDeviceWindow, window_.Handle());
    EXPECT_EQ(present.Windowed, TRUE);
    EXPECT_EQ(present.EnableAutoDepthStencil, TRUE);
    EXPECT_EQ(present.AutoDepthStencilFormat, D3DFMT_D16);
    EXPECT_EQ(present.Flags, 0u);
    // Direct3D requires 0 here for a windowed device.
    EXPECT_EQ(present.FullScreen_RefreshRateInHz, 0u);
    EXPECT_EQ(present.PresentationInterval, static_cast<UINT>(D3DPRESENT_INTERVAL_DEFAULT));
}

// Samplers 7 and 8 are the ones that matter most: the last that start-up filters and the first
// that it leaves alone.
TEST_F(GraphicsDeviceTest, StartUpFiltersTheFirstEightSamplersLinearlyAndLeavesTheRest)
{
    folder_.Write("settings.ini", "width = 800\nheight = 600\n");
    ASSERT_TRUE(StartUpGraphics(window_.Handle()));
    struct Expected {
        DWORD sampler;
        DWORD filter;  // for minification and magnification
        DWORD mipFilter;
    };
    // The device's own defaults: point sampling and no mip filtering.
    const Expected cases[] = {{0, D3DTEXF_LINEAR, D3DTEXF_LINEAR},
                              {5, D3DTEXF_LINEAR, D3DTEXF_LINEAR},
                              {7, D3DTEXF_LINEAR, D3DTEXF_LINEAR},
                              {8, D3DTEXF_POINT, D3DTEXF_NONE},
                              {15, D3DTEXF_POINT, D3DTEXF_NONE}};
    for (const Expected& expected : cases) {
        SCOPED_TRACE(testing::Message() << "sampler " << expected.sampler);
        DWORD value = 0;
        g_graphics.device->GetSamplerState(expected.sampler, D3DSAMP_MINFILTER, &value);
        EXPECT_EQ(value, expected.filter);
        g_graphics.device->GetSamplerState(expected.sampler, D3DSAMP_MAGFILTER, &value);
        EXPECT_EQ(value, expected.filter);
        g_graphics.device->GetSamplerState(expected.sampler, D3DSAMP_MIPFILTER, &value);
        EXPECT_EQ(value, expected.mipFilter);
    }
}

TEST_F(GraphicsDeviceTest, BeginFrameClearsTheTargetToOpaqueBlackAndTheDepthToOne)
{
    TestDevice device;
    ASSERT_TRUE(device.Created());
    IDirect3DDevice9* d3d = g_graphics.device;
    // What a previous frame might have left: a white target, depth 0.
    d3d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFFFFFF, 0.0f, 0);

    BeginFrame();
    // A pre-transformed triangle over the top-left corner at depth 0.5 passes
    // the default depth test only against a depth cleared above 0.5.
    struct Vertex {
        // The order must match the vertex format set below: a position of four floats, then the
        // colour. With rhw at 1 the position is taken as pixels on the target and no transform
        // applies.
        float x, y, z, rhw;
        D3DCOLOR color;
    };
    // The corners run clockwise on the screen, which the default culling keeps. The triangle
    // covers the pixels whose x and y add up to less than 100.
    const Vertex triangle[3] = {
        {0, 0, 0.5f, 1, 0xFF00FF00}, {100, 0, 0.5f, 1, 0xFF00FF00}, {0, 100, 0.5f, 1, 0xFF00FF00}};
    d3d->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    d3d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(Vertex));
    // Read before the present, after which a discarded back buffer is undefined.
    const std::vector<D3DCOLOR> pixels = ReadBack(d3d).pixels;
    EndFrame();

    ASSERT_EQ(pixels.size(), 800u * 600u);
    // The index is y * width + x, so 10 * 800 + 10 = 8010 is the pixel at 10, 10, inside the
    // triangle. OR-ing in 0xFF000000 leaves the alpha byte out of the comparison. Against the old
    // depth of 0 the triangle at 0.5 would have failed and left this pixel without its green.
    EXPECT_EQ(pixels[10 * 800 + 10] | 0xFF000000, 0xFF00FF00u) << "depth cleared to 1.0";
    // This pixel and the last one lie outside the triangle, so they show the clear colour in place
    // of the earlier white.
    EXPECT_EQ(pixels[300 * 800 + 400] | 0xFF000000, 0xFF000000u);
    EXPECT_EQ(pixels[599 * 800 + 799] | 0xFF000000, 0xFF000000u);
}

TEST_F(GraphicsDeviceTest, ShutDownEmptiesTheContextAndASecondCallDoesNothing)
{
    folder_.Write("settings.ini", "width = 800\nheight = 600\n");
    ASSERT_TRUE(StartUpGraphics(window_.Handle()));
    // An extra reference keeps the interface alive to count its references.
    // What the scene keeps until the process ends keeps the device and
    // through it the interface, so only a change in the count tells.
    IDirect3D9* direct3D = g_graphics.direct3D;
    // AddRef returns the new count, so before includes the test's own reference. The local pointer
    // is needed because shut-down empties the context.
    const ULONG before = direct3D->AddRef();

    ShutDownGraphics();
    ExpectEmptyContext();
    // The count is read by adding a reference, taken off again in the result and given back on the
    // next line. If before was 4 and shut-down released one, AddRef returns 4 and afterFirst is 3.
    const ULONG afterFirst = direct3D->AddRef() - 1;
    direct3D->Release();
    EXPECT_LT(afterFirst, before);

    ShutDownGraphics();
    ExpectEmptyContext();
    // Gives back the test's own reference. With afterFirst at 3 this returns 2, unless the second
    // shut-down had released something as well.
    EXPECT_EQ(direct3D->Release(), afterFirst - 1) << "the second call released nothing";
}

TEST_F(GraphicsDeviceTest, ShutDownOnAnEmptyContextOnlyClearsTheWindow)
{
    // Device and interface stay null, so shut-down has to cope with a context in which only the
    // window is set.
    g_graphics.mainWindow = window_.Handle();
    ShutDownGraphics();
    ExpectEmptyContext();
}

TEST_F(GraphicsDeviceTest, ShutDownUnbindsAndReleasesTheMeshDeclaration)
{
    TestDevice device;
    ASSERT_TRUE(device.Created());
    // The shortest useful declaration: one position of three floats, then the end marker that
    // Direct3D requires.
    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0}, D3DDECL_END()};
    ASSERT_EQ(
        g_graphics.device->CreateVertexDeclaration(elements, &g_graphics.meshVertexDeclaration),
        D3D_OK);
    // Bound so that shut-down meets a declaration in use and has to unbind it as well as release
    // it.
    g_graphics.device->SetVertexDeclaration(g_graphics.meshVertexDeclaration);
    IDirect3DVertexDeclaration9* declaration = g_graphics.meshVertexDeclaration;
    // The test's own reference keeps the pointer valid past the shut-down. The final Release
    // returns 0 only if this was the last one.
    declaration->AddRef();

    ShutDownGraphics();
    ExpectEmptyContext();
    EXPECT_EQ(declaration->Release(), 0u) << "the context let go of its reference";
}

TEST_F(GraphicsDeviceTest, ARefusedDeviceShowsOneMessageAndLeavesTheContextEmpty)
{
    // 100000 by 100000 pixels, which no adapter here can make.
    folder_.Write("settings.ini", "width = 100000\nheight = 100000\n");
    ReportRecorder boxes;
    EXPECT_FALSE(StartUpGraphics(window_.Handle()));
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "DirectX failed to create a Direct3D9 device");
    EXPECT_EQ(boxes.Boxes()[0].caption, "No D3D9 Device");
    EXPECT_EQ(boxes.Boxes()[0].owner, window_.Handle());
    EXPECT_TRUE(boxes.Boxes()[0].errorIcon);
    // The interface already exists when the device is refused, so the failure has to clear it
    // along with the window handle.
    ExpectEmptyContext();
}

TEST_F(GraphicsDeviceTest, AMissingInterfaceShowsOneMessageAndCreatesNothing)
{
    folder_.Write("settings.ini", "width = 800\nheight = 600\n");
    ReportRecorder boxes;
    {
        // The swap is confined to this block, so the start-up under test has to be called inside
        // it.
        ImportSwap noInterface(&__imp_Direct3DCreate9, reinterpret_cast<void*>(&NoInterface));
        EXPECT_FALSE(StartUpGraphics(window_.Handle()));
    }
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "DirectX failed to create a Direct3D9 interface");
    EXPECT_EQ(boxes.Boxes()[0].caption, "No D3D9 Interface");
    EXPECT_EQ(boxes.Boxes()[0].owner, window_.Handle());
    EXPECT_TRUE(boxes.Boxes()[0].errorIcon);
    // Nothing was created, but the window handle must be null too.
    ExpectEmptyContext();
}

}  // namespace
