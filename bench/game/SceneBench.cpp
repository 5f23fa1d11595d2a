// Scene files of 16 to 4096 objects that share 4 materials and 2 meshes, all
// in view: the program's own per-frame code per object (device calls
// stubbed), its slope between the larger counts, device calls per object,
// allocations per frame, the whole frame with 4096 objects against an empty
// frame, and start-up with 4096 objects against start-up with the built-in
// scene. Then 4096 cats of which about an eighth are in view against a scene
// of only those. Writes data/scene.lua in the current folder, which must be
// one of its own, and removes it at the end.
#include "bench/common/FigureLog.h"
#include "bench/game/BenchSupport.h"
#include "bench/game/Benches.h"
#include "bench/probes/DeviceCallCounter.h"
#include "bench/probes/DeviceMethods.h"
#include "graphics/GraphicsContext.h"
#include "graphics/Mesh.h"
#include "graphics/SceneContent.h"
#include "scene/SceneState.h"
#include "scene/ViewCull.h"
#include "shell/GraphicsStartUp.h"
#include "testsupport/AllocationCounter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kCounts[] = {16, 256, 1024, 4096};

// Object i has material i % 4 and mesh i % 2: four groups once sorted, and
// within a group every object has the mesh and material of the one before.
// Rows of 64, 0.8 apart, 50 units from the eye: every object is in view.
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
           "    position = { (i % 64 - 32) * 0.8, ((i - i % 64) / 64 - 32) * 0.8, 40 },\n"
           "    scale = 0.3,\n"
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
    std::vector<double> ownCodeTimes;  // seconds per frame, stubbed, one a repeat
    Summary ownCode;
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
    sample.ownCodeTimes = times;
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

// 4096 cats on a grid of 64 by 64, 2 units apart, 30 units from the eye:
// about an eighth of them in view.
void WriteCatGrid()
{
    std::ofstream("data/scene.lua", std::ios::binary | std::ios::trunc)
        << "local objects = {}\n"
           "for i = 0, 4095 do\n"
           "  objects[i + 1] = { mesh = 'data/cat.mesh', material = 'data/cat.mat.lua',\n"
           "    position = { (i % 64 - 32) * 2, ((i - i % 64) / 64 - 32) * 2, 20 } }\n"
           "end\n"
           "return { objects = objects }\n";
}

// The scene in use with only its objects in view of the starting camera, by
// the frame's own test, as a scene file.
std::string ObjectsInView()
{
    UpdateScene(0.0f);
    D3DXMATRIX worldToScreen;
    D3DXMatrixMultiply(&worldToScreen, &g_sceneState.worldToView, &g_sceneState.viewToScreen);
    const ViewFrustum frustum = FrustumOfMatrix(worldToScreen);
    const LoadedScene& scene = g_sceneContent.scene;
    std::ostringstream file;
    file << "return { objects = {\n";
    for (const SceneDrawItem& item : scene.drawItems) {
        const Mesh& mesh = *scene.meshes[item.mesh];
        if (IsOutsideFrustum(frustum,
                             PlaceSphere(mesh.bounds, item.modelToWorld, item.radiusScale)))
            continue;
        file << "{ mesh = 'data/cat.mesh', material = 'data/cat.mat.lua', position = { "
             << item.modelToWorld._41 << ", " << item.modelToWorld._42 << ", "
             << item.modelToWorld._43 << " } },\n";
    }
    file << "} }\n";
    return file.str();
}

// Whole frames, each block waited for on the device, of the scene culled
// and not, in alternating blocks.
struct CulledAndNot {
    std::vector<double> culled, full;
    uint32_t drawn = 0;
};
CulledAndNot FullFrames(HWND window, int blocks, int framesPerBlock)
{
    CulledAndNot times;
    if (!StartUpGraphics(window))
        return times;
    SecondsPerFrame(FullFrame, 3);
    for (int block = 0; block < blocks; ++block) {
        g_sceneContent.cullObjects = true;
        times.culled.push_back(SecondsPerFrame(FullFrame, framesPerBlock, g_graphics.device));
        times.drawn = g_graphics.frameCounts.objectsDrawn;
        g_sceneContent.cullObjects = false;
        times.full.push_back(SecondsPerFrame(FullFrame, framesPerBlock, g_graphics.device));
        g_sceneContent.cullObjects = true;
    }
    ShutDownGraphics();
    return times;
}

