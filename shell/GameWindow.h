#pragma once
// The main window and the frame loop that drives the program.
#include <windows.h>

#include <cstdint>

struct GameWindow {
    HWND windowHandle = nullptr;  // set by Run; destroyed by the window procedure
    HINSTANCE instance = nullptr;
    int32_t showCommand = 0;
    int32_t x = 0;
    int32_t y = 0;
    uint32_t width = 0;  // outer size: frame and caption included
    uint32_t height = 0;
    const char* className = "Window Class";
    const char* title = "My Game Window";

    // Registers the class, opens the window, starts graphics and runs the
    // frame loop until WM_QUIT. Returns its wParam, or 0 when start-up fails.
    int Run();
};

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
