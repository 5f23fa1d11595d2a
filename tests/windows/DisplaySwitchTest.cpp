// Alt+Enter in process: the program's window and start-up, the key sent to
// its window procedure as the platform sends it, the frames read back just
// before they are presented. Full screen changes the display that every Wine
// program of the run shares, so this program runs alone.
#include "graphics/GraphicsContext.h"
#include "graphics/SceneContent.h"
#include "graphics/StatisticsText.h"
#include "scene/SceneState.h"
#include "settings/SettingsStore.h"
#include "shell/DisplayKeys.h"
#include "shell/GameWindow.h"
#include "shell/GraphicsStartUp.h"
#include "testsupport/ReportRecorder.h"
#include "testsupport/SceneTestSupport.h"
#include "testsupport/TestWindow.h"
#include "testsupport/VtableSwap.h"
#include "testsupport/WorkingFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using ResetMethod = HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*, D3DPRESENT_PARAMETERS*);

// The script behind ScriptedReset. reset holds the device's own method and has to be filled before
// the device's slot is used, since a call with no failures left goes straight through it.
struct ResetScript {
    int failuresLeft = 0;
    int calls = 0;
    void* reset = nullptr;
};
// Global because a function in a vtable slot gets only the device and the method's own arguments,
// with no place for a context pointer.
ResetScript g_resets;

// Takes the place of IDirect3DDevice9::Reset, so it needs the same calling convention, with the
// device as explicit first argument. Failing calls count too and never reach the device: with
// failuresLeft at 2, calls 1 and 2 return D3DERR_DEVICELOST and call 3 is the first to run the
// real method.
HRESULT STDMETHODCALLTYPE ScriptedReset(IDirect3DDevice9* device, D3DPRESENT_PARAMETERS* parameters)
{
    ++g_resets.calls;
    if (g_resets.failuresLeft > 0) {
        --g_resets.failuresLeft;
        return D3DERR_DEVICELOST;
    }
    return reinterpret_cast<ResetMethod>(g_resets.reset)(device, parameters);
}

struct Placement {
    RECT rect = {};
    LONG style = 0;
    LONG exStyle = 0;
};

Placement PlacementOf(HWND window)
{
    Placement placement;
    GetWindowRect(window, &placement.rect);
    placement.style = GetWindowLongA(window, GWL_STYLE);
    placement.exStyle = GetWindowLongA(window, GWL_EXSTYLE);
    return placement;
}

void ExpectSamePlacement(const Placement& seen, const Placement& expected)
{
    EXPECT_EQ(seen.rect.left, expected.rect.left);
    EXPECT_EQ(seen.rect.top, expected.rect.top);
    EXPECT_EQ(seen.rect.right, expected.rect.right);
    EXPECT_EQ(seen.rect.bottom, expected.rect.bottom);
    EXPECT_EQ(seen.style, expected.style);
    // A full-screen start before this one left the window on top, which the
    // return from full screen clears.
    EXPECT_EQ(seen.exStyle & ~WS_EX_TOPMOST, expected.exStyle & ~WS_EX_TOPMOST);
}

// Compares colours only: the mask drops the top byte of each pixel. Buffers of different sizes
// give the sum of both counts, so 640 by 480 against 800 by 600 gives 307200 + 480000 = 787200 and
// never passes for equal.
size_t DifferingPixels(const BackBuffer& a, const BackBuffer& b)
{
    if (a.pixels.size() != b.pixels.size())
        return a.pixels.size() + b.pixels.size();
    size_t differing = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        differing += (a.pixels[i] & 0xFFFFFF) != (b.pixels[i] & 0xFFFFFF);
    return differing;
}

class DisplaySwitchTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The settings and the graphics context are globals that outlive a test, so each test
        // starts from fresh ones.
        g_settingsStore = SettingsStore{};
        g_graphics = GraphicsContext{};
        folder_.CopyShippedData();
    }
    void TearDown() override
    {
        // The reverse of StartUp's order: the capture is made once the device exists and goes
        // while it still does.
        capture_.reset();
        ShutDownGraphics();
        g_settingsStore = SettingsStore{};
    }
    // The program's start-up on its own kind of window, with these settings.
    void StartUp(const char* settings)
    {
        // A test may start up more than once, so whatever an earlier start left behind goes first,
        // and scene, content and settings return to their initial values. Without that, two starts
        // would not give comparable pictures.
        capture_.reset();
        ShutDownGraphics();
        g_settingsStore = SettingsStore{};
        g_sceneContent = SceneContent{};
        g_sceneState = SceneState{};
        // Has to be written before StartUpGraphics, which takes the size and the full-screen
        // choice from it.
        folder_.Write("settings.ini", settings);
        ASSERT_TRUE(StartUpGraphics(window_.Handle()));
        InstallDisplayKeys();
        capture_ = std::make_unique<PresentCapture>();
    }
    void AltEnter()
    {
        // Bit 29 of a key message's lParam says that Alt is down; the 1 in the low bits is the
        // repeat count.
        const LPARAM alt = LPARAM(1) << 29;
        EXPECT_EQ(MainWindowProc(window_.Handle(), WM_SYSKEYDOWN, VK_RETURN, alt | 1), 0);
        EXPECT_EQ(MainWindowProc(window_.Handle(), WM_SYSCHAR, '\r', alt | 1), 0);
        // A key release also carries bits 30 and 31, for a key that was down and is now going up,
        // hence 0xC0000001.
        EXPECT_EQ(MainWindowProc(window_.Handle(), WM_SYSKEYUP, VK_RETURN, alt | 0xC0000001), 0);
    }
    // The idle pass of the frame loop, with no time gone by.
    BackBuffer Frame()
    {
        // Taken before the frame, so that exactly one new present can be required. Otherwise
        // LastFrame could hand back the picture of an earlier frame.
        const int presents = capture_->Presents();
        PumpMessages();
        // A switch asked for by the key has to run ahead of the drawing, or this frame would still
        // show the old mode.
        RunPendingDisplaySwitch();
        // Zero seconds keep the scene still, which lets the tests compare frames pixel by pixel.
        UpdateScene(0.0f);
        RenderFrame();
        EXPECT_EQ(capture_->Presents(), presents + 1) << "no frame was presented";
        return capture_->LastFrame();
    }

    WorkingFolder folder_;
    // Outlives the device: TearDown shuts the graphics down before the fixture's members are
    // destroyed.
    TestWindow window_{640, 480, WindowFrame::Program};
    ReportRecorder boxes_;
    std::unique_ptr<PresentCapture> capture_;
};

TEST_F(DisplaySwitchTest, AltEnterGoesToFullScreenAndBackWithTheStartUpPicturesAndTheWindow)
{
    const char* kSettings = "width = 640\nheight = 480\n";
    // The full-screen reference comes first, so that the second start leaves the program windowed,
    // as the rounds below expect to find it.
    StartUp("width = 640\nheight = 480\nfullscreen = true\n");
    const BackBuffer fullscreenStart = Frame();
    StartUp(kSettings);
    const Placement windowed = PlacementOf(window_.Handle());
    const BackBuffer windowStart = Frame();
    const D3DXVECTOR3 eye = g_sceneState.eye;
    ASSERT_EQ(windowStart.width, 640u);

    // The second round catches anything the first trip there and back failed to restore.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        AltEnter();
        // The very frame after the key is the full-screen one.
        const BackBuffer fullscreen = Frame();
        EXPECT_FALSE(PresentsWindowed());
        // Full screen takes the size of the display, not the 640 by 480 of the settings.
        EXPECT_EQ(fullscreen.width, static_cast<uint32_t>(GetSystemMetrics(SM_CXSCREEN)));
        EXPECT_EQ(fullscreen.height, static_cast<uint32_t>(GetSystemMetrics(SM_CYSCREEN)));
        EXPECT_EQ(DifferingPixels(fullscreen, fullscreenStart), 0u)
            << "not the picture of a start in full screen";

        AltEnter();
        const BackBuffer back = Frame();
        EXPECT_TRUE(PresentsWindowed());
        EXPECT_EQ(DifferingPixels(back, windowStart), 0u) << "not the picture of a windowed start";
        ExpectSamePlacement(PlacementOf(window_.Handle()), windowed);
    }
    EXPECT_EQ(g_sceneState.eye, eye) << "the keys moved the camera";
    // The switch lasts only for the run: the file must still hold exactly the text that was
    // written.
    EXPECT_EQ(ReadFileBytes(folder_.Path() + "/settings.ini"), kSettings);
    EXPECT_TRUE(boxes_.Boxes().empty());
}

