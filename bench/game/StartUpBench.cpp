// Start-up to the first presented frame against a bare device that presents
// one cleared frame, with the time between the openings of the content files.
// Each sample is a fresh process: start-up runs once in a process's life.
#include "bench/common/FigureLog.h"
#include "bench/game/BenchSupport.h"
#include "bench/game/Benches.h"
#include "graphics/GraphicsContext.h"
#include "settings/SettingsStore.h"
#include "shell/GraphicsStartUp.h"
#include "testsupport/ImportSwap.h"
#include "testsupport/TestDevice.h"

#include <d3dx9tex.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

namespace {

// Once this many openings are recorded, later ones are dropped. The last one kept then also takes
// in the time of the dropped ones, since its span runs to StartUpGraphics' return.
constexpr int kMaxOpenings = 128;

// One opening, with its path in UTF-8 and the moment just before the real call. No end is stored:
// RunStartUpSample takes the start of the next opening as the end of this one.
struct Opening {
    char path[MAX_PATH];
    double time;
};

Opening g_openings[kMaxOpenings];
int g_openingCount = 0;
// True only while RunStartUpSample is inside StartUpGraphics. The swaps stay in place afterwards,
// so this flag is what keeps the files opened by later frames and by the sample's own work out of
// the list.
bool g_recording = false;

// The program opens its files by their UTF-8 names, made wide.
void Record(const wchar_t* path)
{
    if (!g_recording || !path || g_openingCount == kMaxOpenings)
        return;
    Opening& opening = g_openings[g_openingCount++];
    // The time is taken before the path is converted, so the conversion counts towards this file's
    // span and not the one before it.
    opening.time = Now();
    if (!WideCharToMultiByte(CP_UTF8, 0, path, -1, opening.path, sizeof opening.path, nullptr,
                             nullptr))
        opening.path[0] = '\0';
}

using CreateFileWFunction = HANDLE(WINAPI*)(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD,
                                            DWORD, HANDLE);
using WfopenFunction = FILE* (*)(const wchar_t*, const wchar_t*);
using TextureFromFileFunction = HRESULT(WINAPI*)(IDirect3DDevice9*, const wchar_t*,
                                                 IDirect3DTexture9**);

// The originals behind the three swaps, filled in by HookFileOpenings. The recording functions
// call through them, so they must be set before one of those functions runs.
CreateFileWFunction g_createFileW = nullptr;
WfopenFunction g_wfopen = nullptr;
TextureFromFileFunction g_textureFromFile = nullptr;

// Records the path, then passes every argument on unchanged, so the caller gets the real handle
// and the real error code. The opening is listed whether or not it succeeds.
HANDLE WINAPI RecordingCreateFileW(LPCWSTR path, DWORD access, DWORD share,
                                   LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD flags,
                                   HANDLE templateFile)
{
    Record(path);
    return g_createFileW(path, access, share, security, disposition, flags, templateFile);
}

FILE* RecordingWfopen(const wchar_t* path, const wchar_t* mode)
{
    Record(path);
    return g_wfopen(path, mode);
}

HRESULT WINAPI RecordingTextureFromFile(IDirect3DDevice9* device, const wchar_t* path,
                                        IDirect3DTexture9** texture)
{
    Record(path);
    return g_textureFromFile(device, path, texture);
}

// The swaps last as long as the sample process.
void HookFileOpenings()
{
    static ImportSwap createFileW("kernel32.dll", "CreateFileW",
                                  reinterpret_cast<void*>(&RecordingCreateFileW));
    static ImportSwap wfopen("msvcrt.dll", "_wfopen", reinterpret_cast<void*>(&RecordingWfopen));
    static ImportSwap textureFromFile("d3dx9_43.dll", "D3DXCreateTextureFromFileW",
                                      reinterpret_cast<void*>(&RecordingTextureFromFile));
    g_createFileW = reinterpret_cast<CreateFileWFunction>(createFileW.Original());
    g_wfopen = reinterpret_cast<WfopenFunction>(wfopen.Original());
    g_textureFromFile = reinterpret_cast<TextureFromFileFunction>(textureFromFile.Original());
}

// Seconds from creating the interface to a cleared frame presented and
// finished, on a device made with the program's presentation parameters.
double BareDeviceSeconds()
{
    // The window is opened before the clock starts, so its cost is left out here, just as
    // RunStartUpSample opens its window before timing StartUpGraphics.
    HWND window = OpenProgramWindow();
    const double start = Now();
    IDirect3D9* direct3D = Direct3DCreate9(D3D_SDK_VERSION);
    if (!direct3D) {
        CloseProgramWindow(window);
        return -1.0;
    }
    IDirect3DDevice9* device = nullptr;
    // Stays at -1 when the device can't be created, the same value that the early return gives
    // when there is no interface.
    double seconds = -1.0;
    if (SUCCEEDED(CreateBareDevice(direct3D, window, SettingsStore::Width(),
                                   SettingsStore::Height(), DepthBuffer::D16,
                                   D3DCREATE_HARDWARE_VERTEXPROCESSING, &device))) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_ARGB(255, 0, 0, 0),
                      1.0f, 0);
        device->Present(nullptr, nullptr, nullptr, nullptr);
        // Present may return before the device has finished its work, so the clock is read only
        // after this wait. The full start-up ends with the same wait, which makes the two times
        // comparable.
        WaitForDevice(device);
        // Read before the releases, so that tearing down the device is not part of the figure.
        seconds = Now() - start;
        device->Release();
    }
    direct3D->Release();
    CloseProgramWindow(window);
    return seconds;
}