// The cat grid against the scene of only its cats in view, alternating.
void MeasureCulledFrame(HWND window, int blocks, int framesPerBlock)
{
    WriteCatGrid();
    if (!StartUpGraphics(window))
        return;
    const std::string inView = ObjectsInView();
    ShutDownGraphics();
    std::vector<double> grid, gridUnculled, only;
    uint32_t gridDrawn = 0, onlyDrawn = 0;
    for (int round = 0; round < 2; ++round) {
        WriteCatGrid();
        const CulledAndNot a = FullFrames(window, blocks / 2, framesPerBlock);
        std::ofstream("data/scene.lua", std::ios::binary | std::ios::trunc) << inView;
        const CulledAndNot b = FullFrames(window, blocks / 2, framesPerBlock);
        grid.insert(grid.end(), a.culled.begin(), a.culled.end());
        gridUnculled.insert(gridUnculled.end(), a.full.begin(), a.full.end());
        only.insert(only.end(), b.culled.begin(), b.culled.end());
        gridDrawn = a.drawn;
        onlyDrawn = b.drawn;
    }
    PrintNote("scene bench: the cat grid draws " + std::to_string(gridDrawn) +
              " of 4096 cats, the scene of those in view " + std::to_string(onlyDrawn));
    PrintFigure("scene.cull.grid_over_in_view", Summarize(PairwiseRatios(grid, only)), "x",
                "whole frame with 4096 cats, about 12 % in view / a scene of only those in view");
    PrintFigure("scene.cull.grid_unculled_over_in_view",
                Summarize(PairwiseRatios(gridUnculled, only)), "x",
                "the same with every cat drawn / a scene of only those in view");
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
    // Per object beyond the first (the plot), and the slope between two
    // counts, repeat by repeat: the difference of two large scenes leaves the
    // frame's fixed cost and its noise out.
    for (size_t i = 1; i < counts.size(); ++i) {
        const std::string n = std::to_string(counts[i]);
        PrintFigure(
            "scene." + n + ".own_code_per_object_ns", perObject[i] * 1e9, "ns",
            "program's per-frame code per object beyond the first (device calls stubbed), " + n +
                " objects");
    }
    const auto slope = [&samples, &counts](size_t from, size_t to) {
        std::vector<double> slopes;
        const std::vector<double>& a = samples[from].ownCodeTimes;
        const std::vector<double>& b = samples[to].ownCodeTimes;
        for (size_t r = 0; r < a.size() && r < b.size(); ++r)
            slopes.push_back((b[r] - a[r]) / (counts[to] - counts[from]) * 1e9);
        return slopes;
    };
    const size_t at256 = 2, at1024 = 3, at4096 = 4;
    const std::vector<double> slope1024 = slope(at256, at1024), slope4096 = slope(at1024, at4096);
    PrintFigure("scene.1024.own_code_slope_ns", Summarize(slope1024), "ns",
                "program's per-frame code per object added, 256 to 1024 objects");
    PrintFigure("scene.4096.own_code_slope_ns", Summarize(slope4096), "ns",
                "program's per-frame code per object added, 1024 to 4096 objects");
    PrintFigure("scene.own_code_slope_4096_over_1024",
                Summarize(slope4096).median / Summarize(slope1024).median, "x",
                "per-object slope of the per-frame code, 1024 to 4096 / 256 to 1024 objects");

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

    MeasureCulledFrame(window, blocks, framesPerBlock);

    std::remove("data/scene.lua");
    std::remove("data/bench-red.mat.lua");
    CloseProgramWindow(window);
    return 0;
}
