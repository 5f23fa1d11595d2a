/*
 * Checks that different spellings of one path count as one file. FoldedPathKey is tested by itself
 * first, both for spellings that must meet and for names that must stay apart. The scene's file
 * lists and the content watch are then given several spellings and must answer each with the index
 * of the first.
 */
#include "files/PathKey.h"
#include "graphics/ContentWatch.h"
#include "graphics/SceneDescription.h"

#include <gtest/gtest.h>

#include <string>

TEST(FoldedPathKey, SpellingsOfOnePathGiveOneKey)
{
    // A ".." removes the folder before it. At the start of a relative path it has nothing to
    // remove and stays, so a/../../b is ../b, while at a root it is dropped, so /../x is /x. A
    // drive without a slash, as in C:cat, gets none added.
    const struct {
        const char* path;
        const char* key;
    } cases[] = {
        {"data/cat.mesh", "data/cat.mesh"},
        {"DATA/CAT.MESH", "data/cat.mesh"},
        {"data\\cat.mesh", "data/cat.mesh"},
        {"./data/cat.mesh", "data/cat.mesh"},
        {"data//./cat.mesh", "data/cat.mesh"},
        {"data/sub/../cat.mesh", "data/cat.mesh"},
        {"data/cat.mesh/", "data/cat.mesh"},
        {"../data/cat.mesh", "../data/cat.mesh"},
        {"a/../../b", "../b"},
        {"..\\..\\b", "../../b"},
        {"/../x", "/x"},
        {"\\\\share\\Data", "/share/data"},
        {"C:\\Data\\..\\..\\Cat.mesh", "c:/cat.mesh"},
        {"C:cat", "c:cat"},
        {"", "."},
        {"./", "."},
        {"a/..", "."},
        // Only A to Z fold: a byte of a UTF-8 name stays, so that no two names
        // become one by accident.
        {"\xC3\x89t\xC3\xA9/X", "\xC3\x89t\xC3\xA9/x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FoldedPathKey(c.path), c.key) << c.path;
}

TEST(FoldedPathKey, DifferentFilesKeepDifferentKeys)
{
    const char* const paths[] = {"data/cat.mesh",   "data/cat.mes",     "data/cat.mesh.",
                                 "cat.mesh",        "../data/cat.mesh", "/data/cat.mesh",
                                 "c:data/cat.mesh", "data/cat_mesh"};
    // Tries each pair in both orders and skips a path against itself.
    for (const char* a : paths) {
        for (const char* b : paths) {
            if (a != b) {
                EXPECT_NE(FoldedPathKey(a), FoldedPathKey(b)) << a << " and " << b;
            }
        }
    }
}

// The scene's lists and the watch hold each file once, at its first spelling.
TEST(SameFile, TheScenesListsAndTheWatchHoldEachFileOnce)
{
    const char* const spellings[] = {"data/cat.mesh", "Data/cat.mesh", "DATA\\CAT.MESH",
                                     "./data/cat.mesh", "data/x/../cat.mesh"};
    SceneDescription scene;
    ContentWatch watch;
    for (const char* path : spellings) {
        EXPECT_EQ(scene.AddMeshFile(path), 0u) << path;
        EXPECT_EQ(scene.AddMaterialFile(path), 0u) << path;
        // Watching a file again returns the index it already has instead of adding an entry.
        EXPECT_EQ(watch.Watch(path, {true, 1, 1}, 0), 0u) << path;
        EXPECT_EQ(scene.FindMeshFile(path), 0u) << path;
        EXPECT_EQ(watch.Find(path), 0u) << path;
    }
    EXPECT_EQ(scene.meshFiles, std::vector<std::string>{"data/cat.mesh"});
    EXPECT_EQ(scene.materialFiles, std::vector<std::string>{"data/cat.mesh"});
    EXPECT_EQ(watch.FileCount(), 1u);
    EXPECT_EQ(watch.Path(0), "data/cat.mesh");
    EXPECT_EQ(scene.AddMeshFile("data/dog.mesh"), 1u);
    // The mesh list alone was given this file, so neither the material list nor the watch may know
    // it.
    EXPECT_EQ(scene.FindMaterialFile("data/dog.mesh"), kNoSceneFile);
    EXPECT_EQ(watch.Find("data/dog.mesh"), ContentWatch::kNotWatched);
}

// Dropping files moves the others down: every spelling still finds its file.
TEST(SameFile, TheWatchFindsEverySpellingAfterFilesAreDropped)
{
    ContentWatch watch;
    watch.Watch("data/a.mesh", {true, 1, 1}, 0);
    watch.Watch("data/b.mesh", {true, 1, 1}, 0);
    // One flag for each file by index: a is dropped, and b moves from 1 to 0.
    watch.KeepOnly({false, true});
    EXPECT_EQ(watch.Find("DATA\\B.MESH"), 0u);
    EXPECT_EQ(watch.Find("data/a.mesh"), ContentWatch::kNotWatched);
    // A different stamp does not make it a new file; the index is still the one b moved to.
    EXPECT_EQ(watch.Watch("./data/b.mesh", {true, 2, 2}, 0), 0u);
    // A dropped file is taken as new and goes to the end, after b.
    EXPECT_EQ(watch.Watch("Data/A.mesh", {true, 1, 1}, 0), 1u);
}