// The path is relative. The child is started without a folder of its own and inherits the
// parent's, so both sides arrive at the same file from the index alone.
std::string SamplePath(int index)
{
    return "startup-sample-" + std::to_string(index) + ".txt";
}

// Starts this same program again with the startup-sample command and waits for it. True only when
// the process ended by itself with exit code 0, which RunStartUpSample returns after writing all
// its figures.
bool RunSampleProcess(int index)
{
    char program[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, program, MAX_PATH);
    // The quotes keep a program path with spaces together as one argument.
    std::string commandLine =
        "\"" + std::string(program) + "\" startup-sample --index " + std::to_string(index);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(program, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return false;
    CloseHandle(process.hThread);
    // Two minutes is the limit. A sample that hangs is ended by force and counts as failed
    // whatever its exit code says, so it can't hold up the runs after it.
    const bool ended = WaitForSingleObject(process.hProcess, 120000) == WAIT_OBJECT_0;
    if (!ended)
        TerminateProcess(process.hProcess, 1);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    return ended && code == 0;
}

struct Sample {
    std::vector<double> bare;
    double coldBare = 0.0;
    double full = 0.0;
    double device = 0.0;      // from StartUpGraphics to the first content file
    double firstFrame = 0.0;  // from StartUpGraphics' return to the finished frame
    std::map<std::string, double> files;
};

// Reads lines of a kind and its seconds; a "file" line has the path between the two. Lines of an
// unknown kind are passed over.
bool ReadSample(const std::string& path, Sample& sample)
{
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        double seconds = 0.0;
        if (kind == "file") {
            std::string file;
            fields >> file >> seconds;
            // A file opened more than once has a line for each opening, and its spans are summed
            // here.
            sample.files[file] += seconds;
            continue;
        }
        fields >> seconds;
        if (kind == "bare")
            sample.bare.push_back(seconds);
        else if (kind == "cold_bare")
            sample.coldBare = seconds;
        else if (kind == "full")
            sample.full = seconds;
        else if (kind == "device")
            sample.device = seconds;
        else if (kind == "first_frame")
            sample.firstFrame = seconds;
    }
    // RunStartUpBench takes the median of the bare times and divides by full, so a sample without
    // either is refused.
    return !sample.bare.empty() && sample.full > 0.0;
}

}  // namespace

