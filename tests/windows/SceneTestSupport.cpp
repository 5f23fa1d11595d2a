/*
 * Sets up what the scene tests share: a Direct3D device in g_graphics, frames captured at Present,
 * and simulated key presses. Constructors change process-wide state and destructors put it back,
 * so the order of scopes matters. A SceneDevice has to exist before a PresentCapture, which swaps
 * an entry in that device's vtable. Captured frames pass through ReadBack into g_captured, where
 * the accessors find them.
 */
#include "tests/windows/SceneTestSupport.h"

#include "graphics/GraphicsContext.h"
#include "graphics/SafeRelease.h"
#include "settings/SettingsStore.h"
#include "tests/windows/support/TestDevice.h"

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
    // Up to 100 polls 10 ms apart, so about one second before the failure is recorded. ADD_FAILURE
    // doesn't end the test; the caller goes on.
    for (int i = 0; i < 100; ++i) {
        // Bit 0x8000 means down at this moment. The lowest bit is masked out, since a key already
        // released can still have it set.
        if (((GetAsyncKeyState(virtualKey) & 0x8000) != 0) == down)
            return;
        Sleep(10);
    }
    ADD_FAILURE() << "key 0x" << std::hex << virtualKey << " did not go " << (down ? "down" : "up");
}

// Kept at namespace scope because CapturingPresent is a plain function with no object of its own
// to hold state. Two captures at once would therefore share one frame and one count.
struct Captured {
    void* present = nullptr;
    BackBuffer frame;
    int presents = 0;
};
Captured g_captured;

// A COM method takes its object as the first argument, so a free function with this signature can
// stand in the vtable slot.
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
    swap_ = std::make_unique<VtableEntrySwap>(g_graphics.device, DeviceVtableLength(),
                                              VtableSlot(&IDirect3DDevice9::Present),
                                              reinterpret_cast<void*>(&CapturingPresent));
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

SceneDevice::SceneDevice(uint32_t width, uint32_t height) : window_(width, height)
{
    g_settingsStore = SettingsStore{};
    g_settingsStore.width = width;
    g_settingsStore.height = height;
    g_settingsStore.aspectRatio = static_cast<float>(width) / static_cast<float>(height);
    g_settingsStore.loaded = true;

    g_graphics = GraphicsContext{};
    g_graphics.direct3D = Direct3DCreate9(D3D_SDK_VERSION);
    if (!g_graphics.direct3D || !CreateGraphicsDevice(window_.Handle()))
        return;
    g_graphics.mainWindow = window_.Handle();
    for (DWORD sampler = 0; sampler < 8; ++sampler) {
        g_graphics.device->SetSamplerState(sampler, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        g_graphics.device->SetSamplerState(sampler, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        g_graphics.device->SetSamplerState(sampler, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
    }
}

// The body runs before window_ is destroyed, so graphics shut down while their window still
// exists.
SceneDevice::~SceneDevice()
{
    ShutDownGraphics();
}

bool SceneDevice::Created() const
{
    return g_graphics.device != nullptr;
}

BackBuffer ReadBack(IDirect3DDevice9* device)
{
    BackBuffer result;
    IDirect3DSurface9* surface = nullptr;
    D3DSURFACE_DESC desc = {};
    if (SUCCEEDED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface)) &&
        SUCCEEDED(surface->GetDesc(&desc))) {
        result.width = desc.Width;
        result.height = desc.Height;
    }
    SafeRelease(surface);
    result.pixels = ReadBackBuffer(device);
    // At() indexes by width and height, so a count that doesn't match is dropped: 640 by 480 needs
    // exactly 307200 pixels.
    if (result.pixels.size() != size_t(result.width) * result.height)
        result.pixels.clear();
    return result;
}

HeldKeys::HeldKeys(const std::vector<int>& virtualKeys) : keys_(virtualKeys)
{
    // All keys are sent before the first wait, and the constructor returns once each was seen down
    // or timed out.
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
