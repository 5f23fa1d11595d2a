// What the display keys cost: frames with F1's statistics shown against
// frames with them hidden, side by side on one device; one switch between
// window and full screen (with the frame after it) against one full frame;
// and the process's memory and handles over 20 switches in a row.
#include "bench/common/FigureLog.h"
#include "bench/game/BenchSupport.h"
#include "bench/game/Benches.h"
#include "bench/game/ProcessSample.h"
#include "graphics/GraphicsContext.h"
#include "graphics/StatisticsText.h"
#include "shell/DisplayKeys.h"
#include "shell/GraphicsStartUp.h"

#include <vector>

namespace {

void ShownFrame()
{
    ShowFrameStatistics(true);
    FullFrame();
}

void HiddenFrame()
{
    ShowFrameStatistics(false);
    FullFrame();
}

void SwitchAndFrame()
{
    SwitchWindowedAndFullscreen();
    FullFrame();
}

void PrintGrowth(const MemorySample& first, const MemorySample& last, double MemorySample::*field,
                 const std::string& key, const std::string& unit, const std::string& what)
{
    if (first.*field < 0)
        return;
    PrintFigure("display.switches." + key + ".growth", last.*field - first.*field, unit,
                what + ": growth over 20 switches after the first 20");
}

}  // namespace

int RunDisplayKeysBench(int argc, char** argv)
{
    // A share of one or two per cent needs many blocks to stand out of the
    // noise of software rendering: 200 pairs put the median's standard error
    // near a third of a per cent here.
    const int blocks = IntOption(argc, argv, "--blocks", 200);
    const int framesPerBlock = IntOption(argc, argv, "--block-frames", 30);
    const int switchPairs = IntOption(argc, argv, "--switch-pairs", 6);
    const std::string size = SizeLabel();

    HWND window = OpenProgramWindow();
    if (!StartUpGraphics(window)) {
        PrintNote("display bench: graphics start-up failed at " + size);
        return 1;
    }
    InstallDisplayKeys();
    IDirect3DDevice9* device = g_graphics.device;
    // The font's glyphs are made on first use.
    SecondsPerFrame(ShownFrame, 60, device);
    SecondsPerFrame(HiddenFrame, 60, device);

    // The frame steps record a sixtieth of a second each: the text is made
    // anew every 15 frames, its pace at 60 frames a second.
    std::vector<double> shown, hidden;
    for (int block = 0; block < blocks; ++block) {
        if (block % 2 == 0) {
            shown.push_back(SecondsPerFrame(ShownFrame, framesPerBlock, device));
            hidden.push_back(SecondsPerFrame(HiddenFrame, framesPerBlock, device));
        } else {
            hidden.push_back(SecondsPerFrame(HiddenFrame, framesPerBlock, device));
            shown.push_back(SecondsPerFrame(ShownFrame, framesPerBlock, device));
        }
    }
    PrintFigure("display." + size + ".statistics_shown_over_hidden",
                Summarize(PairwiseRatios(shown, hidden)), "x",
                "frame with F1's statistics shown / hidden, " + size);

    // Each switch and the frame after it, in pairs there and back, against
    // full frames in the window.
    std::vector<double> switches, frames;
    SecondsPerFrame(SwitchAndFrame, 2, device);
    for (int pair = 0; pair < switchPairs; ++pair) {
        switches.push_back(SecondsPerFrame(SwitchAndFrame, 2, device));
        frames.push_back(SecondsPerFrame(FullFrame, framesPerBlock, device));
    }
    PrintFigure("display." + size + ".switch_over_frame",
                Summarize(PairwiseRatios(switches, frames)), "x",
                "one switch between window and full screen with its frame / full frame, " + size);

    // Two rounds of 20: what the first leaves behind once (caches of the
    // display's modes, say) shows in it alone; a leak grows in both.
    MemorySample samples[3];
    for (int round = 0; round < 3; ++round) {
        if (round > 0)
            for (int i = 0; i < 20; ++i)
                SwitchAndFrame();
        SecondsPerFrame(FullFrame, 10, device);
        samples[round] = SampleProcess();
    }
    const MemorySample& first = samples[1];
    const MemorySample& last = samples[2];
    PrintFigure("display.switches.private_committed.first_growth",
                samples[1].privateCommitted - samples[0].privateCommitted, "bytes",
                "committed private memory: growth over the first 20 switches");
    PrintGrowth(first, last, &MemorySample::privateCommitted, "private_committed", "bytes",
                "committed private memory");
    PrintGrowth(first, last, &MemorySample::listedHandles, "handles", "count", "handles");
    PrintGrowth(first, last, &MemorySample::unixAnonymous, "unix_anonymous", "bytes",
                "anonymous resident memory");
    PrintGrowth(first, last, &MemorySample::unixDescriptors, "unix_descriptors", "count",
                "open file descriptors");
    const bool windowed = PresentsWindowed();
    if (!windowed || g_graphics.deviceLost)
        PrintNote("display bench: the switches did not end in the window");
    ShutDownGraphics();
    CloseProgramWindow(window);
    return windowed ? 0 : 1;
}
