/*
 * Creates and shows a bare window whose messages all go to DefWindowProcA, and drains the thread's
 * queue after creation and destruction, so that no leftovers reach the next test.
 */
#include "tests/windows/support/TestWindow.h"

TestWindow::TestWindow(uint32_t width, uint32_t height)
{
    static const char* kClass = "Test Window Class";
    // A class name can be registered once per process, so later windows reuse the first
    // registration.
    static bool registered = false;
    if (!registered) {
        WNDCLASSEXA windowClass = {};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = kClass;
        RegisterClassExA(&windowClass);
        registered = true;
    }
    handle_ = CreateWindowExA(0, kClass, "Test Window", WS_OVERLAPPEDWINDOW, 0, 0,
                              static_cast<int>(width), static_cast<int>(height), nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
    ShowWindow(handle_, SW_SHOW);
    PumpMessages();
}

TestWindow::~TestWindow()
{
    if (handle_)
        DestroyWindow(handle_);
    PumpMessages();
}

void PumpMessages()
{
    MSG message;
    // Returns once the queue is empty, where GetMessage would wait.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}
