/*
 * Turns counter readings into seconds: Start stores the length of one count, and ElapsedSeconds
 * scales a difference by it.
 */
#include "shell/FrameClock.h"

void FrameClock::Start(int64_t frequency, int64_t startCount)
{
    secondsPerCount = 1.0f / static_cast<float>(static_cast<double>(frequency));
    previousCount = startCount;
}

float FrameClock::ElapsedSeconds(int64_t now) const
{
    const int64_t counts = now - previousCount;
    return static_cast<float>(static_cast<double>(counts)) * secondsPerCount;
}
