#include "graphics/ContentWatch.h"

#include "files/SameFile.h"

namespace {

// Files watched one after another start at these fractions of the period, so
// that their looks fall into different frames from the first one on.
constexpr int64_t kFirstLookSlots = 16;

// The round's search stops after this many files, so that a frame costs the
// same with thousands of files whose turn is far off.
constexpr size_t kMaxRoundSearch = 64;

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
    // Room for every file, so that a frame never grows the list.
    waiting_.reserve(files_.capacity());
    ++revision_;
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
    if (kept == files_.size())
        return moved;
    files_.resize(kept);
    cursor_ = kept == 0 ? 0 : cursor % kept;
    size_t keptWaiting = 0;
    for (size_t index : waiting_)
        if (moved[index] != kNotWatched)
            waiting_[keptWaiting++] = moved[index];
    waiting_.resize(keptWaiting);
    ++revision_;
    index_.clear();
    for (size_t i = 0; i < kept; ++i)
        index_.emplace(files_[i].key, i);
    return moved;
}

void ContentWatch::Clear()
{
    files_.clear();
    waiting_.clear();
    index_.clear();
    cursor_ = 0;
    lastRoundMs_ = INT64_MAX;
    notifiedCredit_ = 0;
    ++revision_;
    ++clearCount_;
}

bool ContentWatch::NeedsWaiting(const File& file) const
{
    return file.changed || file.report == Report::Waiting || file.report == Report::Due;
}

void ContentWatch::Wait(size_t index)
{
    File& file = files_[index];
    if (file.waiting)
        return;
    file.waiting = true;
    waiting_.push_back(index);
}

void ContentWatch::SetNotified(size_t index, bool notified, int64_t nowMs)
{
    File& file = files_[index];
    file.notified = notified;
    // No longer told of changes: back to the quick round at once.
    if (!notified && file.nextLook > nowMs + kLookPeriodMs)
        file.nextLook = nowMs + kLookPeriodMs;
}

void ContentWatch::Touched(size_t index, int64_t nowMs)
{
    File& file = files_[index];
    if (file.nextLook > nowMs)
        file.nextLook = nowMs;
    Wait(index);
}

int ContentWatch::DueLooks(int64_t nowMs, size_t due[kMaxDueLooks])
{
    int count = 0;
    // The waiting files, the ones that no longer wait dropped on the way.
    size_t kept = 0;
    for (size_t i = 0; i < waiting_.size(); ++i) {
        const size_t index = waiting_[i];
        File& file = files_[index];
        const bool isDue = !file.ready && file.nextLook <= nowMs;
        if (isDue && count < kMaxTouchedLooksPerFrame) {
            due[count++] = index;
            waiting_[kept++] = index;
            continue;
        }
        if (isDue || file.ready || NeedsWaiting(file))
            waiting_[kept++] = index;
        else
            file.waiting = false;
    }
    waiting_.resize(kept);
    const int touched = count;
    // The safety net's looks come at a pace of their own, whatever the frame
    // rate: a frame that comes soon after the last one may have none.
    const int64_t elapsed = nowMs > lastRoundMs_ ? nowMs - lastRoundMs_ : 0;
    lastRoundMs_ = nowMs;
    constexpr int64_t kMostCredit = kMaxLooksPerFrame * kNotifiedLookSpacingMs;
    notifiedCredit_ =
        notifiedCredit_ + elapsed < kMostCredit ? notifiedCredit_ + elapsed : kMostCredit;
    const size_t fileCount = files_.size();
    const size_t start = cursor_;
    const size_t search = fileCount < kMaxRoundSearch ? fileCount : kMaxRoundSearch;
    for (size_t step = 0; step < search && count < touched + kMaxLooksPerFrame; ++step) {
        const size_t index = (start + step) % fileCount;
        const File& file = files_[index];
        if (!file.ready && !file.waiting && file.nextLook <= nowMs && file.notified) {
            // Its turn, once the pace allows: the round waits here.
            if (notifiedCredit_ < kNotifiedLookSpacingMs)
                break;
            notifiedCredit_ -= kNotifiedLookSpacingMs;
        }
        cursor_ = (index + 1) % fileCount;
        if (file.ready || file.waiting || file.nextLook > nowMs)
            continue;
        due[count++] = index;
    }
    return count;
}

void ContentWatch::Looked(size_t index, const FileFacts& facts, int64_t nowMs, int64_t writtenMsAgo)
{
    Judge(files_[index], facts, nowMs, writtenMsAgo);
    if (NeedsWaiting(files_[index]))
        Wait(index);
}

void ContentWatch::Judge(File& file, const FileFacts& facts, int64_t nowMs, int64_t writtenMsAgo)
{
    const int64_t period = file.notified ? kNotifiedLookPeriodMs : kLookPeriodMs;
    file.nextLook = nowMs + period;
    const bool heldByItsTime = facts.exists && writtenMsAgo >= kStableMs;
    if (facts == file.loaded) {
        // Back to the loaded version before it settled: nothing to do. While
        // it is a refused one, `seenSince` is still when it was first seen.
        file.seen = facts;
        file.changed = false;
        if (file.report == Report::Waiting && nowMs - file.seenSince >= kReportMs)
            file.report = Report::Due;
        else if (file.report == Report::Waiting && file.seenSince + kReportMs < file.nextLook)
            file.nextLook = file.seenSince + kReportMs;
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
        file.ready = heldByItsTime;
        return;
    }
    if (nowMs - file.seenSince >= kStableMs || heldByItsTime)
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
    Wait(index);
}

bool ContentWatch::AnyReady() const
{
    for (size_t index : waiting_)
        if (files_[index].ready)
            return true;
    return false;
}

bool ContentWatch::AnyReportDue() const
{
    for (size_t index : waiting_)
        if (files_[index].report == Report::Due)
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
    if (file.report != Report::Waiting)
        return;
    if (file.seenSince + kReportMs < file.nextLook)
        file.nextLook = file.seenSince + kReportMs;
    Wait(index);
}

void ContentWatch::Reported(size_t index)
{
    File& file = files_[index];
    if (file.report == Report::Waiting || file.report == Report::Due)
        file.report = Report::Shown;
}
