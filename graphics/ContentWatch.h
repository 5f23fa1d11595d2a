#pragma once
// When a watched content file counts as changed, for the live reload: the
// rules alone, handed the clock (milliseconds on any steady clock) and what a
// look at a file found. How a file is looked at (files/FileStat.h) and what
// a reload does with a changed file (ContentReload.h) live elsewhere.
//
// A file is to be loaded once its facts differ from those of the version
// that was loaded and have stayed the same on two looks at least kStableMs
// apart, so that a save still being written is never read. Once that version
// has been tried, whether it loaded or was refused, it is the loaded one: a
// refused file is not tried (nor reported) again until it changes. A missing
// file is a version like any other, so a file that was deleted and comes back
// is loaded again.
//
// A refused version is reported only once it has stayed unchanged for
// kReportMs from when a look first found it: a writer that pauses for longer
// than kStableMs (a large export, a network share) has its pieces tried and
// refused, but a piece that is soon followed by the next one, and in the end
// by a version that loads, is never reported.
#include "files/FileStat.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// Missing files are all alike, whatever their other fields hold.
bool operator==(const FileFacts& a, const FileFacts& b);
bool operator!=(const FileFacts& a, const FileFacts& b);

class ContentWatch {
public:
    // The same facts on two looks at least this far apart: the file is stable.
    static constexpr int64_t kStableMs = 100;
    // A refused version that has stayed the same this long is reported.
    static constexpr int64_t kReportMs = 1000;
    // How often a file is looked at while nothing happens to it.
    static constexpr int64_t kLookPeriodMs = 50;
    // At most this many looks in one frame, however late the frame is.
    static constexpr int kMaxLooksPerFrame = 4;

    // Watches `path`, whose loaded version has the facts `loaded`, and returns
    // its index; a file watched already, under any spelling of its path
    // (files/SameFile.h), keeps its index, its path and its state. The
    // first look comes within kLookPeriodMs, spread over that time so that
    // files watched together are not all looked at in the same frame.
    // Allocates: at start-up and in a reload, never in a frame that only
    // looks.
    size_t Watch(const std::string& path, const FileFacts& loaded, int64_t nowMs);
    void Clear();

    // The index of the file that `path` names, however it is spelt; kNotWatched
    // when it is not watched.
    static constexpr size_t kNotWatched = static_cast<size_t>(-1);
    size_t Find(const std::string& path) const;

    size_t FileCount() const { return files_.size(); }
    const std::string& Path(size_t index) const { return files_[index].path; }

    // The files to look at now: those whose turn has come, at most
    // kMaxLooksPerFrame, taken round from where the last call stopped, so
    // that a late frame leaves the rest to the next ones. Writes their
    // indices into `due` and returns how many. A file waiting to be handled
    // is never due.
    int DueLooks(int64_t nowMs, size_t due[kMaxLooksPerFrame]);
    // What a look at file `index` found at nowMs.
    void Looked(size_t index, const FileFacts& facts, int64_t nowMs);

    // True when the file holds a new version that is stable: one to load.
    bool IsReady(size_t index) const { return files_[index].ready; }
    bool AnyReady() const;
    // The ready version of file `index` has been tried, loaded or refused: it
    // becomes the loaded version.
    void Handled(size_t index);
    // As Handled, for a version that was refused: its report waits until the
    // version has held for kReportMs, and is dropped when the file changes
    // first.
    void Refused(size_t index);
    // The refused version's report waits, or is due: the file has not changed
    // since the version was refused.
    bool IsReportPending(size_t index) const { return files_[index].reportPending; }
    // ... and a look has found it unchanged kReportMs after it was first seen.
    bool IsReportDue(size_t index) const { return files_[index].reportDue; }
    // The report has been shown (or is no longer wanted).
    void Reported(size_t index);

private:
    struct File {
        std::string path;
        FileFacts loaded;       // the version that was loaded, or last tried
        FileFacts seen;         // what the last look found
        int64_t seenSince = 0;  // when a look first found `seen`
        int64_t nextLook = 0;
        bool changed = false;        // `seen` differs from `loaded`
        bool ready = false;          // ... and has held for kStableMs
        bool reportPending = false;  // `loaded` was refused and is still there
        bool reportDue = false;      // ... and has held for kReportMs
    };
    std::vector<File> files_;
    std::unordered_map<std::string, size_t> index_;  // by each file's key
    size_t cursor_ = 0;                              // where the next search for due files begins
};
