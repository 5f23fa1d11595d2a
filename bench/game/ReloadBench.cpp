// Live reload: what watching costs a frame in which nothing changed, the
// device and file calls of a frame with reload off and on, the delay from a
// file becoming stable to the first frame that shows it, and, in modes of
// their own, whether a thousand reloads of each kind leave anything behind,
// and the watch with thousands of files. The bench's folder has no
// "reload = true"; these modes set the setting as if it had, after start-up.
//
// With many files: scene files of 1, 256 and 4096 objects, each with a mesh
// and a material of its own (with the programs, the overlay and the scene
// file, about 9, 519 and 8199 files watched), all behind the eye so that a
// frame costs little besides the watch. For each: the watch's share of a
// frame in which nothing changed, and the delay from the last write of a
// saved mesh to the end of the first frame that draws it. That mode writes
// data/scene.lua and data/watched/ in the current folder, which must be one
// of its own, and removes them at the end.
#include "bench/common/FigureLog.h"
#include "bench/game/BenchSupport.h"
#include "bench/game/Benches.h"
#include "bench/game/ProcessSample.h"
#include "bench/probes/DeviceCallCounter.h"
#include "bench/probes/DeviceMethods.h"
#include "bench/probes/ImportCallCounter.h"
#include "graphics/ContentReload.h"
#include "graphics/ContentWatch.h"
#include "graphics/GraphicsContext.h"
#include "graphics/Material.h"
#include "graphics/SceneContent.h"
#include "scene/SceneState.h"
#include "settings/LuaSandbox.h"
#include "settings/SettingsStore.h"
#include "shell/GraphicsStartUp.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Seconds spent in ReloadChangedContent since the last reset.
double g_watchSeconds = 0.0;

// One idle pass as the frame loop runs it (StepFrames), with the reload's
// step timed.
void Pass()
{
    PumpMessages();
    UpdateScene(kFrameStepSeconds);
    const double start = Now();
    ReloadChangedContent();
    g_watchSeconds += Now() - start;
    RenderFrame();
}

void Watch(bool on)
{
    g_settingsStore.reload = on;
    StartWatchingContent();
}

