/*
 * Sorts a path into a PathKind without opening it, and words the refusal for the kinds that are
 * not opened. On Windows the path goes through FullWidePath first, so that a reserved device name
 * turns into a device-namespace path and is refused before the file system is asked; the
 * attributes then decide the rest. Elsewhere a single stat call decides.
 */
#include "files/PlainFileRule.h"

const char* PathKindRefusal(PathKind kind)
{
    switch (kind) {
    case PathKind::kFolder:
        return "it is a folder, not a file";
    case PathKind::kOther:
        return "it is a device or a pipe, not a file on disk";
    case PathKind::kBadName:
        return "the system takes no such name (no \", *, ?, <, > or |)";
    default:
        return "";
    }
}

#ifdef _WIN32

#include <windows.h>

namespace {

bool IsDeviceNamespace(const std::wstring& fullPath)
{
    return fullPath.size() >= 4 && fullPath[0] == L'\\' && fullPath[1] == L'\\' &&
           (fullPath[2] == L'.' || fullPath[2] == L'?') && fullPath[3] == L'\\';
}

}  // namespace

std::wstring FullWidePath(const std::wstring& path)
{
    if (path.empty())
        return std::wstring();
    // Without a buffer the call returns the length with the ending zero; the second call returns
    // it without. A result of length or more therefore means that the path grew in between, as
    // when the working folder changes.
    const DWORD length = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (length == 0)
        return std::wstring();
    std::wstring full(length, L'\0');
    const DWORD written = GetFullPathNameW(path.c_str(), length, &full[0], nullptr);
    if (written == 0 || written >= length)
        return std::wstring();
    full.resize(written);
    return full;
}

PathKind KindOfWidePath(const std::wstring& path, uint64_t* fileBytes)
{
    if (path.empty())
        return PathKind::kMissing;
    const std::wstring full = FullWidePath(path);
    // Asking a device-namespace path (pipes, ports, volumes) for its
    // attributes can already connect to a pipe.
    if (full.empty() || IsDeviceNamespace(full))
        return PathKind::kOther;
    // From the directory entry, without opening the file; under Wine a Unix
    // FIFO or device node fails here (ERROR_INVALID_PARAMETER).
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!GetFileAttributesExW(full.c_str(), GetFileExInfoStandard, &data)) {
        const DWORD error = GetLastError();
        // The second code comes when a folder on the way is missing.
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return PathKind::kMissing;
        return error == ERROR_INVALID_NAME ? PathKind::kBadName : PathKind::kOther;
    }
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return PathKind::kFolder;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE)
        return PathKind::kOther;
    // Written for a plain file only; for the other kinds the caller's value stays as it was.
    if (fileBytes)
        *fileBytes = uint64_t(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
    return PathKind::kFile;
}

#else

#include <sys/stat.h>

#include <cerrno>

PathKind KindOfNativePath(const char* path, uint64_t* fileBytes)
{
    struct stat status = {};
    if (!path || !*path)
        return PathKind::kMissing;
    // ENOTDIR means that a piece on the way is there but is no folder, so nothing can lie below
    // it. stat follows links, so a link is judged by its target.
    if (stat(path, &status) != 0)
        return errno == ENOENT || errno == ENOTDIR ? PathKind::kMissing : PathKind::kOther;
    if (S_ISDIR(status.st_mode))
        return PathKind::kFolder;
    if (!S_ISREG(status.st_mode))
        return PathKind::kOther;
    if (fileBytes)
        *fileBytes = static_cast<uint64_t>(status.st_size);
    return PathKind::kFile;
}

#endif
