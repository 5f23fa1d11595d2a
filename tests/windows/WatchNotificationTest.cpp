// The watch told of changes by the folders' notifications, on the real file
// system: a save among thousands of watched files is found by its
// notification, not by the round of looks; nothing that a folder reports is
// lost without a word, and a save still loads after a burst that overflows
// the notifications, or in a folder that gives none.
#include "files/FileStat.h"
#include "graphics/ContentNotifications.h"
#include "graphics/ContentWatch.h"
#include "graphics/FolderChanges.h"
#include "testsupport/WorkingFolder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <set>
#include <string>

namespace {

// The frame loop's use of the watch on a made-up clock of 16 ms a frame.
// The notifications come on the system's own time: each frame also sleeps
// a little, so that they are not all read in one frame.
class WatchedFiles {
public:
    // `files` files in `folder`, each watched, and their first looks.
    WatchedFiles(const std::string& folder, int files)
    {
        folder_.MakeFolder(folder);
        for (int i = 0; i < files; ++i) {
            const std::string path = Path(folder, i);
            folder_.Write(path, "one");
            watch_.Watch(path, StatFile(path.c_str()), 0);
        }
        for (int frame = 0; frame < 8; ++frame)
            Frame();
        ready_.clear();
    }

    static std::string Path(const std::string& folder, int i)
    {
        return folder + "/f" + std::to_string(i) + ".mesh";
    }

    // One frame: a ready file is loaded at once.
    void Frame()
    {
        now_ += 16;
        notifications_.Follow(watch_, now_);
        size_t due[ContentWatch::kMaxDueLooks];
        const int count = watch_.DueLooks(now_, due);
        for (int i = 0; i < count; ++i) {
            const FileFacts facts = StatFile(watch_.Path(due[i]).c_str());
            watch_.Looked(due[i], facts, now_, WrittenMsAgo(facts));
            if (watch_.IsReady(due[i])) {
                ready_.insert(due[i]);
                watch_.Handled(due[i]);
            }
        }
        Sleep(2);
    }

    // Frames until file `index` has been loaded, at most `limit`; -1 if never.
    int FramesUntilReady(size_t index, int limit)
    {
        for (int frame = 1; frame <= limit; ++frame) {
            Frame();
            if (ready_.count(index))
                return frame;
        }
        return -1;
    }

    const WorkingFolder& Folder() const { return folder_; }
    ContentWatch& Watch() { return watch_; }

private:
    WorkingFolder folder_;
    ContentWatch watch_;
    ContentNotifications notifications_;
    std::set<size_t> ready_;
    int64_t now_ = 0;
};

// Every name that the notifications of one folder hand on, and whether
// they said some were lost.
struct Recorder final : FolderChanges::Visitor {
    std::set<std::string> names;
    bool lost = false;
    void Named(size_t, const char* name, size_t length) override
    {
        names.insert(std::string(name, length));
    }
    void Lost(size_t, bool) override { lost = true; }
};

}  // namespace

// With 8192 files a round of looks, 4 a frame, takes 2048 frames: a save is
// found by its notification within a few, however many files are watched.
TEST(WatchNotifications, ASaveAmongManyFilesIsFoundByItsNotification)
{
    for (const int files : {1, 512, 8192}) {
        SCOPED_TRACE(testing::Message() << files << " files");
        WatchedFiles watched("watched", files);
        const int saved = files / 2;
        watched.Folder().Write(WatchedFiles::Path("watched", saved), "two, longer");
        // The notification arrives within a few frames of real time; then
        // two looks 100 ms apart on the frames' clock, or one if the write
        // time has held for 100 ms already by then.
        const int frames = watched.FramesUntilReady(saved, 200);
        ASSERT_GT(frames, 0);
        EXPECT_LT(frames, 100);
    }
}

TEST(WatchNotifications, AFolderReportsEveryNameOrSaysThatSomeWereLost)
{
    WorkingFolder folder;
    folder.MakeFolder("burst");
    FolderChanges changes;
    ASSERT_TRUE(changes.Add("burst"));
    ASSERT_TRUE(changes.IsNotifying(0));
    // Far more than the buffer holds, before any poll.
    constexpr int kFiles = 3000;
    for (int i = 0; i < kFiles; ++i)
        folder.Write("burst/b" + std::to_string(i), "x");
    Recorder recorder;
    // The last notifications may come a little after the last write; each
    // poll takes what has come.
    for (int poll = 0; poll < 200 && !recorder.lost && recorder.names.size() < kFiles; ++poll) {
        changes.Poll(recorder);
        Sleep(10);
    }
    EXPECT_TRUE(recorder.lost || recorder.names.size() == size_t(kFiles))
        << recorder.names.size() << " names and no word of a loss";
    EXPECT_TRUE(changes.IsNotifying(0)) << "the folder goes on telling";
    // A missing folder gives none.
    EXPECT_FALSE(changes.Add("no such folder"));
    EXPECT_FALSE(changes.IsNotifying(1));
}

TEST(WatchNotifications, ASaveLoadsAfterABurstThatOverflowsTheNotifications)
{
    WatchedFiles watched("watched", 512);
    for (int i = 0; i < 3000; ++i)
        watched.Folder().Write("watched/burst" + std::to_string(i), "x");
    watched.Folder().Write(WatchedFiles::Path("watched", 100), "two, longer");
    // Lost notifications have every file of the folder looked at, 60 a frame.
    EXPECT_GT(watched.FramesUntilReady(100, 200), 0);
}

TEST(WatchNotifications, ASaveLoadsInAFolderThatGivesNoNotifications)
{
    WorkingFolder folder;
    ContentWatch watch;
    ContentNotifications notifications;
    // Its folder does not exist yet: no notifications, the quick round.
    const size_t file = watch.Watch("later/f.mesh", StatFile("later/f.mesh"), 0);
    size_t due[ContentWatch::kMaxDueLooks];
    bool ready = false;
    for (int64_t now = 16; now < 2000 && !ready; now += 16) {
        notifications.Follow(watch, now);
        if (now == 160) {
            folder.MakeFolder("later");
            folder.Write("later/f.mesh", "new");
        }
        for (int i = 0, n = watch.DueLooks(now, due); i < n; ++i)
            watch.Looked(due[i], StatFile(watch.Path(due[i]).c_str()), now);
        ready = watch.IsReady(file);
    }
    EXPECT_TRUE(ready);
}
