#include "settings/SettingsStore.h"
#include "shell/GameWindow.h"

#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previousInstance*/, LPSTR /*commandLine*/,
                   int showCommand)
{
    GameWindow* window = new GameWindow;
    window->instance = instance;
    window->showCommand = showCommand;
    window->x = 0;
    window->y = 0;
    window->width = SettingsStore::Width();
    window->height = SettingsStore::Height();

    const int exitCode = window->Run();
    delete window;
    return exitCode;
}
