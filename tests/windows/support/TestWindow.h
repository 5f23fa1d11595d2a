#pragma once
// A plain visible window for tests that need a device without the program's
// own window and loop.
#include <windows.h>

#include <cstdint>

class TestWindow {
public:
    TestWindow(uint32_t width = 640, uint32_t height = 480);
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    HWND Handle() const { return handle_; }

private:
    HWND handle_ = nullptr;
};

// Handles every waiting message of this thread.
void PumpMessages();
