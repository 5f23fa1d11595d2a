#include "graphics/WatchFolders.h"

#include "tests/native/support/NotifiedWatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

const FileFacts kLoaded{true, 1000, 64};

// The files that a notification of `name` in `folder` makes due at once.
std::vector<size_t> TouchedBy(ContentWatch& watch, const WatchFolders& folders,
                              const std::string& folder, const char* name)
{
    for (size_t f = 0; f < folders.FolderCount(); ++f)
        if (folders.Folder(f) == folder)
            folders.TouchNamed(watch, f, name, std::strlen(name), 100);
    size_t due[ContentWatch::kMaxDueLooks];
    // Only touched files are due at 100: the round's first looks came at 0.
    const int count = watch.DueLooks(100, due);
    std::vector<size_t> files(due, due + count);
    for (size_t file : files)
        watch.Looked(file, kLoaded, 100);
    return files;
}

}  // namespace

TEST(WatchFolders, ANotificationFindsTheWatchedFilesOfItsName)
{
    ContentWatch watch = NotifiedWatch({"data/cat.mesh", "data/Stone.dds", "scene.lua",
                                        "data\\STONE.DDS", "textures/stone.dds", "Data/wood.dds"},
                                       kLoaded);
    WatchFolders folders;
    EXPECT_TRUE(folders.Update(watch));
    ASSERT_EQ(folders.FolderCount(), 3u) << "data, . and textures";
    EXPECT_EQ(folders.Folder(0), "data");
    EXPECT_EQ(folders.Folder(1), ".");
    struct Case {
        const char* folder;
        const char* name;
        std::vector<size_t> files;
    };
    const Case cases[] = {
        // Two spellings of one file are one entry of the watch.
        {"data", "cat.mesh", {0}},      {"data", "stone.dds", {1}}, {"data", "STONE.dds", {1}},
        {"data", "stone.dd", {}},       {"data", "stone.ddsx", {}}, {".", "scene.lua", {2}},
        {"textures", "stone.dds", {3}}, {"data", "wood.dds", {4}},
    };
    for (const Case& c : cases) {
        std::vector<size_t> files = TouchedBy(watch, folders, c.folder, c.name);
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files, c.files) << c.folder << "/" << c.name;
    }
}

TEST(WatchFolders, FoldersKeepTheirIndicesWhileTheWatchGrowsAndAreMadeAnewAfterAClear)
{
    ContentWatch watch;
    watch.Watch("data/a.mesh", kLoaded, 0);
    WatchFolders folders;
    EXPECT_TRUE(folders.Update(watch));
    EXPECT_FALSE(folders.Update(watch));
    watch.Watch("data/b.mesh", kLoaded, 0);
    watch.Watch("more/c.mesh", kLoaded, 0);
    EXPECT_FALSE(folders.Update(watch));
    ASSERT_EQ(folders.FolderCount(), 2u);
    EXPECT_EQ(folders.Folder(0), "data");
    EXPECT_EQ(folders.Folder(1), "more");
    // Cleared and filled again with more files than before.
    watch.Clear();
    for (const char* path : {"other/a", "other/b", "other/c", "other/d"})
        watch.Watch(path, kLoaded, 0);
    EXPECT_TRUE(folders.Update(watch));
    ASSERT_EQ(folders.FolderCount(), 1u);
    EXPECT_EQ(folders.Folder(0), "other");
    // Lost notifications: every file of the folder is looked at.
    folders.TouchAll(watch, 0, 100);
    size_t due[ContentWatch::kMaxDueLooks];
    EXPECT_EQ(watch.DueLooks(100, due), 4);
}

// Files dropped from the watch move the others' indices: the folders stay
// as they are, so that their notifications go on, and find the files that
// are left under their new indices.
TEST(WatchFolders, FilesDroppedFromTheWatchAreFoundAgainInTheSameFolders)
{
    ContentWatch watch =
        NotifiedWatch({"data/a.mesh", "more/b.mesh", "data/c.mesh", "data/d.mesh"}, kLoaded);
    WatchFolders folders;
    EXPECT_TRUE(folders.Update(watch));
    watch.KeepOnly({false, false, true, true});
    EXPECT_FALSE(folders.Update(watch)) << "the folders keep their indices";
    ASSERT_EQ(folders.FolderCount(), 2u);
    EXPECT_EQ(folders.Folder(0), "data");
    EXPECT_EQ(TouchedBy(watch, folders, "data", "d.mesh"), std::vector<size_t>{1});
    EXPECT_EQ(TouchedBy(watch, folders, "data", "a.mesh"), std::vector<size_t>{});
    EXPECT_EQ(TouchedBy(watch, folders, "more", "b.mesh"), std::vector<size_t>{});
}
