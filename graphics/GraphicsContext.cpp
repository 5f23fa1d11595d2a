#include "graphics/GraphicsContext.h"

#include "graphics/SafeRelease.h"
#include "graphics/SceneContent.h"
#include "settings/SettingsStore.h"

GraphicsContext g_graphics;

bool StartUpGraphics(HWND window)
{
    g_graphics.direct3D = Direct3DCreate9(D3D_SDK_VERSION);
    if (!g_graphics.direct3D) {
        MessageBoxA(window, "DirectX failed to create a Direct3D9 interface", "No D3D9 Interface",
                    MB_ICONERROR);
        return false;
    }
    if (!CreateGraphicsDevice(window)) {
        ShutDownGraphics();
        return false;
    }
    g_graphics.mainWindow = window;

    // Set once for the device's whole life; samplers 8 and up keep the defaults.
    for (DWORD sampler = 0; sampler < 8; ++sampler) {
        g_graphics.device->SetSamplerState(sampler, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        g_graphics.device->SetSamplerState(sampler, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        g_graphics.device->SetSamplerState(sampler, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
    }

    if (!LoadSceneContent()) {
        ShutDownGraphics();
        return false;
    }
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
        MessageBoxA(window, "DirectX failed to create a Direct3D9 device", "No D3D9 Device",
                    MB_ICONERROR);
        return false;
    }
    return true;
}

void ShutDownGraphics()
{
    ReleaseSceneContent();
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
    g_graphics.mainWindow = nullptr;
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
    g_graphics.device->Present(nullptr, nullptr, nullptr, nullptr);
}
