#include "graphics/GraphicsContext.h"

#include "graphics/SafeRelease.h"
#include "graphics/ShaderRegisters.h"
#include "report/ReportProblem.h"
#include "settings/SettingsStore.h"

GraphicsContext g_graphics;

namespace {

// While the device is lost the loop would spin on TestCooperativeLevel; a
// message (the window activated again, a key) ends the wait at once.
constexpr DWORD kLostDeviceWaitMs = 50;

// The shader registers as they were before a reset, which clears them. Some
// were written once at load time from the constant tables (the material
// colours, the sprite program's defaults) and no frame writes them again.
ShaderRegisters g_savedRegisters;
bool g_registersSaved = false;

void SetSamplerFilters(IDirect3DDevice9* device)
{
    // Set once for the device's whole life (and again after a reset);
    // samplers 8 and up keep the defaults.
    for (DWORD sampler = 0; sampler < 8; ++sampler) {
        device->SetSamplerState(sampler, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        device->SetSamplerState(sampler, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        device->SetSamplerState(sampler, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
    }
}

// True once the device is reset and everything is back as before the loss.
bool ResetDevice()
{
    IDirect3DDevice9* device = g_graphics.device;
    // Only the first attempt sees the registers as the frames left them;
    // a lost device still answers for its state until it is reset.
    if (!g_registersSaved) {
        SaveShaderRegisters(device, g_savedRegisters);
        g_registersSaved = true;
    }
    // The reset fails while any default-pool object exists.
    if (g_graphics.defaultPool.release)
        g_graphics.defaultPool.release();
    D3DPRESENT_PARAMETERS parameters = g_graphics.presentParameters;
    if (FAILED(device->Reset(&parameters)))
        return false;
    SetSamplerFilters(device);
    RestoreShaderRegisters(device, g_savedRegisters);
    g_registersSaved = false;
    // An object that cannot be made again has shown its message; the frame
    // then draws without it.
    if (g_graphics.defaultPool.restore)
        g_graphics.defaultPool.restore();
    return true;
}

void WaitWhileLost()
{
    MsgWaitForMultipleObjects(0, nullptr, FALSE, kLostDeviceWaitMs, QS_ALLINPUT);
}

}  // namespace

bool StartUpGraphicsDevice(HWND window)
{
    g_graphics.direct3D = Direct3DCreate9(D3D_SDK_VERSION);
    if (!g_graphics.direct3D) {
        ReportProblem("No D3D9 Interface", "DirectX failed to create a Direct3D9 interface",
                      window);
        return false;
    }
    if (!CreateGraphicsDevice(window)) {
        ShutDownGraphicsDevice();
        return false;
    }
    g_graphics.mainWindow = window;
    SetSamplerFilters(g_graphics.device);
    return true;
}

bool CreateGraphicsDevice(HWND window)
{
    D3DPRESENT_PARAMETERS presentParameters = {};
    const bool fullscreen = SettingsStore::Fullscreen();
    UINT width;
    UINT height;
    if (fullscreen) {
        width = static_cast<UINT>(GetSystemMetrics(SM_CXSCREEN));
        height = static_cast<UINT>(GetSystemMetrics(SM_CYSCREEN));
    } else {
        width = SettingsStore::Width();
        height = SettingsStore::Height();
    }
    presentParameters.BackBufferWidth = width;
    presentParameters.BackBufferHeight = height;
    presentParameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    presentParameters.BackBufferCount = 1;
    presentParameters.MultiSampleType = D3DMULTISAMPLE_NONE;
    presentParameters.MultiSampleQuality = 0;
    presentParameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    presentParameters.hDeviceWindow = window;
    presentParameters.Windowed = fullscreen ? FALSE : TRUE;
    presentParameters.EnableAutoDepthStencil = TRUE;
    presentParameters.AutoDepthStencilFormat = D3DFMT_D16;
    presentParameters.Flags = 0;
    presentParameters.FullScreen_RefreshRateInHz = 0;
    presentParameters.PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;

    // Hardware vertex processing only: no fallback when the adapter refuses.
    const HRESULT result = g_graphics.direct3D->CreateDevice(
        D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING,
        &presentParameters, &g_graphics.device);
    if (FAILED(result)) {
        g_graphics.device = nullptr;
        ReportProblem("No D3D9 Device", "DirectX failed to create a Direct3D9 device", window);
        return false;
    }
    g_graphics.presentParameters = presentParameters;
    if (fullscreen) {
        // The display may not give the size asked for; the picture is laid
        // out for the one it gave.
        g_graphics.fullscreenWidth = presentParameters.BackBufferWidth;
        g_graphics.fullscreenHeight = presentParameters.BackBufferHeight;
        IDirect3DSurface9* backBuffer = nullptr;
        if (SUCCEEDED(
                g_graphics.device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer))) {
            D3DSURFACE_DESC description = {};
            if (SUCCEEDED(backBuffer->GetDesc(&description))) {
                g_graphics.fullscreenWidth = description.Width;
                g_graphics.fullscreenHeight = description.Height;
            }
            SafeRelease(backBuffer);
        }
    }
    return true;
}

void ShutDownGraphicsDevice()
{
    if (g_graphics.direct3D) {
        if (g_graphics.device) {
            if (g_graphics.meshVertexDeclaration) {
                g_graphics.device->SetVertexDeclaration(nullptr);
                SafeRelease(g_graphics.meshVertexDeclaration);
            }
            SafeRelease(g_graphics.device);
        }
        SafeRelease(g_graphics.direct3D);
    }
    g_graphics = GraphicsContext{};
    g_registersSaved = false;
}

void BeginFrame()
{
    g_graphics.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER,
                             D3DCOLOR_ARGB(255, 0, 0, 0), 1.0f, 0);
    g_graphics.device->BeginScene();
}

void EndFrame()
{
    g_graphics.device->EndScene();
    // D3DERR_DEVICELOST above all; any failure is looked into before the next frame.
    if (FAILED(g_graphics.device->Present(nullptr, nullptr, nullptr, nullptr)))
        g_graphics.deviceLost = true;
}

bool RecoverLostDevice()
{
    const HRESULT state = g_graphics.device->TestCooperativeLevel();
    if (state == D3DERR_DEVICENOTRESET && ResetDevice()) {
        g_graphics.deviceLost = false;
        return true;
    }
    if (SUCCEEDED(state)) {
        // Present failed for another reason and the device is well: go on.
        g_graphics.deviceLost = false;
        return true;
    }
    if (state != D3DERR_DEVICELOST && state != D3DERR_DEVICENOTRESET &&
        !g_graphics.deviceErrorShown) {
        g_graphics.deviceErrorShown = true;
        ReportProblem(
            "No D3D9 Device",
            "DirectX reported an error on the Direct3D9 device; nothing more can be drawn",
            g_graphics.mainWindow);
    }
    WaitWhileLost();
    return false;
}

float ScreenAspectRatio()
{
    if (g_graphics.fullscreenWidth && g_graphics.fullscreenHeight)
        return static_cast<float>(g_graphics.fullscreenWidth) /
               static_cast<float>(g_graphics.fullscreenHeight);
    return SettingsStore::AspectRatio();
}
