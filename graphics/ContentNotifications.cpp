/*
 * Turns folder change notifications into touched files in the watch. Follow matches the folder
 * lists to the watch when its revision changes, then polls; Named and Lost use the watch and time
 * it stored.
 */
#include "graphics/ContentNotifications.h"

#include <windows.h>

void ContentNotifications::Follow(ContentWatch& watch, int64_t nowMs)
{
    watch_ = &watch;
    nowMs_ = nowMs;
    if (watch.Revision() != revision_) {
        revision_ = watch.Revision();
        if (folders_.Update(watch))
            changes_.Clear();
        // An index means the same folder in both lists, so only the folders that changes_ lacks
        // are added, in order.
        for (size_t folder = changes_.FolderCount(); folder < folders_.FolderCount(); ++folder)
            changes_.Add(folders_.Folder(folder));
        // New files in folders watched already are told of too.
        for (size_t folder = 0; folder < folders_.FolderCount(); ++folder)
            folders_.SetNotified(watch, folder, changes_.IsNotifying(folder), nowMs);
    }
    changes_.Poll(*this);
}

void ContentNotifications::Clear()
{
    changes_.Clear();
    folders_ = WatchFolders{};
    watch_ = nullptr;
    // Makes the next Follow list the folders again, even for an unchanged watch.
    revision_ = UINT64_MAX;
}

void ContentNotifications::Named(size_t folder, const char* name, size_t length)
{
    folders_.TouchNamed(*watch_, folder, name, length, nowMs_);
}

void ContentNotifications::Lost(size_t folder, bool ended)
{
    folders_.TouchAll(*watch_, folder, nowMs_);
    if (ended)
        folders_.SetNotified(*watch_, folder, false, nowMs_);
}

int64_t WrittenMsAgo(const FileFacts& facts)
{
    if (!facts.exists)
        return -1;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const uint64_t ticks = (uint64_t(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    // Tested first because the unsigned difference below would wrap; 25000 ticks give 2 ms.
    if (facts.lastWriteTime > ticks)
        return -1;
    // In 100 ns ticks.
    return static_cast<int64_t>((ticks - facts.lastWriteTime) / 10000);
}
