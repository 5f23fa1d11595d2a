#pragma once
// A visible window for tests and benchmarks that need a device without the
// program's own window and loop.
#include <windows.h>

#include <cstdint>

enum class WindowFrame {
    Plain,    // WS_OVERLAPPEDWINDOW, "Test Window"
    Program,  // the program's own styles and title: its client area, its back buffer
};

// A window of that outer size at the desktop's corner, shown, its first
// messages handled. CloseTestWindow destroys it (nothing for null).
HWND OpenTestWindow(uint32_t width, uint32_t height, WindowFrame frame = WindowFrame::Plain);
void CloseTestWindow(HWND window);

// OpenTestWindow for the lifetime of the object.
class TestWindow {
public:
    TestWindow(uint32_t width = 640, uint32_t height = 480, WindowFrame frame = WindowFrame::Plain)
        : handle_(OpenTestWindow(width, height, frame))
    {
    }
    ~TestWindow() { CloseTestWindow(handle_); }
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    HWND Handle() const { return handle_; }

private:
    HWND handle_ = nullptr;
};

// Handles every waiting message of this thread, as the frame loop does.
void PumpMessages();
