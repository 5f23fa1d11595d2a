// Live reload with many watched files: scene files of 1, 256 and 4096
// objects, each with a mesh and a material of its own (with the programs,
// the overlay and the scene file, about 9, 519 and 8199 files watched), all
// behind the eye so that a frame costs little besides the watch. For each:
// the watch's share of a frame in which nothing changed, and the delay from
// the last write of a saved mesh to the end of the first frame that draws
// it. Writes data/scene.lua and data/watched/ in the current folder, which
// must be one of its own, and removes them at the end.
#include "bench/common/FigureLog.h"
#include "bench/game/BenchSupport.h"
#include "bench/game/Benches.h"
#include "graphics/ContentReload.h"
#include "graphics/ContentWatch.h"
#include "graphics/SceneContent.h"
#include "scene/SceneState.h"
#include "settings/SettingsStore.h"
#include "shell/GraphicsStartUp.h"

#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

double g_watchSeconds = 0.0;

void Pass()
{
    PumpMessages();
    UpdateScene(kFrameStepSeconds);
    const double start = Now();
    ReloadChangedContent();
    g_watchSeconds += Now() - start;
    RenderFrame();
}

std::string ReadAll(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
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
        WriteAll(MeshPath(i), mesh);
        WriteAll(materialPath, material);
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
        WriteAll(path, shapes[save % 2]);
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

}  // namespace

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