std::string ReadAll(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const char* path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

uint64_t DeviceCalls()
{
    uint64_t total = 0;
    for (int slot = 0; slot < DEVICE_METHOD_COUNT; ++slot)
        total += DeviceCallCounter::Calls(slot, DeviceCaller::Program) +
                 DeviceCallCounter::Calls(slot, DeviceCaller::D3dx);
    return total;
}

// The calls of this executable's code to kernel32's file functions.
uint64_t FileCalls()
{
    uint64_t total = 0;
    for (int i = 0; i < ImportCallCounter::WatchedCount(); ++i)
        if (std::strstr(ImportCallCounter::WatchedFunction(i), "File"))
            total += ImportCallCounter::Calls(i);
    return total;
}

void CountCalls(int frames)
{
    if (!DeviceCallCounter::Attach(g_graphics.device)) {
        PrintNote("reload bench: the device call counter could not attach");
        return;
    }
    for (const bool on : {false, true}) {
        Watch(on);
        // Every file's first look, spread over one period, and every state the
        // frame sets seen once.
        for (int i = 0; i < 20; ++i)
            Pass();
        DeviceCallCounter::ResetCounts();
        ImportCallCounter::Watch("kernel32.dll");
        ImportCallCounter::ResetCounts();
        const double start = Now();
        for (int i = 0; i < frames; ++i)
            Pass();
        const double seconds = Now() - start;
        ImportCallCounter::Unwatch();
        const std::string state = on ? "on" : "off";
        PrintFigure("reload." + state + ".device_calls_per_frame",
                    static_cast<double>(DeviceCalls()) / frames, "count",
                    "device calls per frame, reload " + state + ", nothing changed");
        PrintFigure("reload." + state + ".file_calls_per_frame",
                    static_cast<double>(FileCalls()) / frames, "count",
                    "kernel32 file calls per frame, reload " + state + ", nothing changed");
        if (on)
            PrintNote("reload bench: " + std::to_string(frames) + " frames in " +
                      std::to_string(seconds) + " s, " + std::to_string(FileCalls()) +
                      " file calls (one look every " + std::to_string(ContentWatch::kLookPeriodMs) +
                      " ms per file, every " + std::to_string(ContentWatch::kNotifiedLookPeriodMs) +
                      " ms where its folder tells of changes)");
    }
    DeviceCallCounter::Detach();
}

void MeasureWatchCost(int blocks, int framesPerBlock)
{
    // Blocks alternate which kind goes first, so that neither always follows
    // the other's queued work.
    std::vector<double> on, off, watchShare;
    for (int block = 0; block < blocks; ++block) {
        for (const bool watching : {block % 2 == 0, block % 2 != 0}) {
            Watch(watching);
            SecondsPerFrame(Pass, 5);
            g_watchSeconds = 0.0;
            const double perPass = SecondsPerFrame(Pass, framesPerBlock);
            (watching ? on : off).push_back(perPass);
            if (watching)
                watchShare.push_back(100.0 * g_watchSeconds / (perPass * framesPerBlock));
        }
    }
    PrintFigure("reload.watching_frame_over_plain_frame", Summarize(PairwiseRatios(on, off)), "x",
                "frame with reload on and nothing changed / frame with reload off");
    PrintFigure("reload.watching_share_of_frame", Summarize(watchShare), "%",
                "time in the watch's looks / whole frame, reload on, nothing changed");
}

// From the moment a saved file has stood still for the watch's 100 ms to
// the end of the first frame that draws the new version.
void MeasureDelay(int repeats)
{
    const char* path = "data/stone.mat.lua";
    const std::string original = ReadAll(path);
    Watch(true);
    std::vector<double> frames, milliseconds;
    for (int repeat = 0; repeat < repeats; ++repeat) {
        const double settleEnd = Now() + 0.2;
        while (Now() < settleEnd)
            Pass();
        // A comment that differs at each save: a new version every time.
        WriteAll(path, original + "-- save " + std::to_string(repeat) + "\n");
        const double stable = Now() + ContentWatch::kStableMs / 1000.0;
        const Material* old = SceneMaterial("data/stone.mat.lua");
        int framesAfterStable = 0;
        double shown = -1.0;
        const double giveUp = Now() + 5.0;
        while (Now() < giveUp) {
            const double passStart = Now();
            Pass();
            if (passStart >= stable)
                ++framesAfterStable;
            if (SceneMaterial("data/stone.mat.lua") != old) {
                shown = Now();
                break;
            }
        }
        if (shown < 0) {
            PrintNote("reload bench: a save was not shown within 5 s");
            continue;
        }
        frames.push_back(framesAfterStable);
        milliseconds.push_back(1000.0 * (shown - stable));
    }
    WriteAll(path, original);
    if (frames.empty())
        return;
    PrintFigure("reload.delay_frames", Summarize(frames).median, "count",
                "frames from a save becoming stable to the first that shows it (median of " +
                    std::to_string(frames.size()) + ")");
    PrintFigure("reload.delay_ms", Summarize(milliseconds), "ms",
                "milliseconds from a save becoming stable to the end of the first frame that "
                "shows it");
}

std::string MeshPath(int i)
{
    return "data/watched/m" + std::to_string(i) + ".mesh";
}

void WriteScene(int objects)
{
    CreateDirectoryA("data/watched", nullptr);
    const std::string mesh = ReadAll("data/cube.mesh");
    const std::string material =
        "return { vs_path = 'data/MeshVertexShader.shd', ps_path = "
        "'data/MeshFragmentShader.shd' }\n";
    std::string scene = "return { objects = {\n";
    for (int i = 0; i < objects; ++i) {
        const std::string materialPath = "data/watched/m" + std::to_string(i) + ".mat.lua";
        WriteAll(MeshPath(i).c_str(), mesh);
        WriteAll(materialPath.c_str(), material);
        scene += "{ mesh = '" + MeshPath(i) + "', material = '" + materialPath +
                 "', position = { " + std::to_string(i % 64) + ", " + std::to_string(i / 64) +
                 ", -50 } },\n";
    }
    WriteAll("data/scene.lua", scene + "} }\n");
}

void RemoveScene(int objects)
{
    for (int i = 0; i < objects; ++i) {
        DeleteFileA(MeshPath(i).c_str());
        DeleteFileA(("data/watched/m" + std::to_string(i) + ".mat.lua").c_str());
    }
    RemoveDirectoryA("data/watched");
    DeleteFileA("data/scene.lua");
}

// The watch's share of frames in which nothing changed, in percent.
Summary WatchShare(int blocks, int framesPerBlock)
{
    std::vector<double> shares;
    for (int block = 0; block < blocks; ++block) {
        g_watchSeconds = 0.0;
        const double perPass = SecondsPerFrame(Pass, framesPerBlock);
        shares.push_back(100.0 * g_watchSeconds / (perPass * framesPerBlock));
    }
    return Summarize(shares);
}

// Saves of one mesh, the cube and the plane in turn, each from the end of
// its write to the end of the first frame that draws it, in milliseconds.
Summary SaveDelays(int objects, int saves, double& frameMs)
{
    const std::string path = MeshPath(objects / 2);
    const std::string shapes[2] = {ReadAll("data/plane.mesh"), ReadAll("data/cube.mesh")};
    std::vector<double> delays;
    double frameSeconds = 0.0;
    int frames = 0;
    for (int save = 0; save < saves; ++save) {
        const double settleEnd = Now() + 0.3;
        while (Now() < settleEnd)
            Pass();
        const void* old = SceneMesh(path.c_str());
        WriteAll(path.c_str(), shapes[save % 2]);
        const double written = Now();
        const double giveUp = written + 10.0;
        while (Now() < giveUp) {
            const double start = Now();
            Pass();
            frameSeconds += Now() - start;
            ++frames;
            if (SceneMesh(path.c_str()) != old) {
                delays.push_back(1000.0 * (Now() - written));
                break;
            }
        }
    }
    frameMs = frames ? 1000.0 * frameSeconds / frames : 0.0;
    if (static_cast<int>(delays.size()) < saves)
        PrintNote("reload scale bench: " + std::to_string(saves - delays.size()) +
                  " saves were not shown within 10 s");
    return Summarize(delays);
}

ULONG DeviceReferences()
{
    g_graphics.device->AddRef();
    return g_graphics.device->Release();
}

}  // namespace

