#include "shell/FrameClock.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(FrameClock, SecondsPerCountIsTheSinglePrecisionReciprocal)
{
    FrameClock clock;
    clock.Start(10'000'000, 5);
    EXPECT_EQ(clock.secondsPerCount, 1.0f / 10'000'000.0f);
    EXPECT_EQ(clock.previousCount, 5);
}

TEST(FrameClock, PassesAddUpToTheTimeSinceTheLoopBeganAndOneTickGivesZero)
{
    FrameClock clock;
    clock.Start(10'000'000, 1'000);
    // Irregular passes, two of them within one tick.
    const int64_t passes[] = {1'000, 1'250, 1'250, 90'000, 90'001, 4'000'000, 10'001'000};
    double total = 0.0;
    for (int64_t now : passes) {
        const float elapsed = clock.ElapsedSeconds(now);
        if (now == clock.previousCount) {
            EXPECT_EQ(elapsed, 0.0f);
        }
        total += elapsed;
        clock.previousCount = now;
    }
    EXPECT_NEAR(total, 1.0, 1e-6);
}

TEST(FrameClock, ComputesInSinglePrecision)
{
    FrameClock clock;
    clock.Start(3, 0);
    const float expected = static_cast<float>(7.0) * (1.0f / 3.0f);
    EXPECT_EQ(clock.ElapsedSeconds(7), expected);
}
