#pragma once
// The folders that hold the watched files (ContentWatch.h), and the files of
// each by name, so that a change notification, which names a folder and a
// file in it, finds the watched files that it touched. Portable; how the
// notifications are read lives in FolderChanges.h.
//
// A path's folder is what comes before its last '/' or '\', "." for none;
// folders and names are told apart without regard to ASCII case, as the
// platform's file system does.
#include "graphics/ContentWatch.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class WatchFolders {
public:
    // Brought up to date with the watch's list, when it has changed since.
    // Folders keep their indices until the watch is cleared (the files are
    // found again when some were dropped, a folder left without files stays
    // till then); true when the list was built anew after a Clear and earlier
    // indices mean nothing now. Allocates only when the list has changed.
    bool Update(const ContentWatch& watch);

    size_t FolderCount() const { return folders_.size(); }
    const std::string& Folder(size_t folder) const { return folders_[folder].path; }

    // Every watched file in `folder` called `name` (`length` bytes, in the
    // narrow encoding of the paths) is touched at nowMs. Allocates nothing.
    void TouchNamed(ContentWatch& watch, size_t folder, const char* name, size_t length,
                    int64_t nowMs) const;
    // Every watched file in `folder`: what was lost is looked for.
    void TouchAll(ContentWatch& watch, size_t folder, int64_t nowMs) const;
    // The folder's files are told of, or no longer.
    void SetNotified(ContentWatch& watch, size_t folder, bool notified, int64_t nowMs) const;

private:
    struct Entry {
        std::string name;  // folded
        size_t file;       // in the watch
    };
    struct FolderFiles {
        std::string path;            // as the first path in it spells it
        std::string folded;          // for comparison
        std::vector<Entry> entries;  // sorted by name
    };
    size_t FindOrAddFolder(const std::string& path);

    std::vector<FolderFiles> folders_;
    size_t filesIndexed_ = 0;
    uint64_t revision_ = UINT64_MAX;
    uint64_t clearCount_ = UINT64_MAX;
};
