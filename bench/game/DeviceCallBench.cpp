// Device calls per frame, against the calls that change something, and heap
// allocations over many frames.
#include "bench/common/FigureLog.h"
#include "bench/game/BenchSupport.h"
#include "bench/game/Benches.h"
#include "bench/probes/DeviceCallCounter.h"
#include "bench/probes/DeviceMethods.h"
#include "bench/probes/ImportCallCounter.h"
#include "graphics/GraphicsContext.h"
#include "shell/GraphicsStartUp.h"
#include "testsupport/AllocationCounter.h"

#include <cstdio>

namespace {

// %g drops trailing zeros, so 250 calls over 100 frames read "2.5" and 300 read "3".
std::string PerFrame(uint64_t calls, int frames)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(calls) / frames);
    return text;
}

}  // namespace

// Runs two measurements on one device: first the calls through its method table and the watched
// imports, then heap allocations with the call counter gone. Only a failed graphics start-up
// returns 1; a counter that cannot be used costs its own figures and leaves a note.
int RunDeviceCallBench(int argc, char** argv)
{
    const int countedFrames = IntOption(argc, argv, "--frames", 100);
    const int allocationFrames = IntOption(argc, argv, "--allocation-frames", 1000);
    const std::string size = SizeLabel();

    HWND window = OpenProgramWindow();
    if (!StartUpGraphics(window)) {
        PrintNote("call bench: graphics start-up failed");
        return 1;
    }

    if (!DeviceCallCounter::Attach(g_graphics.device)) {
        PrintNote("call bench: the device call counter could not attach");
    } else {
        // From the third frame on, every state the frame sets has been seen.
        StepFrames(3);
        // Zeroing here keeps the warm-up frames' calls, which set many states for the first time,
        // out of the per-frame averages.
        DeviceCallCounter::ResetCounts();
        for (const char* dll : {"d3dx9_43.dll", "d3d9.dll", "user32.dll", "kernel32.dll"})
            ImportCallCounter::Watch(dll);
        ImportCallCounter::ResetCounts();
        // Without pumping messages, the calls counted are the program's alone.
        StepFrames(countedFrames, Messages::Leave);
        // Watching ends before any figure is built or printed, so that the reporting's own library
        // calls are not counted. The counts are still read further down.
        ImportCallCounter::Unwatch();
        uint64_t program = 0, throughD3dx = 0, internal = 0, redundant = 0;
        for (int slot = 0; slot < DEVICE_METHOD_COUNT; ++slot) {
            const uint64_t p = DeviceCallCounter::Calls(slot, DeviceCaller::Program);
            const uint64_t d = DeviceCallCounter::Calls(slot, DeviceCaller::D3dx);
            const uint64_t r = DeviceCallCounter::RedundantCalls(slot);
            // Calls that Direct3D makes itself are summed apart: they enter neither the total nor
            // the redundant share's base, and a method that only Direct3D called gets no figure.
            program += p;
            throughD3dx += d;
            internal += DeviceCallCounter::Calls(slot, DeviceCaller::Direct3d);
            redundant += r;
            if (p + d == 0)
                continue;
            const std::string name = DeviceMethodName(slot);
            // The value joins both callers and the label splits them: 300 program calls and 100 by
            // D3DX over 100 frames print 4, with "3 program, 1 D3DX".
            PrintFigure("calls.method." + name, static_cast<double>(p + d) / countedFrames, "count",
                        name + " per frame (" + PerFrame(p, countedFrames) + " program, " +
                            PerFrame(d, countedFrames) + " D3DX; " + PerFrame(r, countedFrames) +
                            " redundant)");
        }
        const uint64_t total = program + throughD3dx;
        PrintFigure("calls.per_frame", static_cast<double>(total) / countedFrames, "count",
                    "device calls per frame (" + PerFrame(program, countedFrames) +
                        " by the program, " + PerFrame(throughD3dx, countedFrames) +
                        " by D3DX constant tables)");
        // Needed calls are what remains after the redundant ones. With 5000 calls in 100 frames,
        // 1000 of them redundant, this prints 40 and the ratio below is 5000 / 4000 = 1.25.
        PrintFigure("calls.needed_per_frame",
                    static_cast<double>(total - redundant) / countedFrames, "count",
                    "device calls per frame that change state, draw or frame");
        // With no calls, or only redundant ones, the divisor would be zero, so the ratio is given
        // as 0.
        PrintFigure("calls.per_frame_over_needed",
                    total == redundant
                        ? 0.0
                        : static_cast<double>(total) / static_cast<double>(total - redundant),
                    "x", "device calls / calls needed");
        // Imports are reported per function, and those that the counted frames did not call are
        // left out.
        for (int i = 0; i < ImportCallCounter::WatchedCount(); ++i) {
            const uint64_t calls = ImportCallCounter::Calls(i);
            if (calls == 0)
                continue;
            const std::string name = ImportCallCounter::WatchedFunction(i);
            PrintFigure("calls.import." + name, static_cast<double>(calls) / countedFrames, "count",
                        name + " per frame (" + ImportCallCounter::WatchedDll(i) + ")");
        }
        if (internal)
            PrintNote("call bench: Direct3D made " + PerFrame(internal, countedFrames) +
                      " calls of its own per frame through the table (not counted above)");
        // Detached before the allocation frames, so that they run on the device's own methods.
        DeviceCallCounter::Detach();
    }

    // Without the wrapper a count would say nothing about malloc, so a note takes the figure's
    // place.
    if (!AllocationCounter::IsWired()) {
        PrintNote("call bench: malloc is not wrapped in this link; no allocation figure");
    } else {
        // Two uncounted frames let anything allocated once after the change of set-up happen
        // before counting starts.
        StepFrames(2);
        AllocationCounter::Start();
        // Messages are pumped here, unlike in the counted call frames, so allocations made while
        // handling them are included.
        StepFrames(allocationFrames);
        // Counting stops before the key and label are built, since those strings allocate too.
        const AllocationCounts counts = AllocationCounter::Stop();
        // This is the total for the whole run, not a mean per frame, so even one allocation in
        // 1000 frames shows as 1. The frame count is part of the key, as in "alloc.frames_1000",
        // which keeps runs of different length apart.
        PrintFigure("alloc.frames_" + std::to_string(allocationFrames),
                    static_cast<double>(counts.Total()), "count",
                    "heap allocations in " + std::to_string(allocationFrames) + " frames (" +
                        std::to_string(counts.malloc) + " malloc, " +
                        std::to_string(counts.calloc) + " calloc, " +
                        std::to_string(counts.realloc) + " realloc, " +
                        std::to_string(counts.operatorNew) + " new)");
    }

    // The device was made for this window, so graphics go first and the window after.
    ShutDownGraphics();
    CloseProgramWindow(window);
    return 0;
}
