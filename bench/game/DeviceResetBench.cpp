// What a lost-and-reset cycle costs: a frame that finds the device lost and
// ready to be reset (default-pool buffers given back, Reset, state and
// buffers made again, then the frame drawn) against an ordinary full frame,
// on the same device. The device answers "not reset" through a private copy
// of its method table; Reset itself is the real one.
#include "bench/common/FigureLog.h"
#include "bench/game/BenchSupport.h"
#include "bench/game/Benches.h"
#include "graphics/GraphicsContext.h"
#include "graphics/SceneContent.h"
#include "scene/SceneState.h"
#include "tests/windows/support/VtableSwap.h"

#include <vector>

namespace {

constexpr float kFrameSeconds = 1.0f / 60.0f;

HRESULT STDMETHODCALLTYPE ReportNotReset(IDirect3DDevice9*)
{
    return D3DERR_DEVICENOTRESET;
}

void FullFrame()
{
    PumpMessages();
    UpdateScene(kFrameSeconds);
    RenderFrame();
}

void ResetFrame()
{
    g_graphics.deviceLost = true;
    FullFrame();
}

template <typename Frame>
double SecondsPerFrame(IDirect3DDevice9* device, Frame frame, int count)
{
    const double start = Now();
    for (int i = 0; i < count; ++i)
        frame();
    WaitForDevice(device);
    return (Now() - start) / count;
}

}  // namespace

int RunDeviceResetBench(int argc, char** argv)
{
    const int blocks = IntOption(argc, argv, "--blocks", 12);
    const int framesPerBlock = IntOption(argc, argv, "--block-frames", 10);
    const std::string size = SizeLabel();

    HWND window = OpenProgramWindow();
    if (!StartUpGraphics(window)) {
        PrintNote("reset bench: graphics start-up failed at " + size);
        return 1;
    }
    IDirect3DDevice9* device = g_graphics.device;
    SecondsPerFrame(device, FullFrame, 60);

    std::vector<double> reset, full;
    {
        // While it lives, the device's TestCooperativeLevel says D3DERR_DEVICENOTRESET.
        const VtableSwap notReset(device, DeviceVtableLength(),
                                  VtableSlot(&IDirect3DDevice9::TestCooperativeLevel),
                                  reinterpret_cast<void*>(&ReportNotReset));
        SecondsPerFrame(device, ResetFrame, 3);
        for (int block = 0; block < blocks; ++block) {
            if (block % 2 == 0) {
                reset.push_back(SecondsPerFrame(device, ResetFrame, framesPerBlock));
                full.push_back(SecondsPerFrame(device, FullFrame, framesPerBlock));
            } else {
                full.push_back(SecondsPerFrame(device, FullFrame, framesPerBlock));
                reset.push_back(SecondsPerFrame(device, ResetFrame, framesPerBlock));
            }
        }
    }
    const bool recovered = !g_graphics.deviceLost;
    PrintFigure("reset." + size + ".cycle_over_frame", Summarize(PairwiseRatios(reset, full)), "x",
                "lost-and-reset cycle with its frame / full frame, " + size);
    if (!recovered)
        PrintNote("reset bench: the device was still lost after the last cycle");
    ShutDownGraphics();
    CloseProgramWindow(window);
    return recovered ? 0 : 1;
}
