#include "graphics/ContentWatch.h"

#include "files/SameFile.h"

namespace {

// Files watched one after another start at these fractions of the period, so
// that their looks fall into different frames from the first one on.
constexpr int64_t kFirstLookSlots = 16;

}  // namespace

bool operator==(const FileFacts& a, const FileFacts& b)
{
    if (!a.exists || !b.exists)
        return a.exists == b.exists;
    return a.lastWriteTime == b.lastWriteTime && a.size == b.size;
}

bool operator!=(const FileFacts& a, const FileFacts& b)
{
    return !(a == b);
}

size_t ContentWatch::Watch(const std::string& path, const FileFacts& loaded, int64_t nowMs)
{
    const auto added = index_.emplace(SameFileKey(path), files_.size());
    if (!added.second)
        return added.first->second;
    File file;
    file.path = path;
    file.loaded = loaded;
    file.seen = loaded;
    file.seenSince = nowMs;
    const int64_t slot = static_cast<int64_t>(files_.size()) % kFirstLookSlots;
    file.nextLook = nowMs + kLookPeriodMs * slot / kFirstLookSlots;
    files_.push_back(file);
    return files_.size() - 1;
}

size_t ContentWatch::Find(const std::string& path) const
{
    const auto found = index_.find(SameFileKey(path));
    return found == index_.end() ? kNotWatched : found->second;
}

void ContentWatch::Clear()
{
    files_.clear();
    index_.clear();
    cursor_ = 0;
}

int ContentWatch::DueLooks(int64_t nowMs, size_t due[kMaxLooksPerFrame])
{
    int count = 0;
    const size_t fileCount = files_.size();
    const size_t start = cursor_;
    for (size_t step = 0; step < fileCount && count < kMaxLooksPerFrame; ++step) {
        const size_t index = (start + step) % fileCount;
        const File& file = files_[index];
        if (file.ready || file.nextLook > nowMs)
            continue;
        due[count++] = index;
        cursor_ = (index + 1) % fileCount;
    }
    return count;
}

void ContentWatch::Looked(size_t index, const FileFacts& facts, int64_t nowMs)
{
    File& file = files_[index];
    file.nextLook = nowMs + kLookPeriodMs;
    if (facts == file.loaded) {
        // Back to the loaded version before it settled: nothing to do. While
        // it is a refused one, `seenSince` is still when it was first seen.
        file.seen = facts;
        file.changed = false;
        if (file.reportPending && nowMs - file.seenSince >= kReportMs)
            file.reportDue = true;
        return;
    }
    // A newer version: whatever it turns out to be, the refused one is past.
    file.reportPending = false;
    file.reportDue = false;
    if (!file.changed || facts != file.seen) {
        // Still being written, or newly changed: judged again once it could
        // have held for long enough.
        file.changed = true;
        file.seen = facts;
        file.seenSince = nowMs;
        file.nextLook = nowMs + kStableMs;
        return;
    }
    if (nowMs - file.seenSince >= kStableMs)
        file.ready = true;
    else
        file.nextLook = file.seenSince + kStableMs;
}

bool ContentWatch::AnyReady() const
{
    for (const File& file : files_)
        if (file.ready)
            return true;
    return false;
}

void ContentWatch::Handled(size_t index)
{
    File& file = files_[index];
    if (!file.ready)
        return;
    file.loaded = file.seen;
    file.changed = false;
    file.ready = false;
    file.reportPending = false;
    file.reportDue = false;
}

void ContentWatch::Refused(size_t index)
{
    File& file = files_[index];
    if (!file.ready)
        return;
    Handled(index);
    file.reportPending = true;
}

void ContentWatch::Reported(size_t index)
{
    File& file = files_[index];
    file.reportPending = false;
    file.reportDue = false;
}
