/*
 * Opens the main window, starts graphics on it and then runs the loop that alternates between
 * window messages and frames. Messages go to the window procedure, which offers them to the
 * display keys first; Alt+Enter only leaves a request there, and the next idle pass carries it
 * out. Closing the window posts WM_QUIT, which ends the loop and lets graphics shut down.
 */
#include "shell/GameWindow.h"

#include "graphics/ContentReload.h"
#include "graphics/SceneContent.h"
#include "report/ReportProblem.h"
#include "scene/SceneState.h"
#include "graphics/StatisticsText.h"
#include "shell/DisplayKeys.h"
#include "shell/FrameClock.h"
#include "shell/GraphicsStartUp.h"

namespace {

int64_t ReadCounter()
{
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    return count.QuadPart;
}

}  // namespace

int GameWindow::Run()
{
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof(WNDCLASSEXA);
    windowClass.style = 0;
    windowClass.lpfnWndProc = MainWindowProc;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    // A class brush given as a system colour needs the colour's index plus one, so that index 0 is
    // not taken for no brush.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = className;
    windowClass.hIconSm = LoadIconA(nullptr, IDI_APPLICATION);
    if (RegisterClassExA(&windowClass) == 0) {
        ReportProblem("Error", "Register window class Failed!", nullptr);
        return 0;
    }

    // The configured size is the outer size: the client area is smaller.
    windowHandle = CreateWindowExA(
        WS_EX_OVERLAPPEDWINDOW, className, title, WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, x, y,
        static_cast<int>(width), static_cast<int>(height), nullptr, nullptr, instance, nullptr);
    if (!windowHandle) {
        ReportProblem("Error!", "Failed Created Window !", nullptr, MB_ICONWARNING);
        return 0;
    }
    ShowWindow(windowHandle, showCommand);
    UpdateWindow(windowHandle);

    if (!StartUpGraphics(windowHandle))
        return 0;
    InstallDisplayKeys();

    // Zeroed because the loop condition reads it before the first message arrives.
    MSG message = {};
    FrameClock clock;
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    clock.Start(frequency.QuadPart, ReadCounter());

    // Never blocks: every waiting message is handled before the next frame,
    // and a frame is drawn whenever the queue is empty.
    while (message.message != WM_QUIT) {
        if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        } else {
            // Read once per pass: if passes begin at counts 1000 and 1350, the second gets 350
            // counts, however long the first one worked.
            const int64_t now = ReadCounter();
            const float elapsedSeconds = clock.ElapsedSeconds(now);
            RecordFrameTime(elapsedSeconds);
            // Before the update and the draw, so that a device reset never falls in the middle of
            // a frame.
            RunPendingDisplaySwitch();
            UpdateScene(elapsedSeconds);
            ReloadChangedContent();
            RenderFrame();
            clock.previousCount = now;
        }
    }

    ShutDownGraphics();
    return static_cast<int>(message.wParam);
}

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT handled = 0;
    if (HandleDisplayKeyMessage(message, wParam, lParam, handled))
        return handled;
    switch (message) {
    case WM_CLOSE:
        // Sends WM_DESTROY to this procedure before it returns.
        DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        // The 0 becomes the wParam of WM_QUIT, and so the value that Run returns.
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}
