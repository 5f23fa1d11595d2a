// Scene files of 16, 256 and 4096 objects that share 4 materials and 2
// meshes: the program's own per-frame code per object (device calls stubbed),
// device calls per object, allocations per frame, the whole frame with 4096
// objects against an empty frame, and start-up with 4096 objects against
// start-up with the built-in scene. Writes data/scene.lua in the current
// folder, which must be one of its own, and removes it at the end.
#include "bench/common/FigureLog.h"
#include "bench/game/BenchSupport.h"
#include "bench/game/Benches.h"
#include "bench/probes/DeviceCallCounter.h"
#include "bench/probes/DeviceMethods.h"
#include "graphics/GraphicsContext.h"
#include "graphics/SceneContent.h"
#include "shell/GraphicsStartUp.h"
#include "testsupport/AllocationCounter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kCounts[] = {16, 256, 4096};

// Object i has material i % 4 and mesh i % 2: four groups once sorted, and
// within a group every object has the mesh and material of the one before.
void WriteScene(int count)
{
    std::ofstream("data/bench-red.mat.lua", std::ios::binary | std::ios::trunc)
        << "return { vs_path = 'data/MeshVertexShader.shd', ps_path = "
           "'data/MeshFragmentShader.shd', texture = 'data/stone.dds', sampler = "
           "'g_diffuse_sampler', color = { 255, 0, 0 } }\n";
    std::ofstream("data/scene.lua", std::ios::binary | std::ios::trunc)
        << "local meshes = { 'data/cube.mesh', 'data/plane.mesh' }\n"
           "local materials = { 'data/wood.mat.lua', 'data/stone.mat.lua', "
           "'data/cat.mat.lua', 'data/bench-red.mat.lua' }\n"
           "local objects = {}\n"
           "for i = 0, "
        << count - 1
        << " do\n"
           "  objects[i + 1] = { mesh = meshes[i % 2 + 1], material = materials[i % 4 + 1],\n"
           "    position = { i % 64 - 32, (i - i % 64) / 64 - 32, 40 }, scale = 0.3,\n"
           "    rotation = { 0, i, 0 } }\n"
           "end\n"
           "return { objects = objects }\n";
}

bool IsWorkOrState(const char* name)
{
    return std::strcmp(name, "Clear") == 0 || std::strcmp(name, "BeginScene") == 0 ||
           std::strcmp(name, "EndScene") == 0 || std::strcmp(name, "Present") == 0 ||
           std::strncmp(name, "Draw", 4) == 0 || std::strncmp(name, "Set", 3) == 0;
}

void StubDevice(bool stubbed)
{
    for (int slot = 0; slot < DEVICE_METHOD_COUNT; ++slot)
        DeviceCallCounter::SetStubbed(slot, stubbed && IsWorkOrState(DeviceMethodName(slot)));
}

// Device calls of one frame, by the program and through D3DX.
double CallsPerFrame(int frames)
{
    StepFrames(3);
    DeviceCallCounter::ResetCounts();
    StepFrames(frames, Messages::Leave);
    uint64_t calls = 0;
    for (int slot = 0; slot < DEVICE_METHOD_COUNT; ++slot)
        calls += DeviceCallCounter::Calls(slot, DeviceCaller::Program) +
                 DeviceCallCounter::Calls(slot, DeviceCaller::D3dx);
    return static_cast<double>(calls) / frames;
}

struct Sample {
    Summary ownCode;  // seconds per frame, stubbed
    double calls = 0.0;
    uint64_t allocations = 0;
};

// Start-up, then the figures of one frame of the scene in place. Small
// scenes are timed over more frames, so that each time is about as long.
bool Measure(HWND window, int count, int repeats, int loops, Sample& sample)
{
    loops = std::max(loops, loops * 256 / count);
    if (!StartUpGraphics(window))
        return false;
    if (!DeviceCallCounter::Attach(g_graphics.device)) {
        ShutDownGraphics();
        return false;
    }
    sample.calls = CallsPerFrame(20);
    StubDevice(true);
    SecondsPerFrame(OwnCodeFrame, loops / 4);
    std::vector<double> times;
    for (int repeat = 0; repeat < repeats; ++repeat)
        times.push_back(SecondsPerFrame(OwnCodeFrame, loops));
    sample.ownCode = Summarize(times);
    if (AllocationCounter::IsWired()) {
        AllocationCounter::Start();
        SecondsPerFrame(OwnCodeFrame, 100);
        sample.allocations = AllocationCounter::Stop().Total();
    }
    StubDevice(false);
    DeviceCallCounter::Detach();
    ShutDownGraphics();
    return true;
}

