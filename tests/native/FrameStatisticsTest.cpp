/*
 * Feeds known frame times, figures and clock readings to the code that sums them up and formats
 * them, and compares the results with values worked out by hand. Frame times go in oldest first
 * through Add, and Summarize looks back from the newest until a second is filled or the frames run
 * out. The text and path functions write into the caller's buffer and return the number of
 * characters written, without the terminating zero.
 */
#include "graphics/FrameStatistics.h"
#include "graphics/ScreenshotName.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// frames_counted is how many of the newest frames the summary should rest on, which can be fewer
// than were added; the other figures follow from those frames alone.
struct SummaryCase {
    const char* name;
    std::vector<float> frames;  // oldest first
    uint32_t frames_counted;
    float median;
    float slowest;
    float framesPerSecond;
};

TEST(FrameTimes, SummarizeTheNewestFramesOfOneSecond)
{
    const SummaryCase cases[] = {
        {"none", {}, 0, 0.0f, 0.0f, 0.0f},
        {"one", {0.02f}, 1, 0.02f, 0.02f, 50.0f},
        {"odd count: the middle one", {0.01f, 0.05f, 0.02f}, 3, 0.02f, 0.05f, 1.0f / (0.08f / 3)},
        {"even count: the mean of the middle two",
         {0.01f, 0.04f, 0.02f, 0.03f},
         4,
         0.025f,
         0.04f,
         1.0f / 0.025f},
        // The old slow frame lies beyond the second that the newest 0.25 s
        // frames fill: the fourth of them reaches it.
        {"older than a second is left out",
         {0.9f, 0.25f, 0.25f, 0.25f, 0.25f},
         4,
         0.25f,
         0.25f,
         4.0f},
        // The frame that crosses the second counts.
        {"the frame across the second",
         {0.6f, 0.5f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f},
         6,
         0.1f,
         0.5f,
         6.0f / 1.0f},
        {"negative as zero", {-1.0f, 0.5f}, 2, 0.25f, 0.5f, 4.0f},
    };
    for (const SummaryCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto times = std::make_unique<FrameTimes>();
        for (float frame : c.frames)
            times->Add(frame);
        const FrameTimeSummary summary = times->Summarize();
        EXPECT_EQ(summary.frames, c.frames_counted);
        EXPECT_FLOAT_EQ(summary.medianSeconds, c.median);
        EXPECT_FLOAT_EQ(summary.slowestSeconds, c.slowest);
        // The rate is the frames over their summed time, not the reciprocal of the median: the odd
        // case gives 3 / 0.08 = 37.5, where its median of 0.02 would give 50.
        EXPECT_NEAR(summary.framesPerSecond, c.framesPerSecond, 1e-3f);
    }
}

TEST(FrameTimes, KeepTheNewestFramesWhenMoreThanTheRingHoldsFitASecond)
{
    auto times = std::make_unique<FrameTimes>();
    times->Add(0.5f);  // pushed out by the fast frames that follow
    // A full ring of 0.1 ms frames displaces the 0.5 s one. This needs kCapacity * 0.0001 to stay
    // within a second, or the summary would count fewer frames than the ring holds.
    for (size_t i = 0; i < FrameTimes::kCapacity; ++i)
        times->Add(0.0001f);
    const FrameTimeSummary summary = times->Summarize();
    EXPECT_EQ(summary.frames, FrameTimes::kCapacity);
    EXPECT_FLOAT_EQ(summary.slowestSeconds, 0.0001f);
    EXPECT_NEAR(summary.framesPerSecond, 10000.0f, 1.0f);
}

TEST(FrameStatisticsText, ThreeLinesWithEveryFigure)
{
    FrameTimeSummary times;
    times.frames = 60;
    times.framesPerSecond = 59.94f;
    times.medianSeconds = 0.016666f;
    times.slowestSeconds = 0.0182f;
    FrameCounts counts;
    counts.objectsInScene = 4096;
    counts.objectsDrawn = 1234;
    // Above 2^32, so a count cut to 32 bits would print 705032704.
    counts.triangles = 5000000000ull;
    counts.drawCalls = 1236;
    char text[256];
    const size_t length =
        FormatFrameStatistics(text, sizeof text, times, DisplayFacts{1280, 1024, false}, counts);
    const std::string expected =
        "59.9 fps  16.67 ms median  18.20 ms slowest\n"
        "1280 x 1024 full screen\n"
        "objects 1234 of 4096  triangles 5000000000  draw calls 1236";
    EXPECT_EQ(std::string(text), expected);
    EXPECT_EQ(length, expected.size());

    // Cut short, and always ended.
    char shortText[12];
    // Twelve bytes hold 11 characters and the zero; the length returned is that of the cut text,
    // unlike snprintf's.
    EXPECT_EQ(FormatFrameStatistics(shortText, sizeof shortText, times,
                                    DisplayFacts{640, 480, true}, counts),
              11u);
    EXPECT_EQ(std::string(shortText), "59.9 fps  1");
}

TEST(ScreenshotName, TheLocalTimeAndANumberFromTheSecondAttempt)
{
    LocalTime time;
    time.year = 2027;
    time.month = 1;
    time.day = 3;
    time.hour = 7;
    time.minute = 5;
    time.second = 9;
    const struct {
        uint32_t attempt;
        const char* path;
    } cases[] = {
        {1, "screenshots/MyGame-20270103-070509.png"},
        {2, "screenshots/MyGame-20270103-070509-2.png"},
        {1000, "screenshots/MyGame-20270103-070509-1000.png"},
    };
    // The first attempt has no suffix; later ones append their number without padding.
    for (const auto& c : cases) {
        char path[64];
        EXPECT_EQ(ScreenshotPath(path, sizeof path, time, c.attempt), std::strlen(c.path));
        EXPECT_STREQ(path, c.path);
    }
    char shortPath[8];
    EXPECT_EQ(ScreenshotPath(shortPath, sizeof shortPath, time, 1), 7u);
    EXPECT_STREQ(shortPath, "screens");
}

}  // namespace
