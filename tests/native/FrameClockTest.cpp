#include "shell/FrameClock.h"

#include "tests/native/support/FloatBits.h"

#include <gtest/gtest.h>

TEST(FrameClock, SecondsPerCountIsTheSinglePrecisionReciprocal)
{
    FrameClock clock;
    // 2^24 + 1 counts a second rounds to 2^24 as a float, whose reciprocal is
    // 2^-24; the reciprocal taken in double precision and then rounded would
    // be one step below it (0x337FFFFF).
    clock.Start(16'777'217, 5);
    EXPECT_EQ(Bits(clock.secondsPerCount), 0x33800000u);
    EXPECT_EQ(clock.previousCount, 5);
    // The 10 MHz of the platform's counter, where both ways agree.
    clock.Start(10'000'000, 0);
    EXPECT_EQ(Bits(clock.secondsPerCount), 0x33D6BF95u);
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
    // 7 times the float nearest 1/3; 7/3 in double precision, rounded once,
    // would be 0x40155555.
    EXPECT_EQ(Bits(clock.ElapsedSeconds(7)), 0x40155556u);
}
