// What a lost-and-reset cycle costs: a frame that finds the device lost and
// ready to be reset (default-pool buffers given back, Reset, state and
// buffers made again, then the frame drawn) against an ordinary full frame,
// on the same device. The device answers "not reset" through a private copy
// of its method table; Reset itself is the real one.
#include "bench/common/FigureLog.h"
#include "bench/game/BenchSupport.h"
#include "bench/game/Benches.h"
#include "graphics/GraphicsContext.h"
#include "shell/GraphicsStartUp.h"
#include "testsupport/VtableSwap.h"

#include <vector>

namespace {

HRESULT STDMETHODCALLTYPE ReportNotReset(IDirect3DDevice9*)
{
    return D3DERR_DEVICENOTRESET;
}

void ResetFrame()
{
    g_graphics.deviceLost = true;
    StepFrames();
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
    SecondsPerFrame(FullFrame, 60, device);

    std::vector<double> reset, full;
    {
        // While it lives, the device's TestCooperativeLevel says D3DERR_DEVICENOTRESET.
        const VtableSwap notReset(device, DeviceVtableLength(),
                                  VtableSlot(&IDirect3DDevice9::TestCooperativeLevel),
                                  reinterpret_cast<void*>(&ReportNotReset));
        SecondsPerFrame(ResetFrame, 3, device);
        for (int block = 0; block < blocks; ++block) {
            if (block % 2 == 0) {
                reset.push_back(SecondsPerFrame(ResetFrame, framesPerBlock, device));
                full.push_back(SecondsPerFrame(FullFrame, framesPerBlock, device));
            } else {
                full.push_back(SecondsPerFrame(FullFrame, framesPerBlock, device));
                reset.push_back(SecondsPerFrame(ResetFrame, framesPerBlock, device));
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
