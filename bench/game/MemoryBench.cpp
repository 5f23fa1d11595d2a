// The process's private bytes and handle count over a long run of frames
// (ProcessSample.h).
#include "bench/common/FigureLog.h"
#include "bench/game/BenchSupport.h"
#include "bench/game/Benches.h"
#include "bench/game/ProcessSample.h"
#include "graphics/GraphicsContext.h"
#include "shell/GraphicsStartUp.h"

#include <algorithm>
#include <vector>

namespace {

// Growth as the median of the last quarter of the samples less that of the
// first quarter, so that a count that only goes up and down (Wine keeps a
// cache of file descriptors) does not read as growth; and the whole range.
void PrintTrace(const std::vector<MemorySample>& trace, double MemorySample::*field,
                const std::string& key, const std::string& unit, const std::string& what,
                const std::string& span)
{
    // A field whose first sample is negative gets no figures at all. The trace must hold at least
    // one sample, which the caller adds before its loop.
    if (trace.front().*field < 0)
        return;
    // At least one sample counts as a quarter, however short the trace. With 51 samples a quarter
    // is 12: indices 0 to 11 form the first and 39 to 50 the last.
    const size_t quarter = std::max<size_t>(1, trace.size() / 4);
    std::vector<double> first, last, all;
    for (size_t i = 0; i < trace.size(); ++i) {
        const double value = trace[i].*field;
        all.push_back(value);
        if (i < quarter)
            first.push_back(value);
        // Tested separately from the first quarter, because in a trace of one sample that sample
        // belongs to both and the growth is then 0.
        if (i >= trace.size() - quarter)
            last.push_back(value);
    }
    PrintFigure("memory." + key + ".growth", Summarize(last).median - Summarize(first).median, unit,
                what + ": growth, " + span);
    PrintFigure(
        "memory." + key + ".range",
        *std::max_element(all.begin(), all.end()) - *std::min_element(all.begin(), all.end()), unit,
        what + ": highest less lowest sample");
}

}  // namespace

// Samples the process once after start-up, once after the warm-up and then at even steps to the
// last frame. The same trace serves every field, so the figures describe the same moments of one
// run.
int RunMemoryBench(int argc, char** argv)
{
    const int frames = IntOption(argc, argv, "--frames", 100000);
    const int samples = std::max(2, IntOption(argc, argv, "--samples", 50));
    // The first frames translate shaders and fill caches; growth is measured
    // from here on.
    const int warmUpFrames = std::max(1, IntOption(argc, argv, "--warm-up", frames / 20));
    HWND window = OpenProgramWindow();
    if (!StartUpGraphics(window)) {
        PrintNote("memory bench: graphics start-up failed");
        return 1;
    }

    // Kept out of the trace, so that what the warm-up adds does not read as growth; it is only the
    // base of the start-up ratio.
    const MemorySample afterStartUp = SampleProcess();
    StepFrames(warmUpFrames);
    std::vector<MemorySample> trace;
    trace.reserve(static_cast<size_t>(samples) + 2);
    trace.push_back(SampleProcess());
    // The division rounds down, so more samples than asked for can result: 95 frames for 30
    // samples give steps of 3 and 32 samples. The lower bound of 1 keeps the loop moving when
    // there are fewer frames than samples.
    const int framesPerSample = std::max(1, (frames - warmUpFrames) / samples);
    for (int frame = warmUpFrames; frame < frames; frame += framesPerSample) {
        // The last step is cut to the frames that remain, so a rounded step does not run past the
        // requested count.
        StepFrames(std::min(framesPerSample, frames - frame));
        trace.push_back(SampleProcess());
    }

    const std::string span =
        "frames " + std::to_string(warmUpFrames) + " to " + std::to_string(frames);
    PrintFigure("memory.frames", frames, "count",
                "frames run (" + std::to_string(trace.size()) + " samples after " +
                    std::to_string(warmUpFrames) + " warm-up frames)");
    PrintTrace(trace, &MemorySample::privateUsage, "private_usage", "bytes",
               "PrivateUsage (0 under Wine)", span);
    PrintTrace(trace, &MemorySample::privateCommitted, "private_committed", "bytes",
               "committed private memory", span);
    // Compares two single samples, not medians of quarters as the growth figures do, so a brief
    // rise at either end shows in it.
    PrintFigure("memory.private_committed.end_over_first",
                trace.back().privateCommitted / trace.front().privateCommitted, "x",
                "committed private memory, end / first sample");
    // Shows what the warm-up itself added: 60 MB after it against 50 MB after start-up gives 1.2.
    PrintFigure("memory.private_committed.first_over_start_up",
                trace.front().privateCommitted / afterStartUp.privateCommitted, "x",
                "committed private memory, after warm-up / after start-up");
    PrintTrace(trace, &MemorySample::unixAnonymous, "unix_anonymous", "bytes",
               "Unix anonymous resident memory", span);
    PrintTrace(trace, &MemorySample::handleCount, "handle_count", "count",
               "GetProcessHandleCount (0 under Wine)", span);
    PrintTrace(trace, &MemorySample::listedHandles, "listed_handles", "count",
               "handles in the system handle list", span);
    PrintTrace(trace, &MemorySample::unixDescriptors, "unix_descriptors", "count",
               "Unix file descriptors", span);

    ShutDownGraphics();
    CloseProgramWindow(window);
    return 0;
}
