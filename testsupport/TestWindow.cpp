/*
 * Opens and closes real windows for tests and handles their messages. OpenTestWindow registers the
 * shared class on its first call, then creates and shows the window; both it and CloseTestWindow
 * end with PumpMessages, so messages already waiting are handled before the caller goes on.
 */
#include "testsupport/TestWindow.h"

HWND OpenTestWindow(uint32_t width, uint32_t height, WindowFrame frame)
{
    static const char* kClass = "Test Window Class";
    static bool registered = false;
    if (!registered) {
        WNDCLASSEXA windowClass = {};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        windowClass.lpszClassName = kClass;
        RegisterClassExA(&windowClass);
        registered = true;
    }
    const bool program = frame == WindowFrame::Program;
    HWND window = CreateWindowExA(
        program ? WS_EX_OVERLAPPEDWINDOW : 0, kClass, program ? "My Game Window" : "Test Window",
        program ? WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX : WS_OVERLAPPEDWINDOW, 0, 0,
        static_cast<int>(width), static_cast<int>(height), nullptr, nullptr,
        GetModuleHandleA(nullptr), nullptr);
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    PumpMessages();
    return window;
}

void CloseTestWindow(HWND window)
{
    if (window)
        DestroyWindow(window);
    PumpMessages();
}

void PumpMessages()
{
    MSG message;
    // PeekMessageA returns at once when the queue is empty, where GetMessage would block the test.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}