int RunReloadBench(int argc, char** argv)
{
    const int blocks = IntOption(argc, argv, "--blocks", 24);
    const int framesPerBlock = IntOption(argc, argv, "--block-frames", 40);
    const int countedFrames = IntOption(argc, argv, "--frames", 200);
    const int delays = IntOption(argc, argv, "--delays", 10);
    HWND window = OpenProgramWindow();
    if (!StartUpGraphics(window)) {
        PrintNote("reload bench: graphics start-up failed");
        return 1;
    }
    // Shaders are translated and buffers uploaded on first use.
    SecondsPerFrame(Pass, 60);
    CountCalls(countedFrames);
    MeasureWatchCost(blocks, framesPerBlock);
    MeasureDelay(delays);
    ShutDownGraphics();
    g_settingsStore.reload = false;
    CloseProgramWindow(window);
    return 0;
}

int RunReloadLeakBench(int argc, char** argv)
{
    const int reloads = std::max(2, IntOption(argc, argv, "--reloads", 1000));
    HWND window = OpenProgramWindow();
    if (!StartUpGraphics(window)) {
        PrintNote("reload leak bench: graphics start-up failed");
        return 1;
    }
    Watch(true);
    SecondsPerFrame(Pass, 20);
    const ULONG referencesAfterStartUp = DeviceReferences();

    struct Kind {
        const char* name;
        const char* path;
        std::string contents;  // empty: the file as shipped
        const char* shown;     // how the figures name the file
    };
    // The stone material with a 2 MB string returned before its table: what a
    // run leaves in the shared material Lua state would show here.
    const std::string stone = ReadAll("data/stone.mat.lua");
    const size_t returnAt = stone.find("return ");
    const std::string largeFirst =
        returnAt == std::string::npos
            ? std::string()
            : stone.substr(0, returnAt) +
                  "local s = 'xxxxxxxxxxxxxxxx'\nfor i = 1, 17 do s = s .. s end\nreturn s, " +
                  stone.substr(returnAt + 7);
    // The sprite programs stand for the shaders: the mesh programs rebuild
    // the three materials, which the material row covers.
    const Kind kinds[] = {
        {"material", "data/stone.mat.lua", "", "data/stone.mat.lua"},
        {"material_large_first_value", "data/stone.mat.lua", largeFirst,
         "data/stone.mat.lua returning a 2 MB string before its table"},
        {"texture", "data/logo.dds", "", "data/logo.dds"},
        {"mesh", "data/cat.mesh", "", "data/cat.mesh"},
        {"shader", "data/SpriteFragmentShader.shd", "", "data/SpriteFragmentShader.shd"}};
    for (const Kind& kind : kinds) {
        const std::string key = std::string("reload.leak.") + kind.name;
        const std::string shipped = ReadAll(kind.path);
        if (!kind.contents.empty())
            WriteAll(kind.path, kind.contents);
        const bool firstLoaded = ReloadContentFile(kind.path);
        if (!firstLoaded) {
            PrintNote(key + ": the reload of " + kind.path + " was refused");
            WriteAll(kind.path, shipped);
            continue;
        }
        Pass();
        const MemorySample first = SampleProcess();
        const ULONG firstReferences = DeviceReferences();
        const bool material = std::string(kind.path).find(".mat.lua") != std::string::npos;
        lua_State* lua = material ? MaterialLuaState() : nullptr;
        const size_t firstLua = lua ? ScriptMemoryInUse(lua) : 0;
        int refused = 0;
        for (int i = 1; i < reloads; ++i) {
            refused += !ReloadContentFile(kind.path);
            Pass();
        }
        const MemorySample last = SampleProcess();
        const std::string after = " after " + std::to_string(reloads) + " reloads of " +
                                  kind.shown + " less after the first";
        PrintFigure(key + ".device_references",
                    static_cast<double>(DeviceReferences()) - firstReferences, "count",
                    "device references" + after);
        PrintFigure(key + ".private_committed", last.privateCommitted - first.privateCommitted,
                    "bytes", "committed private memory" + after);
        if (lua)
            PrintFigure(key + ".lua_memory",
                        static_cast<double>(ScriptMemoryInUse(lua)) - static_cast<double>(firstLua),
                        "bytes", "memory in use by the material Lua state" + after);
        if (first.listedHandles >= 0)
            PrintFigure(key + ".listed_handles", last.listedHandles - first.listedHandles, "count",
                        "handles in the system handle list" + after);
        if (first.unixAnonymous >= 0)
            PrintFigure(key + ".unix_anonymous", last.unixAnonymous - first.unixAnonymous, "bytes",
                        "Unix anonymous resident memory" + after);
        if (first.unixDescriptors >= 0)
            PrintFigure(key + ".unix_descriptors", last.unixDescriptors - first.unixDescriptors,
                        "count", "Unix file descriptors" + after);
        if (refused)
            PrintNote(key + ": " + std::to_string(refused) + " reloads refused");
        if (!kind.contents.empty())
            WriteAll(kind.path, shipped);
    }
    PrintFigure("reload.leak.device_references_at_end",
                static_cast<double>(DeviceReferences()) - referencesAfterStartUp, "count",
                "device references before shut-down less after start-up");
    ShutDownGraphics();
    g_settingsStore.reload = false;
    CloseProgramWindow(window);
    return 0;
}

