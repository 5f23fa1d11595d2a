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

void SaveWindowPlacement(HWND window)
{
    WindowPlacement& placement = g_graphics.windowPlacement;
    placement.style = GetWindowLongA(window, GWL_STYLE);
    placement.exStyle = GetWindowLongA(window, GWL_EXSTYLE);
    placement.saved = GetWindowRect(window, &placement.rect) != FALSE;
}

// Back from full screen, the window keeps the display's size and the style
// that full screen gave it.
void RestoreWindowPlacement(HWND window)
{
    const WindowPlacement& placement = g_graphics.windowPlacement;
    if (!placement.saved)
        return;
    SetWindowLongA(window, GWL_STYLE, placement.style);
    SetWindowLongA(window, GWL_EXSTYLE, placement.exStyle);
    const RECT& rect = placement.rect;
    SetWindowPos(window, HWND_NOTOPMOST, rect.left, rect.top, rect.right - rect.left,
                 rect.bottom - rect.top, SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

// The back buffer's size in full screen, as the device made it: the display
// may not give the size asked for, and the picture is laid out for the one
// it gave.
void ReadFullscreenSize()
{
    g_graphics.fullscreenWidth = 0;
    g_graphics.fullscreenHeight = 0;
    if (g_graphics.presentParameters.Windowed)
        return;
    g_graphics.fullscreenWidth = g_graphics.presentParameters.BackBufferWidth;
    g_graphics.fullscreenHeight = g_graphics.presentParameters.BackBufferHeight;
    IDirect3DSurface9* backBuffer = nullptr;
    if (SUCCEEDED(g_graphics.device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer))) {
        D3DSURFACE_DESC description = {};
        if (SUCCEEDED(backBuffer->GetDesc(&description))) {
            g_graphics.fullscreenWidth = description.Width;
            g_graphics.fullscreenHeight = description.Height;
        }
        SafeRelease(backBuffer);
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
    if (g_graphics.frameEnd.defaultPool.release)
        g_graphics.frameEnd.defaultPool.release();
    D3DPRESENT_PARAMETERS parameters = g_graphics.presentParameters;
    if (FAILED(device->Reset(&parameters)))
        return false;
    if (g_graphics.presentationPending) {
        g_graphics.presentationPending = false;
        g_graphics.presentParameters = parameters;
        ReadFullscreenSize();
        if (parameters.Windowed)
            RestoreWindowPlacement(parameters.hDeviceWindow);
    }
    SetSamplerFilters(device);
    RestoreShaderRegisters(device, g_savedRegisters);
    g_registersSaved = false;
    // An object that cannot be made again has shown its message; the frame
    // then draws without it.
    if (g_graphics.defaultPool.restore)
        g_graphics.defaultPool.restore();
    if (g_graphics.frameEnd.defaultPool.restore)
        g_graphics.frameEnd.defaultPool.restore();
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

    // Full screen restyles and resizes the window: this is the window to come
    // back to.
    SaveWindowPlacement(window);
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
    ReadFullscreenSize();
    return true;
}

void ShutDownGraphicsDevice()
{
    if (g_graphics.direct3D) {
        if (g_graphics.device) {
            if (g_graphics.frameEnd.shutDown)
                g_graphics.frameEnd.shutDown();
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
    g_graphics.frameCounts = FrameCounts{};
}

void EndFrame()
{
    const FrameEndHook& hook = g_graphics.frameEnd;
    if (hook.drawOnTop)
        hook.drawOnTop();
    g_graphics.device->EndScene();
    if (hook.beforePresent)
        hook.beforePresent();
    // D3DERR_DEVICELOST above all; any failure is looked into before the next frame.
    if (FAILED(g_graphics.device->Present(nullptr, nullptr, nullptr, nullptr)))
        g_graphics.deviceLost = true;
    if (hook.afterPresent)
        hook.afterPresent();
}

bool RecoverLostDevice()
{
    const HRESULT state = g_graphics.device->TestCooperativeLevel();
    if (state == D3DERR_DEVICENOTRESET && ResetDevice()) {
        g_graphics.deviceLost = false;
        return true;
    }
    if (SUCCEEDED(state)) {
        // A switch whose reset failed is tried again; otherwise Present
        // failed for another reason and the device is well: go on.
        if (g_graphics.presentationPending && !ResetDevice()) {
            WaitWhileLost();
            return false;
        }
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

bool SwitchWindowedAndFullscreen()
{
    D3DPRESENT_PARAMETERS& parameters = g_graphics.presentParameters;
    HWND window = parameters.hDeviceWindow;
    if (parameters.Windowed) {
        SaveWindowPlacement(window);
        parameters.Windowed = FALSE;
        parameters.BackBufferWidth = static_cast<UINT>(GetSystemMetrics(SM_CXSCREEN));
        parameters.BackBufferHeight = static_cast<UINT>(GetSystemMetrics(SM_CYSCREEN));
    } else {
        parameters.Windowed = TRUE;
        parameters.BackBufferWidth = SettingsStore::Width();
        parameters.BackBufferHeight = SettingsStore::Height();
    }
    parameters.FullScreen_RefreshRateInHz = 0;
    // Switching back before a pending switch was made asks for the mode the
    // device still has; a reset makes sure of it all the same.
    g_graphics.presentationPending = true;
    if (g_graphics.deviceLost)
        return false;
    if (ResetDevice())
        return true;
    g_graphics.deviceLost = true;
    return false;
}

bool PresentsWindowed()
{
    return g_graphics.presentParameters.Windowed != FALSE;
}

float ScreenAspectRatio()
{
    if (g_graphics.fullscreenWidth && g_graphics.fullscreenHeight)
        return static_cast<float>(g_graphics.fullscreenWidth) /
               static_cast<float>(g_graphics.fullscreenHeight);
    return SettingsStore::AspectRatio();
}
