#pragma once
// The frame loop's timer, in the single-precision arithmetic the loop uses.
// Portable: counter values come in as plain 64-bit integers.
#include <cstdint>

struct FrameClock {
    float secondsPerCount = 0.0f;  // one counter tick in seconds
    int64_t previousCount = 0;     // counter at the previous idle pass, or at loop entry

    // frequency: counts per second, non-zero; startCount: the counter now.
    void Start(int64_t frequency, int64_t startCount);
    // Seconds since the previous pass for a pass that began at `now`. The
    // caller sets previousCount = now once the pass is done, so the time spent
    // inside passes is counted by the next one.
    float ElapsedSeconds(int64_t now) const;
};
