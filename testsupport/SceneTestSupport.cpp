/*
 * Lets scene tests see presented frames, press keys and start from known globals. PresentCapture
 * puts CapturingPresent in the device's vtable; it reads the back buffer into g_captured, then
 * calls the real Present. The device of g_graphics must therefore exist before the capture is made
 * and outlive it. HeldKeys sends its keys and waits until the asynchronous key state agrees. The
 * fixtures set the scene and settings globals before each test and release the content after it.
 */
#include "testsupport/SceneTestSupport.h"

#include "graphics/ContentReload.h"
#include "graphics/GraphicsContext.h"
#include "graphics/SceneContent.h"
#include "scene/SceneState.h"
#include "settings/SettingsStore.h"

#include <gtest/gtest.h>

namespace {

void SendKey(int virtualKey, bool down)
{
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = static_cast<WORD>(virtualKey);
    input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    SendInput(1, &input, sizeof input);
}

// The input reaches the server's key state asynchronously to this thread.
void WaitForKeyState(int virtualKey, bool down)
{
    for (int i = 0; i < 100; ++i) {
        // Bit 0x8000 tells whether the key is down now. A hundred tries 10 ms apart allow about a
        // second before the test is marked as failed.
        if (((GetAsyncKeyState(virtualKey) & 0x8000) != 0) == down)
            return;
        Sleep(10);
    }
    ADD_FAILURE() << "key 0x" << std::hex << virtualKey << " did not go " << (down ? "down" : "up");
}

struct Captured {
    void* present = nullptr;
    BackBuffer frame;
    int presents = 0;
};
// Global because the replacement function gets only the device, not the PresentCapture. A second
// capture would reset it, so one lives at a time.
Captured g_captured;

HRESULT STDMETHODCALLTYPE CapturingPresent(IDirect3DDevice9* device, const RECT* source,
                                           const RECT* destination, HWND window,
                                           const RGNDATA* dirty)
{
    using Present = HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*, const RECT*, const RECT*, HWND,
                                                const RGNDATA*);
    g_captured.frame = ReadBack(device);
    ++g_captured.presents;
    return reinterpret_cast<Present>(g_captured.present)(device, source, destination, window,
                                                         dirty);
}

}  // namespace

PresentCapture::PresentCapture()
{
    g_captured = Captured{};
    swap_ = std::make_unique<VtableSwap>(g_graphics.device, DeviceVtableLength(),
                                         VtableSlot(&IDirect3DDevice9::Present),
                                         reinterpret_cast<void*>(&CapturingPresent));
    // CapturingPresent forwards through this pointer, which is null from the reset above until
    // here: no Present may come in between.
    g_captured.present = swap_->Original();
}

PresentCapture::~PresentCapture() = default;

const BackBuffer& PresentCapture::LastFrame() const
{
    return g_captured.frame;
}

int PresentCapture::Presents() const
{
    return g_captured.presents;
}

HeldKeys::HeldKeys(const std::vector<int>& virtualKeys) : keys_(virtualKeys)
{
    for (int key : keys_)
        SendKey(key, true);
    for (int key : keys_)
        WaitForKeyState(key, true);
}

HeldKeys::~HeldKeys()
{
    for (int key : keys_)
        SendKey(key, false);
    for (int key : keys_)
        WaitForKeyState(key, false);
}

void TapKey(int virtualKey)
{
    SendKey(virtualKey, true);
    SendKey(virtualKey, false);
    // No query in between: the key-went-down bit is left for the next one.
    Sleep(100);
}

void ExpectSceneContentReleased()
{
    const SceneContent& content = g_sceneContent;
    EXPECT_EQ(content.logoTexture, nullptr);
    EXPECT_EQ(content.numbersTexture, nullptr);
    EXPECT_TRUE(content.scene.meshes.empty());
    EXPECT_TRUE(content.scene.materials.empty());
    EXPECT_TRUE(content.scene.drawItems.empty());
}

void ShippedSceneTest::SetUp()
{
    folder_.CopyShippedData();
    // A failure returns from SetUp at once; googletest then skips the test's body but still runs
    // TearDown.
    ASSERT_TRUE(device_.Created());
    g_sceneContent = SceneContent{};
    g_sceneState = SceneState{};
}

void ShippedSceneTest::TearDown()
{
    // Done here because device_ is destroyed only after TearDown: the content goes before the
    // device shuts down.
    ReleaseSceneContent();
}

void ReloadingSceneTest::SetUp()
{
    ShippedSceneTest::SetUp();
    // Replaces the store that TestDevice filled when the fixture was constructed, so the size set
    // there is dropped for the defaults.
    g_settingsStore = SettingsStore{};
    g_settingsStore.reload = true;
    g_settingsStore.loaded = true;
}

void ReloadingSceneTest::TearDown()
{
    StopWatchingContent();
    ShippedSceneTest::TearDown();
    g_settingsStore = SettingsStore{};
}
