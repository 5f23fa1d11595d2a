// A full-screen device changes the display that every Wine program of the
// run shares, so this program runs alone.
#include "graphics/GraphicsContext.h"
#include "graphics/SafeRelease.h"
#include "settings/SettingsStore.h"
#include "shell/GraphicsStartUp.h"
#include "testsupport/ReportRecorder.h"
#include "testsupport/TestWindow.h"
#include "testsupport/WorkingFolder.h"

#include <gtest/gtest.h>

namespace {

TEST(GraphicsFullscreenTest, TakesTheDisplaySizeAndIgnoresTheConfiguredSize)
{
    g_settingsStore = SettingsStore{};
    g_graphics = GraphicsContext{};
    WorkingFolder folder;
    folder.CopyShippedData();
    // A size that would refuse the device if it were read.
    folder.Write("settings.ini", "width = 100000\nheight = 100000\nfullscreen = true\n");
    TestWindow window(800, 600);
    ReportRecorder boxes;
    ASSERT_TRUE(StartUpGraphics(window.Handle()));
    EXPECT_TRUE(boxes.Boxes().empty());

    IDirect3DSwapChain9* swapChain = nullptr;
    D3DPRESENT_PARAMETERS present = {};
    if (SUCCEEDED(g_graphics.device->GetSwapChain(0, &swapChain)))
        swapChain->GetPresentParameters(&present);
    SafeRelease(swapChain);
    ShutDownGraphics();

    EXPECT_EQ(present.BackBufferWidth, static_cast<UINT>(GetSystemMetrics(SM_CXSCREEN)));
    EXPECT_EQ(present.BackBufferHeight, static_cast<UINT>(GetSystemMetrics(SM_CYSCREEN)));
    EXPECT_EQ(present.Windowed, FALSE);
    EXPECT_EQ(present.FullScreen_RefreshRateInHz, 0u);
    EXPECT_EQ(present.BackBufferFormat, D3DFMT_X8R8G8B8);
}

}  // namespace
