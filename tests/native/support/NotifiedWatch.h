#pragma once
// A watch whose folders tell of their changes, past its files' first looks,
// after which the safety round leaves them for a second: the start of the
// tests of what notifications make due.
#include "graphics/ContentWatch.h"

#include <string>
#include <vector>

inline ContentWatch NotifiedWatch(const std::vector<std::string>& paths, const FileFacts& loaded)
{
    ContentWatch watch;
    for (const std::string& path : paths)
        watch.Watch(path, loaded, 0);
    for (size_t i = 0; i < watch.FileCount(); ++i)
        watch.SetNotified(i, true, 0);
    size_t due[ContentWatch::kMaxDueLooks];
    for (int64_t now = 0; now < 60; ++now)
        for (int i = 0, n = watch.DueLooks(now, due); i < n; ++i)
            watch.Looked(due[i], loaded, now);
    return watch;
}
