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
//
// A version has also held for kStableMs when the file system says it was
// last written at least that long ago: then one look is enough, so that a
// slow frame loop loads a save in the first pass that sees it.
//
// Files are looked at in a round, a few a frame, each about every
// kLookPeriodMs; a file whose folder tells of its changes (SetNotified) only
// every kNotifiedLookPeriodMs, and all of those together at most one every
// kNotifiedLookSpacingMs: a safety net for a notification that never came,
// whose cost does not grow with the frame rate or the files. A file that something touched
// (Touched), or that waits to be stable or for its report, is looked at when its time comes,
// whatever the round.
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
    // ... while its folder tells of its changes.
    static constexpr int64_t kNotifiedLookPeriodMs = 1000;
    // ... and of all such files together, at most one look this often.
    static constexpr int64_t kNotifiedLookSpacingMs = 4;
    // At most this many looks of the round in one frame, however late the
    // frame is, and at most this many of the files touched or waiting.
    static constexpr int kMaxLooksPerFrame = 4;
    static constexpr int kMaxTouchedLooksPerFrame = 60;
    static constexpr int kMaxDueLooks = kMaxLooksPerFrame + kMaxTouchedLooksPerFrame;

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
    // Moves on by one with each new path, each KeepOnly that drops one and
    // each Clear: indices kept elsewhere are to be found again.
    uint64_t Revision() const { return revision_; }
    // Moves on by one with each Clear: what was kept of the paths before
    // means nothing now.
    uint64_t ClearCount() const { return clearCount_; }

    // The folder of file `index` tells of its changes, or no longer does.
    void SetNotified(size_t index, bool notified, int64_t nowMs);
    // Something touched file `index`: it is due from nowMs on.
    void Touched(size_t index, int64_t nowMs);

    // The files to look at now: first those touched or waiting whose time
    // has come, at most kMaxTouchedLooksPerFrame, then those of the round
    // whose turn has come, at most kMaxLooksPerFrame, taken from where the
    // last call stopped, so that a late frame leaves the rest to the next
    // ones. Writes their indices into `due` and returns how many. A file
    // waiting to be handled is never due. Its cost does not grow with the
    // files watched.
    int DueLooks(int64_t nowMs, size_t due[kMaxDueLooks]);
    // What a look at file `index` found at nowMs; `writtenMsAgo` is how long
    // before nowMs the file system says it was last written (negative when
    // unknown, or when its clock is ahead).
    void Looked(size_t index, const FileFacts& facts, int64_t nowMs, int64_t writtenMsAgo = -1);
    // The version with `facts` that file `index` holds at nowMs is to be
    // tried now, stable or not (a reload asked for by name).
    void TakeNow(size_t index, const FileFacts& facts, int64_t nowMs);

    // True when the file holds a new version that is stable: one to load.
    bool IsReady(size_t index) const { return files_[index].ready; }
    bool AnyReady() const;
    // Some file's refused version is due for its report (Report::Due).
    bool AnyReportDue() const;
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
        bool notified = false;         // its folder tells of its changes
        bool waiting = false;          // in waiting_
    };
    // Changed, or refused and its report not yet shown: it stays in waiting_.
    bool NeedsWaiting(const File& file) const;
    void Wait(size_t index);
    void Judge(File& file, const FileFacts& facts, int64_t nowMs, int64_t writtenMsAgo);

    std::vector<File> files_;
    std::unordered_map<std::string, size_t> index_;  // by each file's key
    std::vector<size_t> waiting_;      // the files looked at when their time comes; room for all
    size_t cursor_ = 0;                // where the round's next search for due files begins
    int64_t lastRoundMs_ = INT64_MAX;  // when the round last ran
    int64_t notifiedCredit_ = 0;       // ms of pace that the notified files' looks may use
    uint64_t revision_ = 0;
    uint64_t clearCount_ = 0;
};
