#include "shell/DisplayKeys.h"

#include "graphics/GraphicsContext.h"
#include "graphics/Overlay.h"
#include "graphics/Screenshot.h"
#include "graphics/StatisticsText.h"
#include "scene/SceneState.h"

namespace {

bool g_switchRequested = false;

// The back buffer may have other proportions after a reset: the projection
// and the overlay follow it, as start-up lays them out.
void RestoreAfterReset()
{
    RestoreStatisticsDeviceObjects();
    SetProjection(ScreenAspectRatio());
    PlaceOverlaySprites(ScreenAspectRatio());
}

void ShutDownDisplayKeys()
{
    ReleaseFrameStatistics();
    ReleaseScreenshot();
    g_switchRequested = false;
}

void FinishFrame()
{
    CaptureRequestedScreenshot();
}

// A key held down repeats its message; only the first press counts.
bool IsRepeat(LPARAM lParam)
{
    return (lParam & (LPARAM(1) << 30)) != 0;
}

bool IsAltHeld(LPARAM lParam)
{
    return (lParam & (LPARAM(1) << 29)) != 0;
}

}  // namespace

void InstallDisplayKeys()
{
    FrameEndHook& hook = g_graphics.frameEnd;
    hook.drawOnTop = DrawFrameStatistics;
    hook.beforePresent = FinishFrame;
    hook.afterPresent = WriteCapturedScreenshot;
    hook.defaultPool = {ReleaseStatisticsDeviceObjects, RestoreAfterReset};
    hook.shutDown = ShutDownDisplayKeys;
}

bool HandleDisplayKeyMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    result = 0;
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (wParam == VK_F1) {
            if (!IsRepeat(lParam))
                ShowFrameStatistics(!FrameStatisticsShown());
            return true;
        }
        if (wParam == VK_F12) {
            if (!IsRepeat(lParam))
                RequestScreenshot();
            return true;
        }
        if (message == WM_SYSKEYDOWN && wParam == VK_RETURN && IsAltHeld(lParam)) {
            if (!IsRepeat(lParam))
                g_switchRequested = true;
            return true;
        }
        return false;
    case WM_SYSCHAR:
        // The character of Alt+Enter, which the platform would answer with a
        // beep for a menu key that no menu has.
        return wParam == '\r';
    case WM_SYSCOMMAND:
        // Alt alone (or F10) would give the system menu the keyboard: in
        // full screen that menu is nowhere to be seen and the next keys would
        // go to it. Alt+Space and a click still open it.
        return (wParam & 0xFFF0) == SC_KEYMENU && lParam == 0 && !PresentsWindowed();
    default:
        return false;
    }
}

void RunPendingDisplaySwitch()
{
    if (!g_switchRequested)
        return;
    g_switchRequested = false;
    if (g_graphics.device)
        SwitchWindowedAndFullscreen();
}
