/*
 * Keeps recent frame times in a ring, reduces the newest second of them to a rate, a median and a
 * slowest time, and prints these as text. Add overwrites the oldest time once the ring is full.
 * Summarize walks back from the newest and reorders only a scratch copy, so the ring stays in
 * order of arrival.
 */
#include "graphics/FrameStatistics.h"

#include <algorithm>
#include <cstdio>

void FrameTimes::Add(float seconds)
{
    // NaN fails the comparison too, so it is stored as 0 and cannot spoil the sums.
    seconds_[next_] = seconds > 0.0f ? seconds : 0.0f;
    next_ = (next_ + 1) % kCapacity;
    if (count_ < kCapacity)
        ++count_;
}

FrameTimeSummary FrameTimes::Summarize()
{
    FrameTimeSummary summary;
    double total = 0.0;
    size_t frames = 0;
    while (frames < count_ && total < 1.0) {
        // Adding kCapacity first keeps the unsigned index from wrapping: with next_ at 0, the
        // newest time is in slot 4095.
        const float time = seconds_[(next_ + kCapacity - 1 - frames) % kCapacity];
        scratch_[frames] = time;
        total += time;
        ++frames;
    }
    if (frames == 0)
        return summary;
    summary.frames = static_cast<uint32_t>(frames);
    summary.framesPerSecond = total > 0.0 ? static_cast<float>(frames / total) : 0.0f;
    summary.slowestSeconds = *std::max_element(scratch_, scratch_ + frames);
    // The middle one, or the mean of the two middle ones.
    float* middle = scratch_ + frames / 2;
    std::nth_element(scratch_, middle, scratch_ + frames);
    summary.medianSeconds = *middle;
    if (frames % 2 == 0)
        summary.medianSeconds = 0.5f * (*std::max_element(scratch_, middle) + *middle);
    return summary;
}

size_t FormatFrameStatistics(char* text, size_t size, const FrameTimeSummary& times,
                             const DisplayFacts& display, const FrameCounts& counts)
{
    if (size == 0)
        return 0;
    const int written = std::snprintf(
        text, size,
        "%.1f fps  %.2f ms median  %.2f ms slowest\n"
        "%u x %u %s\n"
        "objects %u of %u  triangles %llu  draw calls %u",
        static_cast<double>(times.framesPerSecond),
        static_cast<double>(times.medianSeconds) * 1000.0,
        static_cast<double>(times.slowestSeconds) * 1000.0, display.width, display.height,
        display.windowed ? "windowed" : "full screen", counts.objectsDrawn, counts.objectsInScene,
        static_cast<unsigned long long>(counts.triangles), counts.drawCalls);
    if (written < 0) {
        text[0] = '\0';
        return 0;
    }
    // snprintf returns the length of the uncut text, which can exceed the buffer.
    return std::min(static_cast<size_t>(written), size - 1);
}