int RunStartUpSample(int argc, char** argv)
{
    const int index = IntOption(argc, argv, "--index", 0);
    std::ofstream out(SamplePath(index));

    // The first device of a process also starts Direct3D's own machinery
    // (for Wine, its OpenGL driver): reported, then kept out of the ratio.
    out << "cold_bare " << BareDeviceSeconds() << "\n";
    // Several bare devices are timed because the parent takes their median as this process's unit
    // of time.
    for (int i = 0; i < 3; ++i)
        out << "bare " << BareDeviceSeconds() << "\n";

    // Hooked only after the bare devices are done, so their timing runs without the recording
    // functions in the way.
    HookFileOpenings();
    HWND window = OpenProgramWindow();
    g_recording = true;
    const double start = Now();
    const bool started = StartUpGraphics(window);
    const double returned = Now();
    g_recording = false;
    if (!started) {
        CloseProgramWindow(window);
        return 1;
    }
    StepFrames(1, Messages::Leave);
    WaitForDevice(g_graphics.device);
    const double end = Now();

    out << "full " << end - start << "\n";
    // Everything before the first opening counts as device creation. If no file was opened, that
    // is the whole of StartUpGraphics.
    out << "device " << (g_openingCount ? g_openings[0].time : returned) - start << "\n";
    for (int i = 0; i < g_openingCount; ++i) {
        const double next = i + 1 < g_openingCount ? g_openings[i + 1].time : returned;
        std::string path = g_openings[i].path;
        std::replace(path.begin(), path.end(), '\\', '/');
        // ReadSample splits its lines at white space, so a space inside a path would be taken for
        // the end of it.
        std::replace(path.begin(), path.end(), ' ', '_');
        out << "file " << path << " " << next - g_openings[i].time << "\n";
    }
    out << "first_frame " << end - returned << "\n";
    out.close();

    ShutDownGraphics();
    CloseProgramWindow(window);
    return 0;
}

int RunStartUpBench(int argc, char** argv)
{
    const int runs = IntOption(argc, argv, "--runs", 5);
    std::vector<Sample> samples;
    for (int i = 0; i < runs; ++i) {
        Sample sample;
        if (RunSampleProcess(i) && ReadSample(SamplePath(i), sample))
            samples.push_back(sample);
        else
            PrintNote("start-up bench: sample process " + std::to_string(i) + " failed");
        // Deleted after a failed run too, so that a later run with the same index can't read old
        // figures.
        DeleteFileA(SamplePath(i).c_str());
    }
    if (samples.empty())
        return 1;

    std::vector<double> fullOverBare, coldOverBare, deviceShare, frameShare;
    std::map<std::string, std::vector<double>> fileShares, fileOverBare;
    for (const Sample& sample : samples) {
        // Each process is divided by its own bare time before anything is summarized, so a process
        // that ran on a slower moment is measured against an equally slow device. With a bare
        // median of 0.10 s and a full start-up of 0.60 s the ratio is 6.
        const double bare = Summarize(sample.bare).median;
        fullOverBare.push_back(sample.full / bare);
        coldOverBare.push_back(sample.coldBare / bare);
        deviceShare.push_back(100.0 * sample.device / sample.full);
        frameShare.push_back(100.0 * sample.firstFrame / sample.full);
        for (const auto& [file, seconds] : sample.files) {
            // A file gets a value only from the processes that opened it, so its list can be
            // shorter than the number of samples.
            fileShares[file].push_back(100.0 * seconds / sample.full);
            fileOverBare[file].push_back(seconds / bare);
        }
    }
    const std::string runsText = std::to_string(samples.size()) + " processes";
    PrintFigure("startup.full_over_bare", Summarize(fullOverBare), "x",
                "StartUpGraphics to first presented frame / bare device and one cleared frame (" +
                    runsText + ")");
    PrintFigure("startup.cold_bare_over_bare", Summarize(coldOverBare), "x",
                "first bare device of a process / a later one (platform start-up)");
    PrintFigure("startup.share.device", Summarize(deviceShare), "%",
                "share of start-up: device creation and sampler states");
    for (const auto& [file, shares] : fileShares) {
        char overBare[32];
        std::snprintf(overBare, sizeof overBare, "%.2g", Summarize(fileOverBare[file]).median);
        PrintFigure("startup.share." + file, Summarize(shares), "%",
                    "share of start-up: " + file + " (" + overBare + " x bare device)");
    }
    PrintFigure("startup.share.first_frame", Summarize(frameShare), "%",
                "share of start-up: first UpdateScene, RenderFrame and present");
    return 0;
}
