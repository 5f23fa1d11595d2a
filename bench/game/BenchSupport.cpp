/*
 * Turns performance-counter ticks into seconds and queued device work into elapsed time, so that a
 * benchmark can time either its calls alone or the calls with the work they cause. The frame kinds
 * all run on the device that graphics start-up made.
 */
#include "bench/game/BenchSupport.h"

#include "graphics/GraphicsContext.h"
#include "settings/SettingsStore.h"

#include <cstdlib>
#include <cstring>

double Now()
{
    static const double secondsPerCount = [] {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        return 1.0 / static_cast<double>(frequency.QuadPart);
    }();
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    return static_cast<double>(count.QuadPart) * secondsPerCount;
}

HWND OpenProgramWindow()
{
    return OpenTestWindow(SettingsStore::Width(), SettingsStore::Height(), WindowFrame::Program);
}

void CloseProgramWindow(HWND window)
{
    CloseTestWindow(window);
}

void WaitForDevice(IDirect3DDevice9* device)
{
    IDirect3DQuery9* query = nullptr;
    if (FAILED(device->CreateQuery(D3DQUERYTYPE_EVENT, &query)))
        return;
    query->Issue(D3DISSUE_END);
    // S_FALSE means that the event is not reached yet, and the flush flag sends queued commands on
    // so that it can be. Any other result, an error included, ends the wait.
    while (query->GetData(nullptr, 0, D3DGETDATA_FLUSH) == S_FALSE)
        SwitchToThread();
    query->Release();
}

void FullFrame()
{
    StepFrames();
}

void EmptyFrame()
{
    PumpMessages();
    BeginFrame();
    EndFrame();
}

void OwnCodeFrame()
{
    StepFrames(1, Messages::Leave);
}

std::string SizeLabel()
{
    return std::to_string(SettingsStore::Width()) + "x" + std::to_string(SettingsStore::Height());
}

int IntOption(int argc, char** argv, const char* name, int fallback)
{
    // The last argument is never taken as a name, since no value follows it; the first match wins.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return std::atoi(argv[i + 1]);
    return fallback;
}
