#include "graphics/ContentWatch.h"

#include "tests/native/support/NotifiedWatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

FileFacts Present(uint64_t time, uint64_t size)
{
    return {true, time, size};
}

const FileFacts kMissing{false, 0, 0};
// The time is the file's own stamp, on a different scale from Look::atMs, which starts at 0. Cases
// change one field at a time against these values: 1001 with 64 differs in time alone, 1000 with
// 65 in size alone.
const FileFacts kLoaded = Present(1000, 64);

// One step of a case. readyAfter is checked straight after the look and before handleAfter takes
// effect, so a row with both true means ready first, then handled.
struct Look {
    int64_t atMs;
    FileFacts facts;
    bool readyAfter;
    bool handleAfter = false;  // the reload tries the ready version at once
};

struct Case {
    const char* name;
    std::vector<Look> looks;
};

}  // namespace

// One file, loaded as kLoaded at time 0, and what each look makes of it.
TEST(ContentWatch, AFileIsReadyOnceANewVersionHasHeldForAHundredMilliseconds)
{
    // Differing facts restart the wait. For the growing file, the looks at 50, 150 and 250 each
    // bring new facts, so the 100 ms count from 250 and it is ready at 350. A look that finds the
    // loaded facts again cancels the wait. In the refused case Handled at 150 settles the version
    // (2000, 5), so the look at 900 stays unready although those facts have held far longer than
    // 100 ms.
    const Case cases[] = {
        {"unchanged, looked at for a second",
         {{0, kLoaded, false},
          {50, kLoaded, false},
          {500, kLoaded, false},
          {1000, kLoaded, false}}},
        {"saved once: the same facts 100 ms apart",
         {{50, Present(2000, 80), false}, {150, Present(2000, 80), true}}},
        {"99 ms apart is not enough; a look at 100 is",
         {{50, Present(2000, 80), false},
          {149, Present(2000, 80), false},
          {150, Present(2000, 80), true}}},
        {"a file still growing is never read half-written",
         {{50, Present(2000, 10), false},
          {150, Present(2050, 20), false},
          {250, Present(2100, 30), false},
          {350, Present(2100, 30), true}}},
        {"the size alone changes",
         {{50, Present(1000, 65), false}, {150, Present(1000, 65), true}}},
        {"the time alone changes",
         {{50, Present(1001, 64), false}, {150, Present(1001, 64), true}}},
        {"written in two steps a second apart: the first step is a version of its own",
         {{50, Present(2000, 30), false},
          {150, Present(2000, 30), true, true},
          {1050, Present(3000, 64), false},
          {1150, Present(3000, 64), true}}},
        {"deleted: missing for 100 ms is a version",
         {{50, kMissing, false}, {150, kMissing, true}}},
        {"deleted and put back as it was before it settled: nothing to load",
         {{50, kMissing, false}, {100, kLoaded, false}, {200, kLoaded, false}}},
        {"deleted, tried, then back as it was: loaded again",
         {{50, kMissing, false},
          {150, kMissing, true, true},
          {200, kMissing, false},
          {300, kLoaded, false},
          {400, kLoaded, true}}},
        {"a refused version is not tried again; the next save is",
         {{50, Present(2000, 5), false},
          {150, Present(2000, 5), true, true},
          {200, Present(2000, 5), false},
          {900, Present(2000, 5), false},
          {1000, Present(2100, 64), false},
          {1100, Present(2100, 64), true}}},
        {"changed back to the loaded version before it settled",
         {{50, Present(2000, 80), false}, {100, kLoaded, false}, {200, kLoaded, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContentWatch watch;
        const size_t file = watch.Watch("data/stone.mat.lua", kLoaded, 0);
        for (const Look& look : c.looks) {
            watch.Looked(file, look.facts, look.atMs);
            EXPECT_EQ(watch.IsReady(file), look.readyAfter) << "after the look at " << look.atMs;
            // With a single file watched, the summary over all files has to agree with that file's
            // own state.
            EXPECT_EQ(watch.AnyReady(), look.readyAfter);
            if (look.handleAfter)
                watch.Handled(file);
        }
    }
}

TEST(ContentWatch, MissingFilesAreAlikeWhateverTheirOtherFields)
{
    // The outer parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ((FileFacts{false, 5, 6}), kMissing);
    // An empty file with a zero time still exists, so it must not pass for a deleted one.
    EXPECT_NE(Present(0, 0), kMissing);
    EXPECT_NE(Present(1, 2), Present(1, 3));
    EXPECT_NE(Present(1, 2), Present(2, 2));
}

TEST(ContentWatch, APathWatchedTwiceKeepsItsIndexAndState)
{
    ContentWatch watch;
    const size_t shader = watch.Watch("data/MeshFragmentShader.shd", kLoaded, 0);
    watch.Looked(shader, Present(2000, 80), 50);
    watch.Looked(shader, Present(2000, 80), 150);
    // A second material naming the same program, loaded meanwhile.
    EXPECT_EQ(watch.Watch("data/MeshFragmentShader.shd", Present(2000, 80), 160), shader);
    EXPECT_EQ(watch.FileCount(), 1u);
    // The second Watch brought the very facts that are waiting to be loaded. Had they replaced the
    // loaded ones, the pending reload would be lost for the first material.
    EXPECT_TRUE(watch.IsReady(shader));
}

// Frames one millisecond apart, each looking at what is due.
TEST(ContentWatch, LooksAreSpreadOverFramesAndEveryFileHasItsTurn)
{
    ContentWatch watch;
    constexpr int kFiles = 16;
    for (int i = 0; i < kFiles; ++i)
        watch.Watch("file" + std::to_string(i), kLoaded, 0);

    std::vector<int> looks(kFiles, 0);
    size_t due[ContentWatch::kMaxDueLooks];
    int busiestFrame = 0;
    for (int64_t now = 0; now < 10 * ContentWatch::kLookPeriodMs; ++now) {
        const int count = watch.DueLooks(now, due);
        busiestFrame = std::max(busiestFrame, count);
        for (int i = 0; i < count; ++i) {
            ++looks[due[i]];
            watch.Looked(due[i], kLoaded, now);
        }
    }
    // Sixteen files in 50 ms: never two in a frame of one millisecond.
    EXPECT_EQ(busiestFrame, 1);
    for (int i = 0; i < kFiles; ++i)
        EXPECT_EQ(looks[i], 10) << "file " << i;
}

TEST(ContentWatch, ALateFrameLooksAtAFewFilesAndTheNextFramesTakeTheRest)
{
    ContentWatch watch;
    constexpr int kFiles = 10;
    for (int i = 0; i < kFiles; ++i)
        watch.Watch("file" + std::to_string(i), kLoaded, 0);
    size_t due[ContentWatch::kMaxDueLooks];
    std::set<size_t> seen;
    int frames = 0;
    // A second with no frame: every file is due at once.
    for (int64_t now = 1000; seen.size() < kFiles && frames < 10; ++now, ++frames) {
        const int count = watch.DueLooks(now, due);
        EXPECT_LE(count, ContentWatch::kMaxLooksPerFrame);
        for (int i = 0; i < count; ++i) {
            EXPECT_TRUE(seen.insert(due[i]).second) << "file " << due[i] << " twice";
            watch.Looked(due[i], kLoaded, now);
        }
    }
    EXPECT_EQ(seen.size(), size_t(kFiles));
    EXPECT_EQ(frames, 3);
}

TEST(ContentWatch, AChangedFileIsLookedAtAgainWhenItCanBeStableAndNotWhileItWaits)
{
    ContentWatch watch;
    const size_t file = watch.Watch("data/cat.mesh", kLoaded, 0);
    size_t due[ContentWatch::kMaxDueLooks];
    ASSERT_EQ(watch.DueLooks(0, due), 1);
    watch.Looked(file, Present(2000, 80), 0);
    EXPECT_EQ(watch.DueLooks(99, due), 0);
    ASSERT_EQ(watch.DueLooks(100, due), 1);
    watch.Looked(file, Present(2000, 80), 100);
    ASSERT_TRUE(watch.IsReady(file));
    // Waiting for the reload: not looked at, however long it waits.
    EXPECT_EQ(watch.DueLooks(10'000, due), 0);
    watch.Handled(file);
    EXPECT_FALSE(watch.IsReady(file));
    EXPECT_EQ(watch.DueLooks(10'000, due), 1);
}

// A refused version is reported once it has held for a second from when it
// was first seen; a newer version first drops the report.
TEST(ContentWatch, ARefusedVersionIsReportedOnceItHasHeldForASecond)
{
    using Report = ContentWatch::Report;
    enum class Then { Nothing, Loaded, Refused, Reported };
    struct Step {
        int64_t atMs;
        FileFacts facts;
        Report after;
        Then then = Then::Nothing;
    };
    struct ReportCase {
        const char* name;
        std::vector<Step> steps;
    };
    const FileFacts piece1 = Present(2000, 100), piece2 = Present(2250, 200),
                    whole = Present(2500, 300);
    const ReportCase cases[] = {
        {"first seen at 50, refused at 150: due at the look at 1050, not at 1049",
         {{50, piece1, Report::None},
          {150, piece1, Report::None, Then::Refused},
          {200, piece1, Report::Waiting},
          {1049, piece1, Report::Waiting},
          {1050, piece1, Report::Due, Then::Reported},
          {1100, piece1, Report::Shown},
          {5000, piece1, Report::Shown, Then::Refused},
          {5050, piece1, Report::Shown}}},
        {"written in pieces 250 ms apart, the whole loads: never due",
         {{50, piece1, Report::None},
          {150, piece1, Report::None, Then::Refused},
          {300, piece2, Report::None},
          {400, piece2, Report::None, Then::Refused},
          {550, whole, Report::None},
          {650, whole, Report::None, Then::Loaded},
          {2000, whole, Report::None},
          {5000, whole, Report::None}}},
        {"the last piece refused too: due a second after it was first seen",
         {{50, piece1, Report::None},
          {150, piece1, Report::None, Then::Refused},
          {300, piece2, Report::None},
          {400, piece2, Report::None, Then::Refused},
          {1250, piece2, Report::Waiting},
          {1300, piece2, Report::Due}}},
        {"a deleted file that stays deleted is reported; one put back in time is not",
         {{50, kMissing, Report::None},
          {150, kMissing, Report::None, Then::Refused},
          {1050, kMissing, Report::Due, Then::Reported},
          {1100, kLoaded, Report::None},
          {1200, kLoaded, Report::None, Then::Loaded},
          {1300, kMissing, Report::None},
          {1400, kMissing, Report::None, Then::Refused},
          {1500, kLoaded, Report::None},
          {3000, kLoaded, Report::None}}},
        // A rebuild for another file's change finds this one at fault.
        {"refused as it stands, never changed: due a second after it was watched",
         {{50, kLoaded, Report::None, Then::Refused},
          {100, kLoaded, Report::Waiting},
          {1000, kLoaded, Report::Due}}},
        {"refused as it stands while a newer version is on its way: nothing to say",
         {{50, piece1, Report::None, Then::Refused},
          {100, piece1, Report::None},
          {1500, piece1, Report::None}}},
    };
    for (const ReportCase& c : cases) {
        SCOPED_TRACE(c.name);
        ContentWatch watch;
        const size_t file = watch.Watch("data/stone.dds", kLoaded, 0);
        for (const Step& step : c.steps) {
            watch.Looked(file, step.facts, step.atMs);
            EXPECT_EQ(watch.ReportOf(file), step.after) << "at " << step.atMs;
            switch (step.then) {
            case Then::Nothing:
                break;
            case Then::Loaded:
                ASSERT_TRUE(watch.IsReady(file)) << "at " << step.atMs;
                watch.Handled(file);
                break;
            case Then::Refused:
                watch.Refused(file);
                break;
            case Then::Reported:
                watch.Reported(file);
                break;
            }
        }
    }
}

namespace {

// A watch of `count` files whose folders tell of their changes, driven frame
// by frame as the frame loop drives it: file `saved` is written at
// `saveMs` to Present(2000, 80) and touched in the first frame after that;
// every other file stays as loaded. Returns when that file became ready
// (or -1), and the most looks any frame made.
struct SaveRun {
    int64_t readyMs = -1;
    int busiestFrame = 0;
};
SaveRun SaveAmong(size_t count, size_t saved, int64_t saveMs, int64_t frameMs, bool byItsTime)
{
    ContentWatch watch;
    for (size_t i = 0; i < count; ++i)
        watch.Watch("data/f" + std::to_string(i) + ".mesh", kLoaded, 0);
    for (size_t i = 0; i < count; ++i)
        watch.SetNotified(i, true, 0);
    SaveRun run;
    bool touched = false;
    size_t due[ContentWatch::kMaxDueLooks];
    for (int64_t now = 0; now < saveMs + 20 * frameMs + 1000; now += frameMs) {
        if (now >= saveMs && !touched) {
            watch.Touched(saved, now);
            touched = true;
        }
        const int looks = watch.DueLooks(now, due);
        run.busiestFrame = std::max(run.busiestFrame, looks);
        for (int i = 0; i < looks; ++i) {
            const bool isSaved = due[i] == saved && now >= saveMs;
            watch.Looked(due[i], isSaved ? Present(2000, 80) : kLoaded, now,
                         isSaved && byItsTime ? now - saveMs : -1);
        }
        if (watch.IsReady(saved)) {
            run.readyMs = now;
            break;
        }
    }
    return run;
}

}  // namespace

// A touched file is looked at in the next frame and loaded after the
// 100 ms rule, with 1 file or 8192, at 60 frames a second or at 0.3: then
// the file system's write time says it has held, and the first look that
// finds it is enough.
TEST(ContentWatch, ASaveIsReadyInTimeWhateverTheFilesAndTheFrameRate)
{
    struct DelayCase {
        size_t files;
        int64_t frameMs;
        bool byItsTime;
        int64_t latestMs;  // after the save
    };
    const DelayCase cases[] = {
        {1, 16, false, 100 + 2 * 16},    {512, 16, false, 100 + 2 * 16},
        {8192, 16, false, 100 + 2 * 16}, {8192, 16, true, 100 + 2 * 16},
        {8192, 3333, true, 3333},        {1, 3333, true, 3333},
    };
    for (const DelayCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.files << " files, a frame every " << c.frameMs << " ms"
                                        << (c.byItsTime ? ", write times known" : ""));
        // Just after a frame: the longest wait for the next one.
        const int64_t saveMs = (5000 / c.frameMs + 1) * c.frameMs + 1;
        const SaveRun run = SaveAmong(c.files, c.files / 2, saveMs, c.frameMs, c.byItsTime);
        ASSERT_GE(run.readyMs, saveMs);
        EXPECT_LE(run.readyMs - saveMs, c.latestMs);
        EXPECT_LE(run.busiestFrame, ContentWatch::kMaxLooksPerFrame + 1);
    }
    // Without the write time, a look that first finds the save waits for
    // the next one.
    const SaveRun slow = SaveAmong(1, 0, 5000, 3333, false);
    EXPECT_GT(slow.readyMs - 5000, 3333);
}

TEST(ContentWatch, AFreshWriteIsNotReadyByItsTimeAlone)
{
    ContentWatch watch;
    const size_t file = watch.Watch("data/cat.mesh", kLoaded, 0);
    watch.Looked(file, Present(2000, 80), 500, 99);
    EXPECT_FALSE(watch.IsReady(file));
    watch.Looked(file, Present(2000, 80), 550, 149);
    EXPECT_TRUE(watch.IsReady(file)) << "held 100 ms by its own time";
    // A deleted file has no time: two looks 100 ms apart, as ever.
    ContentWatch other;
    const size_t gone = other.Watch("data/cat.mesh", kLoaded, 0);
    other.Looked(gone, kMissing, 500, 10'000);
    EXPECT_FALSE(other.IsReady(gone));
}

// Files whose folder tells of changes are looked at by the round only about
// once a second; touched all at once (a notification buffer that
// overflowed), every one is looked at within a few frames, a bounded number
// a frame.
TEST(ContentWatch, NotifiedFilesAreLookedAtRarelyAndAllAtOnceWhenTouched)
{
    ContentWatch watch;
    constexpr size_t kFiles = 8192;
    for (size_t i = 0; i < kFiles; ++i)
        watch.Watch("data/f" + std::to_string(i) + ".mesh", kLoaded, 0);
    for (size_t i = 0; i < 8; ++i)
        watch.SetNotified(i, true, 0);
    size_t due[ContentWatch::kMaxDueLooks];
    std::vector<int> looks(kFiles, 0);
    for (int64_t now = 0; now < 10'000; now += 16) {
        const int count = watch.DueLooks(now, due);
        EXPECT_LE(count, ContentWatch::kMaxLooksPerFrame);
        for (int i = 0; i < count; ++i) {
            ++looks[due[i]];
            watch.Looked(due[i], kLoaded, now);
        }
    }
    // 625 frames of 4 looks: the round is far from done, but the quick round of
    // 8 files would have looked 200 times.
    for (size_t i = 0; i < 8; ++i)
        EXPECT_LE(looks[i], 1) << "file " << i;
    for (size_t i = 0; i < kFiles; ++i)
        watch.Touched(i, 10'000);
    std::vector<bool> seen(kFiles, false);
    size_t seenCount = 0;
    int frames = 0;
    for (int64_t now = 10'000; seenCount < kFiles && frames < 200; now += 16, ++frames) {
        const int count = watch.DueLooks(now, due);
        EXPECT_LE(count, ContentWatch::kMaxDueLooks);
        for (int i = 0; i < count; ++i) {
            seenCount += !seen[due[i]];
            seen[due[i]] = true;
            watch.Looked(due[i], kLoaded, now);
        }
    }
    EXPECT_EQ(seenCount, kFiles);
    EXPECT_LE(frames, static_cast<int>(kFiles / ContentWatch::kMaxTouchedLooksPerFrame) + 2);
}

// A refused version waits for its report through the looks that its time
// brings, not through a slow round.
TEST(ContentWatch, ARefusedVersionOfANotifiedFileIsReportedAfterASecond)
{
    ContentWatch watch;
    const size_t file = watch.Watch("data/stone.dds", kLoaded, 0);
    watch.SetNotified(file, true, 0);
    watch.Touched(file, 50);
    size_t due[ContentWatch::kMaxDueLooks];
    int64_t dueMs = -1;
    for (int64_t now = 50; now < 5000 && dueMs < 0; now += 16) {
        const int count = watch.DueLooks(now, due);
        for (int i = 0; i < count; ++i)
            watch.Looked(due[i], Present(2000, 5), now);
        if (watch.IsReady(file))
            watch.Refused(file);
        if (watch.AnyReportDue())
            dueMs = now;
    }
    EXPECT_GE(dueMs, 50 + ContentWatch::kReportMs);
    EXPECT_LE(dueMs, 50 + ContentWatch::kReportMs + 16);
}

// The safety net's looks of notified files keep their pace whatever the
// frame rate: a thousand frames a second look no more often than sixty.
TEST(ContentWatch, TheNotifiedFilesRoundKeepsItsPaceAtAnyFrameRate)
{
    for (const int64_t frameMs : {1, 16, 100}) {
        SCOPED_TRACE(testing::Message() << "a frame every " << frameMs << " ms");
        ContentWatch watch;
        for (int i = 0; i < 8192; ++i)
            watch.Watch("data/f" + std::to_string(i) + ".mesh", kLoaded, 0);
        for (size_t i = 0; i < watch.FileCount(); ++i)
            watch.SetNotified(i, true, 0);
        size_t due[ContentWatch::kMaxDueLooks];
        int looks = 0;
        for (int64_t now = 0; now < 10'000; now += frameMs) {
            const int count = watch.DueLooks(now, due);
            for (int i = 0; i < count; ++i)
                watch.Looked(due[i], kLoaded, now);
            if (now >= 5000)
                looks += count;
        }
        // Five seconds at one look every kNotifiedLookSpacingMs at most; at
        // 100 ms a frame, kMaxLooksPerFrame a frame.
        const int pace = static_cast<int>(5000 / ContentWatch::kNotifiedLookSpacingMs);
        const int perFrame = static_cast<int>(5000 / frameMs) * ContentWatch::kMaxLooksPerFrame;
        EXPECT_LE(looks, std::min(pace, perFrame) + ContentWatch::kMaxLooksPerFrame);
        EXPECT_GE(looks, std::min(pace, perFrame) / 2);
    }
}

// A reload asked for by name tries the version that the file holds, stable
// or not, and the same version once more when asked again.
TEST(ContentWatch, AVersionTakenNowIsTriedAtOnce)
{
    ContentWatch watch;
    const size_t file = watch.Watch("data/cat.mesh", kLoaded, 0);
    watch.Looked(file, Present(2000, 80), 50);
    watch.TakeNow(file, Present(2000, 80), 60);
    ASSERT_TRUE(watch.IsReady(file));
    watch.Refused(file);
    EXPECT_FALSE(watch.IsReady(file));
    EXPECT_EQ(watch.ReportOf(file), ContentWatch::Report::Waiting);
    watch.TakeNow(file, Present(2000, 80), 70);
    EXPECT_TRUE(watch.IsReady(file));
    EXPECT_EQ(watch.ReportOf(file), ContentWatch::Report::None);
    watch.Handled(file);
    // The version that it took is the loaded one now: a look finds nothing new.
    watch.Looked(file, Present(2000, 80), 200);
    watch.Looked(file, Present(2000, 80), 400);
    EXPECT_FALSE(watch.IsReady(file));
}

// Files that nothing names any more are dropped; the rest keep their order,
// their state and their turn.
TEST(ContentWatch, KeepOnlyDropsTheOthersAndTheRestKeepTheirState)
{
    ContentWatch watch;
    for (int i = 0; i < 5; ++i)
        watch.Watch("file" + std::to_string(i), kLoaded, 0);
    watch.Looked(3, Present(2000, 80), 10);
    watch.Looked(3, Present(2000, 80), 110);
    ASSERT_TRUE(watch.IsReady(3));
    const std::vector<size_t> moved = watch.KeepOnly({false, true, false, true, true});
    EXPECT_EQ(moved,
              (std::vector<size_t>{ContentWatch::kNotWatched, 0, ContentWatch::kNotWatched, 1, 2}));
    ASSERT_EQ(watch.FileCount(), 3u);
    EXPECT_EQ(watch.Path(0), "file1");
    EXPECT_EQ(watch.Path(1), "file3");
    EXPECT_EQ(watch.Path(2), "file4");
    EXPECT_TRUE(watch.IsReady(1));
    EXPECT_EQ(watch.Find("file3"), 1u);
    EXPECT_EQ(watch.Find("file0"), ContentWatch::kNotWatched);
    // Every kept file that is not waiting still has its turn.
    size_t due[ContentWatch::kMaxDueLooks];
    std::set<size_t> looked;
    for (int64_t now = 50; now < 200; ++now) {
        const int count = watch.DueLooks(now, due);
        for (int i = 0; i < count; ++i) {
            looked.insert(due[i]);
            watch.Looked(due[i], kLoaded, now);
        }
    }
    EXPECT_EQ(looked, (std::set<size_t>{0, 2}));
    EXPECT_TRUE(watch.KeepOnly({false, false, false}).size() == 3);
    EXPECT_EQ(watch.FileCount(), 0u);
    EXPECT_EQ(watch.DueLooks(1000, due), 0);
}

// The files that wait keep waiting under their new indices when others are
// dropped, and a dropped one is never due again; a version taken now waits
// for the reload like any ready one.
TEST(ContentWatch, KeepOnlyAndTakeNowKeepTheWaitingFilesInStep)
{
    ContentWatch watch =
        NotifiedWatch({"data/f0.mesh", "data/f1.mesh", "data/f2.mesh", "data/f3.mesh"}, kLoaded);
    size_t due[ContentWatch::kMaxDueLooks];
    watch.Touched(1, 100);
    watch.Touched(3, 100);
    watch.KeepOnly({true, false, true, true});
    ASSERT_EQ(watch.DueLooks(100, due), 1);
    EXPECT_EQ(due[0], 2u) << "data/f3.mesh, moved down by one";
    watch.Looked(due[0], kLoaded, 100);
    watch.TakeNow(0, Present(2000, 80), 110);
    EXPECT_TRUE(watch.AnyReady());
    EXPECT_EQ(watch.DueLooks(110, due), 0) << "ready: not looked at until handled";
    watch.Handled(0);
    EXPECT_FALSE(watch.AnyReady());
}
