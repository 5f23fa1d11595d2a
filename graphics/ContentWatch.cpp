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
    std::string key = SameFileKey(path);
    const auto added = index_.emplace(key, files_.size());
    if (!added.second)
        return added.first->second;
    File file;
    file.path = path;
    file.key = std::move(key);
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

std::vector<size_t> ContentWatch::KeepOnly(const std::vector<bool>& keep)
{
    std::vector<size_t> moved(files_.size(), kNotWatched);
    size_t kept = 0;
    size_t cursor = 0;
    for (size_t i = 0; i < files_.size(); ++i) {
        if (i == cursor_)
            cursor = kept;
        if (i < keep.size() && !keep[i])
            continue;
        moved[i] = kept;
        if (kept != i)
            files_[kept] = std::move(files_[i]);
        ++kept;
    }
    files_.resize(kept);
    cursor_ = kept == 0 ? 0 : cursor % kept;
    index_.clear();
    for (size_t i = 0; i < kept; ++i)
        index_.emplace(files_[i].key, i);
    return moved;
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
        if (file.report == Report::Waiting && nowMs - file.seenSince >= kReportMs)
            file.report = Report::Due;
        return;
    }
    // A newer version: whatever it turns out to be, the refused one is past.
    file.report = Report::None;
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

void ContentWatch::TakeNow(size_t index, const FileFacts& facts, int64_t nowMs)
{
    File& file = files_[index];
    if (facts != file.seen)
        file.seenSince = nowMs;
    file.seen = facts;
    file.changed = true;
    file.ready = true;
    file.report = Report::None;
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
    file.report = Report::None;
}

void ContentWatch::Refused(size_t index)
{
    File& file = files_[index];
    if (file.ready)
        Handled(index);
    else if (file.changed)
        return;
    if (file.report == Report::None)
        file.report = Report::Waiting;
}

void ContentWatch::Reported(size_t index)
{
    File& file = files_[index];
    if (file.report == Report::Waiting || file.report == Report::Due)
        file.report = Report::Shown;
}
