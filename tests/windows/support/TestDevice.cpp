/*
 * Fills the global settings and graphics context with known values, then creates Direct3D and the
 * device on the test's own window; the pixels that were drawn can be read back afterwards. As both
 * objects are global, one TestDevice may live at a time.
 */
#include "tests/windows/support/TestDevice.h"

#include "graphics/GraphicsContext.h"
#include "graphics/SafeRelease.h"
#include "settings/SettingsStore.h"

#include <cstring>

TestDevice::TestDevice() : window_(800, 600)
{
    // The settings as if settings.ini had been read, without touching the disk.
    g_settingsStore = SettingsStore{};
    g_settingsStore.width = 800;
    g_settingsStore.height = 600;
    g_settingsStore.aspectRatio = 800.0f / 600.0f;
    g_settingsStore.loaded = true;

    // Overwritten without a release: an earlier device must have been shut down by now.
    g_graphics = GraphicsContext{};
    g_graphics.direct3D = Direct3DCreate9(D3D_SDK_VERSION);
    if (g_graphics.direct3D && CreateGraphicsDevice(window_.Handle()))
        g_graphics.mainWindow = window_.Handle();
}

TestDevice::~TestDevice()
{
    // Runs before the member window_ is destroyed, so the device goes before the window it draws
    // to.
    ShutDownGraphics();
}

bool TestDevice::Created() const
{
    return g_graphics.device != nullptr;
}

// Each step runs only if the one before it succeeded. The copy has the back buffer's size and
// format, as GetRenderTargetData demands; four bytes a pixel are taken, so the format must be a
// 32-bit one.
std::vector<D3DCOLOR> ReadBackBuffer(IDirect3DDevice9* device)
{
    std::vector<D3DCOLOR> pixels;
    IDirect3DSurface9* backBuffer = nullptr;
    IDirect3DSurface9* copy = nullptr;
    D3DSURFACE_DESC desc = {};
    D3DLOCKED_RECT locked = {};
    if (SUCCEEDED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer)) &&
        SUCCEEDED(backBuffer->GetDesc(&desc)) &&
        SUCCEEDED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format,
                                                      D3DPOOL_SYSTEMMEM, &copy, nullptr)) &&
        SUCCEEDED(device->GetRenderTargetData(backBuffer, copy)) &&
        SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        pixels.resize(static_cast<size_t>(desc.Width) * desc.Height);
        // Row by row, since Pitch may exceed the row's bytes: at 800 pixels a row has 3200 bytes,
        // and row 2 starts at pixels[1600].
        for (UINT y = 0; y < desc.Height; ++y)
            std::memcpy(&pixels[static_cast<size_t>(y) * desc.Width],
                        static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch,
                        desc.Width * sizeof(D3DCOLOR));
        copy->UnlockRect();
    }
    SafeRelease(copy);
    SafeRelease(backBuffer);
    return pixels;
}
