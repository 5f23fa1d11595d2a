#include "graphics/FolderChanges.h"

#include "files/Utf8Files.h"

#include <cstdlib>

namespace {

// Room for some hundreds of names at once; a burst beyond it is reported as
// lost, and the folder's files are looked at instead.
constexpr DWORD kBufferBytes = 64 * 1024;

constexpr DWORD kChanges = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE |
                           FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_CREATION;

}  // namespace

bool FolderChanges::Add(const std::string& folder)
{
    folders_.push_back(std::make_unique<Folder>());
    Folder& entry = *folders_.back();
    const std::wstring wide = WidePathFromUtf8(folder.c_str());
    if (wide.empty())
        return false;
    entry.handle = CreateFileW(
        wide.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
    if (entry.handle == INVALID_HANDLE_VALUE)
        return false;
    entry.buffer = static_cast<DWORD*>(std::malloc(kBufferBytes));
    entry.overlapped.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!entry.buffer || !entry.overlapped.hEvent || !Read(entry)) {
        Close(entry);
        return false;
    }
    return true;
}

bool FolderChanges::Read(Folder& folder)
{
    ResetEvent(folder.overlapped.hEvent);
    folder.reading = ReadDirectoryChangesW(folder.handle, folder.buffer, kBufferBytes, FALSE,
                                           kChanges, nullptr, &folder.overlapped, nullptr) != 0;
    return folder.reading;
}

void FolderChanges::Close(Folder& folder)
{
    if (folder.handle != INVALID_HANDLE_VALUE) {
        // The read in flight writes into the buffer until it is cancelled.
        if (folder.reading) {
            CancelIoEx(folder.handle, &folder.overlapped);
            DWORD bytes = 0;
            GetOverlappedResult(folder.handle, &folder.overlapped, &bytes, TRUE);
        }
        CloseHandle(folder.handle);
        folder.handle = INVALID_HANDLE_VALUE;
    }
    folder.reading = false;
    if (folder.overlapped.hEvent) {
        CloseHandle(folder.overlapped.hEvent);
        folder.overlapped.hEvent = nullptr;
    }
    std::free(folder.buffer);
    folder.buffer = nullptr;
}

void FolderChanges::Clear()
{
    for (const std::unique_ptr<Folder>& folder : folders_)
        Close(*folder);
    folders_.clear();
}

void FolderChanges::Poll(Visitor& visitor)
{
    for (size_t index = 0; index < folders_.size(); ++index) {
        Folder& folder = *folders_[index];
        if (!folder.reading)
            continue;
        DWORD bytes = 0;
        if (!GetOverlappedResult(folder.handle, &folder.overlapped, &bytes, FALSE)) {
            if (GetLastError() == ERROR_IO_INCOMPLETE)
                continue;
            // The read failed (the folder went, or too much arrived at once).
            bytes = 0;
        }
        if (bytes == 0) {
            const bool ended = !Read(folder);
            visitor.Lost(index, ended);
            continue;
        }
        // Read the names out before the next read may overwrite them: the
        // read is issued again only once they have all been handed on.
        const BYTE* at = reinterpret_cast<const BYTE*>(folder.buffer);
        const BYTE* end = at + (bytes < kBufferBytes ? bytes : kBufferBytes);
        while (at + sizeof(FILE_NOTIFY_INFORMATION) <= end) {
            const FILE_NOTIFY_INFORMATION* info =
                reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(at);
            char name[MAX_PATH * 4];
            const int wide = static_cast<int>(info->FileNameLength / sizeof(WCHAR));
            const int length = WideCharToMultiByte(CP_UTF8, 0, info->FileName, wide, name,
                                                   sizeof name, nullptr, nullptr);
            if (length > 0)
                visitor.Named(index, name, static_cast<size_t>(length));
            if (info->NextEntryOffset == 0)
                break;
            at += info->NextEntryOffset;
        }
        if (!Read(folder))
            visitor.Lost(index, true);
    }
}
