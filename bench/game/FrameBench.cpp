// Frame cost against an empty frame on the same device and back buffer, and
// the CPU cost of the program's own per-frame code against one Present.
#include "bench/common/FigureLog.h"
#include "bench/game/BenchSupport.h"
#include "bench/game/Benches.h"
#include "bench/probes/DeviceCallCounter.h"
#include "bench/probes/DeviceMethods.h"
#include "graphics/GraphicsContext.h"
#include "shell/GraphicsStartUp.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The frame bracket's work and the draws: with these stubbed, what is left
// of a frame is the program's own code and its state and constant calls.
bool IsWorkMethod(const char* name)
{
    return std::strcmp(name, "Clear") == 0 || std::strcmp(name, "BeginScene") == 0 ||
           std::strcmp(name, "EndScene") == 0 || std::strcmp(name, "Present") == 0 ||
           std::strncmp(name, "Draw", 4) == 0;
}

bool IsStateMethod(const char* name)
{
    return std::strncmp(name, "Set", 3) == 0 || std::strcmp(name, "LightEnable") == 0 ||
           std::strcmp(name, "MultiplyTransform") == 0;
}

enum class Stubs { None, Work, WorkAndState };

void UseStubs(Stubs stubs)
{
    for (int slot = 0; slot < DEVICE_METHOD_COUNT; ++slot) {
        const char* name = DeviceMethodName(slot);
        const bool work = IsWorkMethod(name);
        const bool state = IsStateMethod(name);
        DeviceCallCounter::SetStubbed(slot, (stubs == Stubs::Work && work) ||
                                                (stubs == Stubs::WorkAndState && (work || state)));
    }
}

// The mean time of one Present in `count` cleared, empty frames.
double SecondsPerPresent(IDirect3DDevice9* device, int count)
{
    double total = 0.0;
    for (int i = 0; i < count; ++i) {
        PumpMessages();
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_ARGB(255, 0, 0, 0),
                      1.0f, 0);
        device->BeginScene();
        device->EndScene();
        const double start = Now();
        device->Present(nullptr, nullptr, nullptr, nullptr);
        total += Now() - start;
    }
    return total / count;
}

}  // namespace

int RunFrameBench(int argc, char** argv)
{
    const int blocks = IntOption(argc, argv, "--blocks", 24);
    const int framesPerBlock = IntOption(argc, argv, "--block-frames", 20);
    const int repeats = IntOption(argc, argv, "--repeats", 15);
    const int loopsPerRepeat = IntOption(argc, argv, "--loops", 400);
    const std::string size = SizeLabel();

    HWND window = OpenProgramWindow();
    if (!StartUpGraphics(window)) {
        PrintNote("frame bench: graphics start-up failed at " + size);
        return 1;
    }
    IDirect3DDevice9* device = g_graphics.device;

    // Shaders are translated and buffers uploaded on first use.
    SecondsPerFrame(FullFrame, 60);
    SecondsPerFrame(EmptyFrame, 60);

    // Blocks alternate which kind goes first, so that neither always follows
    // the other's queued work.
    std::vector<double> full, empty;
    for (int block = 0; block < blocks; ++block) {
        if (block % 2 == 0) {
            full.push_back(SecondsPerFrame(FullFrame, framesPerBlock));
            empty.push_back(SecondsPerFrame(EmptyFrame, framesPerBlock));
        } else {
            empty.push_back(SecondsPerFrame(EmptyFrame, framesPerBlock));
            full.push_back(SecondsPerFrame(FullFrame, framesPerBlock));
        }
    }
    const Summary emptySummary = Summarize(empty);
    PrintFigure("frame." + size + ".full_over_empty", Summarize(PairwiseRatios(full, empty)), "x",
                "full frame / empty frame, " + size);
    char spread[16];
    std::snprintf(spread, sizeof spread, "%.3f", emptySummary.Spread());
    PrintNote("frame " + size + ": " + std::to_string(blocks) + " blocks of " +
              std::to_string(framesPerBlock) + " frames of each kind; the empty frames' own " +
              "IQR / median " + spread);

    // The program's own per-frame code, timed in a loop with the device's
    // work stubbed out, against a Present on the real device.
    if (!DeviceCallCounter::Attach(device)) {
        PrintNote("frame bench: the device call counter could not attach");
    } else {
        std::vector<double> present, ownCode, ownCodeAndState;
        for (int repeat = 0; repeat < repeats; ++repeat) {
            UseStubs(Stubs::None);
            present.push_back(SecondsPerPresent(device, framesPerBlock));
            UseStubs(Stubs::WorkAndState);
            ownCode.push_back(SecondsPerFrame(OwnCodeFrame, loopsPerRepeat));
            UseStubs(Stubs::Work);
            ownCodeAndState.push_back(SecondsPerFrame(OwnCodeFrame, loopsPerRepeat));
        }
        UseStubs(Stubs::None);
        DeviceCallCounter::Detach();
        PrintFigure("frame." + size + ".own_code_over_present",
                    Summarize(PairwiseRatios(ownCode, present)), "x",
                    "program's per-frame code (device calls stubbed) / one Present, " + size);
        PrintFigure("frame." + size + ".own_code_and_state_over_present",
                    Summarize(PairwiseRatios(ownCodeAndState, present)), "x",
                    "same with state and constant calls on the device / one Present, " + size);
    }

    ShutDownGraphics();
    CloseProgramWindow(window);
    return 0;
}
