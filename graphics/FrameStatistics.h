#pragma once
// The figures that F1 shows over the frame: the frame times of the last
// second, kept in a fixed ring, their median and slowest, and the text of
// the statistics, formatted into a fixed buffer. Nothing here allocates.
// Portable: the times come in as seconds, the facts of the display as
// numbers.
#include "graphics/FrameCounts.h"

#include <cstddef>
#include <cstdint>

struct FrameTimeSummary {
    uint32_t frames = 0;           // frames within the last second
    float framesPerSecond = 0.0f;  // those frames over the time that they took
    float medianSeconds = 0.0f;
    float slowestSeconds = 0.0f;
};

// The frame times of the last second (or of the last kCapacity frames, when
// more than that many fit into a second).
class FrameTimes {
public:
    static constexpr size_t kCapacity = 4096;

    // One frame of `seconds`; a negative time counts as 0.
    void Add(float seconds);
    // The newest frames whose times add up to one second, the one that
    // crosses the second included; all frames when they add up to less.
    FrameTimeSummary Summarize();

private:
    float seconds_[kCapacity] = {};
    float scratch_[kCapacity] = {};
    size_t next_ = 0;
    size_t count_ = 0;
};

struct DisplayFacts {
    uint32_t width = 0;  // the back buffer's
    uint32_t height = 0;
    bool windowed = true;
};

constexpr int kFrameStatisticsLines = 3;

// Three lines into `text` (cut at `size` - 1 characters, always ended):
//   "60.0 fps  16.67 ms median  18.20 ms slowest"
//   "640 x 480 windowed" (or "full screen")
//   "objects 3 of 3  triangles 12345  draw calls 5"
// Returns the length written.
size_t FormatFrameStatistics(char* text, size_t size, const FrameTimeSummary& times,
                             const DisplayFacts& display, const FrameCounts& counts);