double StartUpSeconds(HWND window)
{
    const double start = Now();
    const bool started = StartUpGraphics(window);
    if (started)
        WaitForDevice(g_graphics.device);
    const double seconds = Now() - start;
    ShutDownGraphics();
    return started ? seconds : -1.0;
}

std::string Text(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", value);
    return text;
}

}  // namespace

int RunSceneBench(int argc, char** argv)
{
    const int repeats = IntOption(argc, argv, "--repeats", 9);
    const int loops = IntOption(argc, argv, "--loops", 40);
    const int blocks = IntOption(argc, argv, "--blocks", 10);
    const int framesPerBlock = IntOption(argc, argv, "--block-frames", 10);
    const int startUps = IntOption(argc, argv, "--startups", 5);
    HWND window = OpenProgramWindow();

    // One object is the reference: what a frame costs around its objects.
    std::vector<int> counts = {1};
    counts.insert(counts.end(), std::begin(kCounts), std::end(kCounts));
    std::vector<Sample> samples(counts.size());
    for (size_t i = 0; i < counts.size(); ++i) {
        WriteScene(counts[i]);
        if (!Measure(window, counts[i], repeats, loops, samples[i])) {
            PrintNote("scene bench: start-up or the call counter failed with " +
                      std::to_string(counts[i]) + " objects");
            std::remove("data/scene.lua");
            CloseProgramWindow(window);
            return 1;
        }
        PrintNote("scene bench: " + std::to_string(counts[i]) + " objects: own code " +
                  Text(samples[i].ownCode.median * 1e6) + " us a frame (IQR / median " +
                  Text(samples[i].ownCode.Spread()) + "), " + Text(samples[i].calls) +
                  " device calls a frame");
    }
    const Sample& one = samples[0];
    std::vector<double> perObject(counts.size());
    for (size_t i = 1; i < counts.size(); ++i) {
        const double objects = counts[i] - 1;
        const std::string n = std::to_string(counts[i]);
        perObject[i] = (samples[i].ownCode.median - one.ownCode.median) / objects;
        PrintFigure("scene." + n + ".calls_per_object", (samples[i].calls - one.calls) / objects,
                    "count", "device calls per object beyond the first, " + n + " objects");
        PrintFigure("scene." + n + ".allocations_per_frame",
                    static_cast<double>(samples[i].allocations) / 100.0, "count",
                    "heap allocations per frame, " + n + " objects");
    }
    // Per object beyond the first, against the same with 16 objects.
    for (size_t i = 1; i < counts.size(); ++i) {
        const std::string n = std::to_string(counts[i]);
        PrintNote("scene bench: own code per object, " + n +
                  " objects: " + Text(perObject[i] * 1e6) + " us");
        PrintFigure("scene." + n + ".own_code_per_object_over_16", perObject[i] / perObject[1], "x",
                    "program's per-frame code per object (device calls stubbed), " + n +
                        " objects / 16 objects");
    }

    // The whole frame on the device, with 4096 objects.
    WriteScene(4096);
    if (StartUpGraphics(window)) {
        SecondsPerFrame(FullFrame, 5);
        SecondsPerFrame(EmptyFrame, 5);
        std::vector<double> full, empty;
        for (int block = 0; block < blocks; ++block) {
            const bool fullFirst = block % 2 == 0;
            if (fullFirst)
                full.push_back(SecondsPerFrame(FullFrame, framesPerBlock, g_graphics.device));
            empty.push_back(SecondsPerFrame(EmptyFrame, framesPerBlock, g_graphics.device));
            if (!fullFirst)
                full.push_back(SecondsPerFrame(FullFrame, framesPerBlock, g_graphics.device));
        }
        ShutDownGraphics();
        PrintFigure("scene.4096.frame_over_empty", Summarize(PairwiseRatios(full, empty)), "x",
                    "whole frame with 4096 objects / empty frame");
    }

    // Start-up, alternating the two scenes.
    std::vector<double> large, builtIn;
    for (int run = 0; run < startUps; ++run) {
        WriteScene(4096);
        large.push_back(StartUpSeconds(window));
        std::remove("data/scene.lua");
        builtIn.push_back(StartUpSeconds(window));
    }
    PrintFigure("scene.4096.startup_over_built_in", Summarize(PairwiseRatios(large, builtIn)), "x",
                "start-up with 4096 objects / start-up with the built-in scene");

    std::remove("data/scene.lua");
    std::remove("data/bench-red.mat.lua");
    CloseProgramWindow(window);
    return 0;
}
