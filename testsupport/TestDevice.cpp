/*
 * Makes a device for tests and reads its pixels back into memory. TestDevice fills
 * g_settingsStore, then has CreateGraphicsDevice work on its own window and leaves the result in
 * g_graphics; since both are globals, one TestDevice should live at a time. CreateBareDevice uses
 * neither global. ReadBack takes a system-memory copy from CopyBackBuffer, because the back buffer
 * itself is not made lockable, and ReadSurface packs its rows into a vector.
 */
#include "testsupport/TestDevice.h"

#include "graphics/GraphicsContext.h"
#include "graphics/SafeRelease.h"
#include "settings/SettingsStore.h"
#include "shell/GraphicsStartUp.h"

#include <cstring>

TestDevice::TestDevice(uint32_t width, uint32_t height, SamplerFilters filters)
    : window_(width, height)
{
    // The settings as if settings.ini had been read, without touching the disk.
    g_settingsStore = SettingsStore{};
    g_settingsStore.width = width;
    g_settingsStore.height = height;
    // Cast before dividing: 800 / 600 in integers would give 1 instead of 1.333.
    g_settingsStore.aspectRatio = static_cast<float>(width) / static_cast<float>(height);
    g_settingsStore.loaded = true;

    g_graphics = GraphicsContext{};
    g_graphics.direct3D = Direct3DCreate9(D3D_SDK_VERSION);
    // Without an interface CreateGraphicsDevice is not tried. Either failure leaves mainWindow
    // unset and the samplers untouched; the destructor still runs ShutDownGraphics.
    if (!g_graphics.direct3D || !CreateGraphicsDevice(window_.Handle()))
        return;
    g_graphics.mainWindow = window_.Handle();
    if (filters == SamplerFilters::StartUp)
        for (DWORD sampler = 0; sampler < 8; ++sampler) {
            g_graphics.device->SetSamplerState(sampler, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
            g_graphics.device->SetSamplerState(sampler, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
            g_graphics.device->SetSamplerState(sampler, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
        }
}

TestDevice::~TestDevice()
{
    // Runs before window_ is destroyed, as members go after this body, so the device is shut down
    // while its window exists.
    ShutDownGraphics();
}

bool TestDevice::Created() const
{
    return g_graphics.device != nullptr;
}

HRESULT CreateBareDevice(IDirect3D9* direct3D, HWND window, uint32_t width, uint32_t height,
                         DepthBuffer depth, DWORD behavior, IDirect3DDevice9** device)
{
    D3DPRESENT_PARAMETERS parameters = {};
    parameters.BackBufferWidth = width;
    parameters.BackBufferHeight = height;
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.BackBufferCount = 1;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.hDeviceWindow = window;
    parameters.Windowed = TRUE;
    if (depth == DepthBuffer::D16) {
        parameters.EnableAutoDepthStencil = TRUE;
        parameters.AutoDepthStencilFormat = D3DFMT_D16;
    }
    *device = nullptr;
    return direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, behavior, &parameters,
                                  device);
}

IDirect3DSurface9* CopyBackBuffer(IDirect3DDevice9* device)
{
    IDirect3DSurface9* backBuffer = nullptr;
    IDirect3DSurface9* copy = nullptr;
    D3DSURFACE_DESC desc = {};
    // Each step needs the result of the one before, and the first failure stops the chain.
    // GetRenderTargetData requires the copy to have the back buffer's size and format, hence the
    // description. If that last step fails, the copy already exists and has to be released.
    if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer)) ||
        FAILED(backBuffer->GetDesc(&desc)) ||
        FAILED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format,
                                                   D3DPOOL_SYSTEMMEM, &copy, nullptr)) ||
        FAILED(device->GetRenderTargetData(backBuffer, copy)))
        SafeRelease(copy);
    // GetBackBuffer added a reference; keeping it would make a later Reset of the device fail.
    SafeRelease(backBuffer);
    return copy;
}

BackBuffer ReadSurface(IDirect3DSurface9* surface)
{
    BackBuffer result;
    D3DSURFACE_DESC desc = {};
    D3DLOCKED_RECT locked = {};
    if (FAILED(surface->GetDesc(&desc)) ||
        FAILED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
        return result;
    result.width = desc.Width;
    result.height = desc.Height;
    result.pixels.resize(static_cast<size_t>(desc.Width) * desc.Height);
    // Copied row by row because Pitch may exceed the pixels' bytes. With a width of 5 and a Pitch
    // of 32, row 2 starts at byte 64 of the surface but at pixel 10 of the result, and 20 bytes
    // are copied.
    for (UINT y = 0; y < desc.Height; ++y)
        std::memcpy(&result.pixels[static_cast<size_t>(y) * desc.Width],
                    static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch,
                    desc.Width * sizeof(D3DCOLOR));
    surface->UnlockRect();
    return result;
}

BackBuffer ReadBack(IDirect3DDevice9* device)
{
    IDirect3DSurface9* copy = CopyBackBuffer(device);
    if (!copy)
        return BackBuffer{};
    const BackBuffer result = ReadSurface(copy);
    SafeRelease(copy);
    return result;
}