// The statistics' textures live in the default pool: a switch gives them
// back and makes them again, and the text names the new back buffer.
TEST_F(DisplaySwitchTest, TheStatisticsFollowEachSwitch)
{
    StartUp("fullscreen = true\n");
    const BackBuffer fullscreenStart = Frame();
    StartUp("");
    const BackBuffer windowStart = Frame();
    // F1 comes after both reference frames, so these hold no statistics and the text shows up as a
    // difference from them.
    MainWindowProc(window_.Handle(), WM_KEYDOWN, VK_F1, 1);
    const std::string size = std::to_string(GetSystemMetrics(SM_CXSCREEN)) + " x " +
                             std::to_string(GetSystemMetrics(SM_CYSCREEN)) + " full screen";
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        AltEnter();
        const BackBuffer fullscreen = Frame();
        EXPECT_FALSE(PresentsWindowed());
        EXPECT_NE(std::string(FrameStatisticsText()).find(size), std::string::npos)
            << FrameStatisticsText();
        // The scene alone would differ in no pixel, so more than 500 differing ones can only come
        // from the text.
        EXPECT_GT(DifferingPixels(fullscreen, fullscreenStart), 500u) << "no statistics drawn";
        AltEnter();
        const BackBuffer back = Frame();
        EXPECT_TRUE(PresentsWindowed());
        EXPECT_NE(std::string(FrameStatisticsText()).find("640 x 480 windowed"), std::string::npos)
            << FrameStatisticsText();
        EXPECT_GT(DifferingPixels(back, windowStart), 500u) << "no statistics drawn";
    }
    EXPECT_TRUE(boxes_.Boxes().empty());
}

TEST_F(DisplaySwitchTest, AFailedSwitchIsTriedAgainByTheNextFrames)
{
    StartUp("fullscreen = true\n");
    const BackBuffer fullscreenStart = Frame();
    StartUp("");
    const BackBuffer windowStart = Frame();
    // Needs the device, so it follows the last StartUp; a further start would make another device.
    const VtableSwap reset(g_graphics.device, DeviceVtableLength(),
                           VtableSlot(&IDirect3DDevice9::Reset),
                           reinterpret_cast<void*>(&ScriptedReset));
    // Clears the count left by an earlier use, then arms the script before the key can lead to a
    // reset.
    g_resets = ResetScript{};
    g_resets.reset = reset.Original();
    g_resets.failuresLeft = 2;

    AltEnter();
    // Frame's first steps by hand, because Frame requires a present and a failed switch gives
    // none.
    PumpMessages();
    RunPendingDisplaySwitch();
    // One failure ends the attempt; deviceLost carries the need for another reset over to the next
    // frame.
    EXPECT_EQ(g_resets.calls, 1);
    EXPECT_TRUE(g_graphics.deviceLost);
    // The next frame's reset fails too and draws nothing; the one after works.
    const int presents = capture_->Presents();
    RenderFrame();
    EXPECT_EQ(capture_->Presents(), presents);
    EXPECT_EQ(g_resets.calls, 2);
    // The failures are used up (2, 1, 0), so the third call reaches the real Reset and this frame
    // is presented in full screen.
    const BackBuffer fullscreen = Frame();
    EXPECT_EQ(g_resets.calls, 3);
    EXPECT_FALSE(PresentsWindowed());
    EXPECT_EQ(DifferingPixels(fullscreen, fullscreenStart), 0u);
    EXPECT_TRUE(boxes_.Boxes().empty());
    AltEnter();
    EXPECT_EQ(DifferingPixels(Frame(), windowStart), 0u);
}

}  // namespace
