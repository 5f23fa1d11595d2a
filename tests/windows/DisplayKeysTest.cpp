// F1's frame statistics and F12's screenshot in process, on the shipped data:
// the keys reach the main window's procedure as the platform sends them, the
// frames are read back just before they are presented and every device call
// is counted.
#include "bench/probes/DeviceCallCounter.h"
#include "bench/probes/DeviceMethods.h"
#include "graphics/GraphicsContext.h"
#include "graphics/Mesh.h"
#include "graphics/SceneContent.h"
#include "graphics/Screenshot.h"
#include "graphics/StatisticsText.h"
#include "scene/SceneState.h"
#include "shell/DisplayKeys.h"
#include "shell/GameWindow.h"
#include "testsupport/ReportRecorder.h"
#include "testsupport/SceneTestSupport.h"
#include "testsupport/WorkingFolder.h"

#include <gtest/gtest.h>

#include <d3dx9tex.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

void PressKey(WPARAM key)
{
    // A first press: no repeat bit, scan code and count as a keyboard sends them.
    MainWindowProc(g_graphics.mainWindow, WM_KEYDOWN, key, 1);
    MainWindowProc(g_graphics.mainWindow, WM_KEYUP, key, LPARAM(0xC0000001));
}

// Every device call of the program and of D3DX in one frame, by method.
std::vector<uint64_t> CallsOfOneFrame()
{
    DeviceCallCounter::ResetCounts();
    UpdateScene(0.0f);
    RenderFrame();
    std::vector<uint64_t> calls(DEVICE_METHOD_COUNT);
    for (int slot = 0; slot < DEVICE_METHOD_COUNT; ++slot)
        calls[slot] = DeviceCallCounter::Calls(slot, DeviceCaller::Program) +
                      DeviceCallCounter::Calls(slot, DeviceCaller::D3dx);
    return calls;
}

uint64_t CallsOf(const std::vector<uint64_t>& calls, const char* method)
{
    for (int slot = 0; slot < DEVICE_METHOD_COUNT; ++slot)
        if (std::string(DeviceMethodName(slot)) == method)
            return calls[slot];
    ADD_FAILURE() << "no device method " << method;
    return 0;
}

class DisplayKeysTest : public ShippedSceneTest {
protected:
    void SetUp() override
    {
        ShippedSceneTest::SetUp();
        ASSERT_TRUE(LoadSceneContent());
        InstallDisplayKeys();
        capture_ = std::make_unique<PresentCapture>();
    }
    void TearDown() override
    {
        capture_.reset();
        g_graphics.frameEnd.shutDown();
        g_graphics.frameEnd = FrameEndHook{};
        ShippedSceneTest::TearDown();
    }
    // A frame as it is presented.
    BackBuffer Frame()
    {
        UpdateScene(0.0f);
        RenderFrame();
        return capture_->LastFrame();
    }

    ReportRecorder boxes_;
    std::unique_ptr<PresentCapture> capture_;
};

size_t DifferingPixels(const BackBuffer& a, const BackBuffer& b)
{
    EXPECT_EQ(a.pixels.size(), b.pixels.size());
    size_t differing = 0;
    for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i)
        differing += (a.pixels[i] & 0xFFFFFF) != (b.pixels[i] & 0xFFFFFF);
    return differing;
}

TEST_F(DisplayKeysTest, WithTheStatisticsOffAFrameIsTheFrameOfBeforeAndF1ShowsThemOverIt)
{
    ASSERT_TRUE(DeviceCallCounter::Attach(g_graphics.device));
    const BackBuffer before = Frame();
    const std::vector<uint64_t> callsBefore = CallsOfOneFrame();

    PressKey(VK_F1);
    EXPECT_TRUE(FrameStatisticsShown());
    const std::vector<uint64_t> callsShown = CallsOfOneFrame();
    const BackBuffer shown = capture_->LastFrame();
    PressKey(VK_F1);
    EXPECT_FALSE(FrameStatisticsShown()) << "F1 again hides them";
    const std::vector<uint64_t> callsHidden = CallsOfOneFrame();
    const BackBuffer hidden = capture_->LastFrame();
    DeviceCallCounter::Detach();

    EXPECT_TRUE(callsHidden == callsBefore) << "hidden, the frame makes other device calls";
    EXPECT_EQ(DifferingPixels(before, hidden), 0u);
    EXPECT_FALSE(callsShown == callsBefore) << "the counter did not see the statistics drawn";
    // The text, in the bottom-left corner, over the ground.
    size_t changedBelow = 0, changedAbove = 0;
    for (uint32_t y = 0; y < shown.height; ++y)
        for (uint32_t x = 0; x < shown.width; ++x) {
            const bool changed = (shown.At(x, y) & 0xFFFFFF) != (before.At(x, y) & 0xFFFFFF);
            (y > shown.height * 3 / 4 && x < shown.width * 3 / 4 ? changedBelow : changedAbove) +=
                changed;
        }
    EXPECT_GT(changedBelow, 500u) << "no text in the bottom-left corner";
    EXPECT_EQ(changedAbove, 0u);
    EXPECT_TRUE(boxes_.Boxes().empty());
}

