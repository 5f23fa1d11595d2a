#include "report/ReportProblem.h"
#include "settings/SettingsStore.h"
#include "shell/GameWindow.h"

#include <windows.h>

namespace {

// The exit code when D3DX cannot be loaded: the system's own code for a
// module that is not found.
constexpr int kNoD3dxExitCode = ERROR_MOD_NOT_FOUND;

// d3dx9_43.dll is linked for delayed loading: without this check a machine
// that lacks it would fail at the first D3DX call, deep inside start-up. The
// library stays loaded for the delayed imports to bind to.
bool LoadD3dxRuntime()
{
    if (LoadLibraryA("d3dx9_43.dll"))
        return true;
    ReportProblem("No D3DX Runtime",
                  "d3dx9_43.dll could not be loaded.\n\n"
                  "The game needs the D3DX 9 library that the DirectX End-User Runtime "
                  "provides. Install the DirectX End-User Runtime from Microsoft, then "
                  "start the game again.",
                  nullptr);
    return false;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previousInstance*/, LPSTR /*commandLine*/,
                   int showCommand)
{
    if (!LoadD3dxRuntime())
        return kNoD3dxExitCode;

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
