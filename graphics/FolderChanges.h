#pragma once
// The system's change notifications for a few folders, read without ever
// waiting: each folder has an overlapped ReadDirectoryChangesW that a poll
// checks and issues again, on the caller's thread. Not recursive: a folder
// tells of the files directly in it.
#include <windows.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class FolderChanges {
public:
    // What a poll found, in a folder given by its index among the Add calls.
    struct Visitor {
        // A file called `name` (`length` bytes, in UTF-8, as content files
        // spell paths) was added, written, renamed or deleted.
        virtual void Named(size_t folder, const char* name, size_t length) = 0;
        // Some notifications were lost (too many at once for the buffer), or
        // the folder gives no more of them (`ended`).
        virtual void Lost(size_t folder, bool ended) = 0;

    protected:
        ~Visitor() = default;
    };

    FolderChanges() = default;
    ~FolderChanges() { Clear(); }
    FolderChanges(const FolderChanges&) = delete;
    FolderChanges& operator=(const FolderChanges&) = delete;

    // Starts the notifications of `folder` (in UTF-8, as content files spell
    // paths)
    // as the next index. False when it gives none: it does not exist, or the
    // system cannot watch it (some network shares).
    bool Add(const std::string& folder);
    size_t FolderCount() const { return folders_.size(); }
    // The folder's notifications are coming (Add succeeded, none ended).
    bool IsNotifying(size_t folder) const { return folders_[folder]->reading; }
    // Ends every folder's notifications.
    void Clear();

    // Hands the visitor what arrived since the last poll. Never waits and
    // allocates nothing.
    void Poll(Visitor& visitor);

private:
    struct Folder {
        HANDLE handle = INVALID_HANDLE_VALUE;  // the folder, opened for overlapped reads
        OVERLAPPED overlapped = {};
        DWORD* buffer = nullptr;  // kBufferBytes, DWORD-aligned as the call asks
        bool reading = false;
    };
    bool Read(Folder& folder);
    void Close(Folder& folder);

    // Each where the system writes it, however the list grows.
    std::vector<std::unique_ptr<Folder>> folders_;
};