int RunReloadScaleBench(int argc, char** argv)
{
    const int blocks = IntOption(argc, argv, "--blocks", 10);
    const int framesPerBlock = IntOption(argc, argv, "--block-frames", 40);
    const int saves = IntOption(argc, argv, "--saves", 10);
    HWND window = OpenProgramWindow();
    for (const int objects : {1, 256, 4096}) {
        WriteScene(objects);
        if (!StartUpGraphics(window)) {
            PrintNote("reload scale bench: graphics start-up failed");
            RemoveScene(objects);
            CloseProgramWindow(window);
            return 1;
        }
        g_settingsStore.reload = true;
        StartWatchingContent();
        // Every file's first look, and the round well under way.
        const double settleEnd = Now() + 1.5;
        while (Now() < settleEnd)
            Pass();
        const Summary share = WatchShare(blocks, framesPerBlock);
        double frameMs = 0.0;
        const Summary delay = SaveDelays(objects, saves, frameMs);
        const std::string n = std::to_string(objects);
        PrintNote("reload scale bench: " + n + " objects, " + std::to_string(WatchedFileCount()) +
                  " files watched, frames of " + std::to_string(frameMs) + " ms");
        PrintFigure("reload.scale." + n + ".files", static_cast<double>(WatchedFileCount()),
                    "count", "files watched, " + n + " objects with a mesh and a material each");
        PrintFigure("reload.scale." + n + ".watch_share_of_frame", share, "%",
                    "time in the watch / whole frame, nothing changed, " + n + " objects");
        PrintFigure("reload.scale." + n + ".save_to_screen_ms", delay, "ms",
                    "milliseconds from a mesh's last write to the end of the first frame that "
                    "draws it, " +
                        n + " objects");
        PrintFigure("reload.scale." + n + ".frame_ms", frameMs, "ms",
                    "a frame while saving, " + n + " objects");
        ShutDownGraphics();
        g_settingsStore.reload = false;
        RemoveScene(objects);
    }
    CloseProgramWindow(window);
    return 0;
}