TEST_F(DisplayKeysTest, TheStatisticsCountWhatTheFrameDrew)
{
    ReleaseSceneContent();
    // 100 cubes in a row along x, most of them far out of view.
    folder_.Write("data/scene.lua",
                  "local objects = {}\n"
                  "for i = 1, 100 do objects[i] = { mesh = 'data/cube.mesh',\n"
                  "  material = 'data/wood.mat.lua', position = { (i - 50) * 3, 0, 0 } } end\n"
                  "return { objects = objects }\n");
    ASSERT_TRUE(LoadSceneContent());
    ASSERT_FALSE(g_sceneContent.scene.description.builtIn);
    const uint64_t cubeTriangles =
        static_cast<uint64_t>(*SceneMesh("data/cube.mesh")->triangleCount);

    ASSERT_TRUE(DeviceCallCounter::Attach(g_graphics.device));
    const std::vector<uint64_t> calls = CallsOfOneFrame();
    PressKey(VK_F1);
    Frame();
    DeviceCallCounter::Detach();

    const FrameCounts& counts = g_graphics.frameCounts;
    EXPECT_EQ(counts.objectsInScene, 100u);
    // The cubes out of view are left out of the frame: a few are drawn.
    const uint64_t drawn = counts.objectsDrawn;
    EXPECT_GT(drawn, 0u);
    EXPECT_LT(drawn, 20u);
    // The two overlay sprites are two triangles each.
    EXPECT_EQ(counts.triangles, drawn * cubeTriangles + 4);
    const uint64_t draws = CallsOf(calls, "DrawIndexedPrimitive") + CallsOf(calls, "DrawPrimitive");
    EXPECT_EQ(counts.drawCalls, draws);
    EXPECT_EQ(draws, drawn + 2);

    const std::string text = FrameStatisticsText();
    EXPECT_NE(text.find("objects " + std::to_string(drawn) + " of 100"), std::string::npos) << text;
    EXPECT_NE(text.find("triangles " + std::to_string(drawn * cubeTriangles + 4)),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("draw calls " + std::to_string(drawn + 2)), std::string::npos) << text;
    EXPECT_NE(text.find("640 x 480 windowed"), std::string::npos) << text;
    EXPECT_TRUE(boxes_.Boxes().empty());
}

// Figures that change every frame cannot be read: the text is made again
// only once a quarter of a second of frames has gone by since it was last.
TEST_F(DisplayKeysTest, TheTextIsRefreshedFourTimesASecond)
{
    PressKey(VK_F1);
    RecordFrameTime(0.01f);
    Frame();
    const std::string first = FrameStatisticsText();
    EXPECT_NE(first.find("10.00 ms median"), std::string::npos) << first;
    for (int frame = 0; frame < 12; ++frame) {
        RecordFrameTime(0.02f);
        Frame();
    }
    EXPECT_EQ(FrameStatisticsText(), first) << "refreshed before 0.25 s had gone by";
    RecordFrameTime(0.02f);
    Frame();
    const std::string refreshed = FrameStatisticsText();
    EXPECT_NE(refreshed.find("20.00 ms median"), std::string::npos) << refreshed;
    EXPECT_TRUE(boxes_.Boxes().empty());
}

// The pixels of a PNG, decoded by D3DX into a surface of the back buffer's size.
BackBuffer DecodePng(const std::string& path, uint32_t width, uint32_t height)
{
    IDirect3DSurface9* surface = nullptr;
    BackBuffer decoded;
    if (FAILED(g_graphics.device->CreateOffscreenPlainSurface(
            width, height, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &surface, nullptr)))
        return decoded;
    D3DXIMAGE_INFO info = {};
    if (SUCCEEDED(D3DXLoadSurfaceFromFileA(surface, nullptr, nullptr, path.c_str(), nullptr,
                                           D3DX_FILTER_NONE, 0, &info)) &&
        info.ImageFileFormat == D3DXIFF_PNG && info.Width == width && info.Height == height)
        decoded = ReadSurface(surface);
    surface->Release();
    return decoded;
}

std::string ScreenshotName(const SYSTEMTIME& time, const char* suffix)
{
    char name[96];
    std::snprintf(name, sizeof name, "screenshots/MyGame-%04u%02u%02u-%02u%02u%02u%s.png",
                  unsigned{time.wYear}, unsigned{time.wMonth}, unsigned{time.wDay},
                  unsigned{time.wHour}, unsigned{time.wMinute}, unsigned{time.wSecond}, suffix);
    return name;
}

