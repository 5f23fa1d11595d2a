/*
 * Keeps an index from folder and file name to the watch's file numbers. Update compares the
 * watch's revision and clear count with those it saw last, then either appends the new files or
 * fills the lists again. The touching methods and SetNotified only read the index and hand the
 * stored numbers back to the watch, so Update has to run between a change of the watch's list and
 * their next call. Their folder index is not checked and must be below FolderCount().
 */
#include "graphics/WatchFolders.h"

#include <algorithm>

namespace {

char Fold(char c)
{
    if (c >= 'A' && c <= 'Z')
        return static_cast<char>(c - 'A' + 'a');
    return c == '\\' ? '/' : c;
}

std::string Folded(const std::string& text)
{
    std::string folded = text;
    for (char& c : folded)
        c = Fold(c);
    return folded;
}

// A folded name against a raw one.
int Compare(const std::string& folded, const char* name, size_t length)
{
    // This has to order names as std::string's < does, bytes as unsigned and a prefix before the
    // longer name: the entries are sorted with < but searched with this.
    const size_t common = std::min(folded.size(), length);
    for (size_t i = 0; i < common; ++i) {
        const unsigned char a = static_cast<unsigned char>(folded[i]);
        const unsigned char b = static_cast<unsigned char>(Fold(name[i]));
        if (a != b)
            return a < b ? -1 : 1;
    }
    return folded.size() < length ? -1 : folded.size() > length ? 1 : 0;
}

}  // namespace

size_t WatchFolders::FindOrAddFolder(const std::string& path)
{
    const std::string folded = Folded(path);
    for (size_t i = 0; i < folders_.size(); ++i)
        if (folders_[i].folded == folded)
            return i;
    folders_.push_back({path, folded, {}});
    return folders_.size() - 1;
}

bool WatchFolders::Update(const ContentWatch& watch)
{
    if (watch.Revision() == revision_)
        return false;
    const bool anew = watch.ClearCount() != clearCount_;
    // Each new file moves the revision on by one: when it has moved by more
    // than the files added, some were dropped and the others' indices moved.
    const bool dropped = watch.FileCount() < filesIndexed_ ||
                         watch.Revision() - revision_ != watch.FileCount() - filesIndexed_;
    if (anew)
        folders_.clear();
    // With 5 files indexed at revision 9, 7 files at revision 11 are just appended; at revision 12
    // the step of 3 against 2 new files means a refill. Without a Clear only the entries go, so
    // folder indices stay valid.
    if (anew || dropped) {
        for (FolderFiles& folder : folders_)
            folder.entries.clear();
        filesIndexed_ = 0;
    }
    for (size_t file = filesIndexed_; file < watch.FileCount(); ++file) {
        const std::string& path = watch.Path(file);
        const size_t cut = path.find_last_of("/\\");
        const std::string folder = cut == std::string::npos ? "." : path.substr(0, cut);
        // For "/a.x" the part before the cut is empty, hence "/"; "Data\Mesh.x" goes under "Data"
        // as "mesh.x".
        FolderFiles& entry = folders_[FindOrAddFolder(cut == 0 ? "/" : folder)];
        const std::string name = Folded(cut == std::string::npos ? path : path.substr(cut + 1));
        const auto at =
            std::upper_bound(entry.entries.begin(), entry.entries.end(), name,
                             [](const std::string& a, const Entry& b) { return a < b.name; });
        // Equal names, as from paths that differ only in case, stand side by side in the watch's
        // order.
        entry.entries.insert(at, {name, file});
    }
    filesIndexed_ = watch.FileCount();
    revision_ = watch.Revision();
    clearCount_ = watch.ClearCount();
    return anew;
}

void WatchFolders::TouchNamed(ContentWatch& watch, size_t folder, const char* name, size_t length,
                              int64_t nowMs) const
{
    const std::vector<Entry>& entries = folders_[folder].entries;
    // Finds the first entry not below the name, or the end; the loop after it takes the whole run
    // of equal names.
    size_t low = 0, high = entries.size();
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (Compare(entries[middle].name, name, length) < 0)
            low = middle + 1;
        else
            high = middle;
    }
    for (size_t i = low; i < entries.size() && Compare(entries[i].name, name, length) == 0; ++i)
        watch.Touched(entries[i].file, nowMs);
}

void WatchFolders::TouchAll(ContentWatch& watch, size_t folder, int64_t nowMs) const
{
    for (const Entry& entry : folders_[folder].entries)
        watch.Touched(entry.file, nowMs);
}

void WatchFolders::SetNotified(ContentWatch& watch, size_t folder, bool notified,
                               int64_t nowMs) const
{
    for (const Entry& entry : folders_[folder].entries)
        watch.SetNotified(entry.file, notified, nowMs);
}
