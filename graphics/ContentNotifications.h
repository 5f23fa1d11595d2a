#pragma once
// The watch (ContentWatch.h) told which files something touched: the change
// notifications of the folders that hold its files (FolderChanges.h), found
// by name (WatchFolders.h). A folder that gives none keeps its files in the
// watch's quick round; one whose notifications were lost has all its files
// looked at.
#include "files/FileStat.h"
#include "graphics/ContentWatch.h"
#include "graphics/FolderChanges.h"
#include "graphics/WatchFolders.h"

#include <cstdint>

class ContentNotifications final : private FolderChanges::Visitor {
public:
    // Once a frame, before the watch's DueLooks: follows the watch's list
    // (opening the notifications of new folders, which allocates) and
    // touches what the notifications name. Never waits.
    void Follow(ContentWatch& watch, int64_t nowMs);
    void Clear();

private:
    void Named(size_t folder, const char* name, size_t length) override;
    void Lost(size_t folder, bool ended) override;

    WatchFolders folders_;
    FolderChanges changes_;
    ContentWatch* watch_ = nullptr;
    int64_t nowMs_ = 0;
    uint64_t revision_ = UINT64_MAX;  // of the watch's list, when last followed
};

// How long before now the file system says the file was last written, in
// milliseconds, for ContentWatch::Looked; -1 for a missing file or a time
// ahead of the system's clock.
int64_t WrittenMsAgo(const FileFacts& facts);