TEST_F(DisplayKeysTest, F12WritesTheFrameAsItWasPresentedToANewFile)
{
    PressKey(VK_F12);
    const BackBuffer presented = Frame();
    const std::string first = LastScreenshotPath();
    ASSERT_FALSE(first.empty()) << "no screenshot written";
    EXPECT_EQ(first.rfind("screenshots/MyGame-", 0), 0u) << first;
    EXPECT_EQ(first.size(), std::string("screenshots/MyGame-20270103-161411.png").size()) << first;
    const BackBuffer decoded = DecodePng(folder_.Path() + "/" + first, 640, 480);
    ASSERT_FALSE(decoded.pixels.empty()) << "the file is not a 640 by 480 PNG";
    EXPECT_EQ(DifferingPixels(presented, decoded), 0u);

    // Every name of this second and the next few is taken by another file:
    // the next picture takes a numbered name and leaves them as they are.
    SYSTEMTIME now;
    GetLocalTime(&now);
    std::vector<std::string> taken;
    FILETIME moment;
    SystemTimeToFileTime(&now, &moment);
    for (int second = 0; second < 5; ++second) {
        ULARGE_INTEGER ticks{{moment.dwLowDateTime, moment.dwHighDateTime}};
        ticks.QuadPart += 10000000ull * second;
        FILETIME later{ticks.LowPart, ticks.HighPart};
        SYSTEMTIME laterTime;
        FileTimeToSystemTime(&later, &laterTime);
        const std::string name = ScreenshotName(laterTime, "");
        if (name != first) {
            folder_.Write(name, "not a picture");
            taken.push_back(name);
        }
    }
    PressKey(VK_F12);
    Frame();
    const std::string second = LastScreenshotPath();
    ASSERT_NE(second, first);
    EXPECT_EQ(second.substr(second.size() - 6), "-2.png") << second;
    for (const std::string& name : taken)
        EXPECT_EQ(ReadFileBytes(folder_.Path() + "/" + name), "not a picture") << name;
    EXPECT_FALSE(ReadFileBytes(folder_.Path() + "/" + first).empty());
    EXPECT_TRUE(boxes_.Boxes().empty());
}

TEST_F(DisplayKeysTest, AScreenshotThatCannotBeWrittenShowsOneBoxAndTheFramesGoOn)
{
    // A file where the folder should be: nothing can be written into it.
    folder_.Write("screenshots", "");
    PressKey(VK_F12);
    const BackBuffer before = Frame();
    ASSERT_EQ(boxes_.Boxes().size(), 1u);
    const RecordedMessageBox& box = boxes_.Boxes()[0];
    EXPECT_EQ(box.caption, "No Screenshot");
    EXPECT_NE(box.text.find("screenshots/MyGame-"), std::string::npos) << box.text;
    EXPECT_NE(box.text.find(".png:\n"), std::string::npos) << box.text;
    EXPECT_GT(box.text.size(), box.text.find(".png:\n") + 6) << "no reason given";
    EXPECT_EQ(box.owner, g_graphics.mainWindow);
    EXPECT_TRUE(std::string(LastScreenshotPath()).empty());

    const int presents = capture_->Presents();
    const BackBuffer after = Frame();
    EXPECT_EQ(capture_->Presents(), presents + 1);
    EXPECT_EQ(DifferingPixels(before, after), 0u);
    EXPECT_EQ(boxes_.Boxes().size(), 1u) << "one box for one key";
}

// Alt+Enter, its character and a menu key reach neither the camera nor the
// platform's menu and beep; keys held down repeat without acting again.
TEST_F(DisplayKeysTest, TheKeysActOnceAndLeaveTheCameraAlone)
{
    HWND window = g_graphics.mainWindow;
    const D3DXVECTOR3 eye = g_sceneState.eye;
    const LPARAM alt = LPARAM(1) << 29;
    const LPARAM repeat = LPARAM(1) << 30;
    EXPECT_EQ(MainWindowProc(window, WM_SYSCHAR, '\r', alt | 1), 0);
    MainWindowProc(window, WM_KEYDOWN, VK_F1, 1);
    MainWindowProc(window, WM_KEYDOWN, VK_F1, repeat | 1);
    MainWindowProc(window, WM_KEYDOWN, VK_F1, repeat | 1);
    EXPECT_TRUE(FrameStatisticsShown()) << "a held F1 toggles once";
    Frame();
    EXPECT_EQ(g_sceneState.eye, eye);
    EXPECT_TRUE(boxes_.Boxes().empty());
}

}  // namespace
