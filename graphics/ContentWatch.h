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
// by a version that loads, is never reported. A version is reported once,
// however many rebuilds it makes fail.
#include "files/FileStat.h"

#include <cstddef>
#include <cstdint>
#include <limits>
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

    // What is to be said of the version that a file holds.
    enum class Report {
        None,     // nothing: it loaded, or it is not settled yet
        Waiting,  // it was refused, and has not held for kReportMs yet
        Due,      // ... and a look has found it unchanged kReportMs after it was first seen
        Shown,    // its report has been shown
    };
    static constexpr size_t kNotWatched = std::numeric_limits<size_t>::max();

    // Watches `path`, whose loaded version has the facts `loaded`, and returns
    // its index; a file watched already, under any spelling of its path
    // (files/SameFile.h), keeps its index, its path and its state. The
    // first look comes within kLookPeriodMs, spread over that time so that
    // files watched together are not all looked at in the same frame.
    // Allocates: at start-up and in a reload, never in a frame that only
    // looks.
    size_t Watch(const std::string& path, const FileFacts& loaded, int64_t nowMs);
    // The index of the file that `path` names, however it is spelt, or
    // kNotWatched.
    size_t Find(const std::string& path) const;
    // Stops watching every file whose entry in `keep` is false; the others
    // keep their state and their order. Returns each old index's new one, or
    // kNotWatched for a file no longer watched.
    std::vector<size_t> KeepOnly(const std::vector<bool>& keep);
    void Clear();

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
    // The version with `facts` that file `index` holds at nowMs is to be
    // tried now, stable or not (a reload asked for by name).
    void TakeNow(size_t index, const FileFacts& facts, int64_t nowMs);

    // True when the file holds a new version that is stable: one to load.
    bool IsReady(size_t index) const { return files_[index].ready; }
    bool AnyReady() const;
    // The ready version of file `index` has been tried, loaded or refused: it
    // becomes the loaded version.
    void Handled(size_t index);
    // A rebuild was refused for the version of file `index`: a ready version
    // is handled, and its report waits until the version has held for
    // kReportMs; it is dropped when the file changes first. A file that is
    // not ready is refused as it stands (a rebuild for another file's change
    // found it at fault), unless a newer version is on its way. A version
    // that waits, is due or has been shown stays so.
    void Refused(size_t index);
    Report ReportOf(size_t index) const { return files_[index].report; }
    // The report of the refused version has been shown.
    void Reported(size_t index);

private:
    struct File {
        std::string path;
        std::string key;        // files/SameFile.h's, the same for every spelling
        FileFacts loaded;       // the version that was loaded, or last tried
        FileFacts seen;         // what the last look found
        int64_t seenSince = 0;  // when a look first found `seen`
        int64_t nextLook = 0;
        bool changed = false;          // `seen` differs from `loaded`
        bool ready = false;            // ... and has held for kStableMs
        Report report = Report::None;  // of `loaded`
    };
    std::vector<File> files_;
    std::unordered_map<std::string, size_t> index_;  // by each file's key
    size_t cursor_ = 0;                              // where the next search for due files begins
};
