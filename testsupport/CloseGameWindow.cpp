// Asks the running program to close, as the window's Close box would: posts
// WM_CLOSE to its main window. Exits with 1 when no such window exists.
#include <windows.h>

#include <cstdio>

int main()
{
    HWND window = FindWindowA("Window Class", "My Game Window");
    if (!window) {
        std::fprintf(stderr, "close-game-window: no window \"My Game Window\"\n");
        return 1;
    }
    PostMessageA(window, WM_CLOSE, 0, 0);
    return 0;
}
