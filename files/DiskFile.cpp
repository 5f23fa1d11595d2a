#include "files/DiskFile.h"

const char* DiskFileRefusal(DiskFileKind kind)
{
    switch (kind) {
    case DiskFileKind::Folder:
        return "it is a folder, not a file";
    case DiskFileKind::Other:
        return "it is a device or a pipe, not a file on disk";
    default:
        return "";
    }
}

#ifdef _WIN32

#include <windows.h>

#include <string>

namespace {

std::wstring Widened(const char* path)
{
    // The program's paths are in the ANSI code page, as its A-suffixed calls take them.
    const int length = MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
    if (length <= 0)
        return std::wstring();
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, path, -1, &wide[0], length);
    wide.resize(static_cast<size_t>(length) - 1);
    return wide;
}

bool IsDevicePath(const std::wstring& fullPath)
{
    return fullPath.size() >= 4 && fullPath[0] == L'\\' && fullPath[1] == L'\\' &&
           (fullPath[2] == L'.' || fullPath[2] == L'?') && fullPath[3] == L'\\';
}

}  // namespace

DiskFileKind CheckDiskFile(const char* path, uint64_t* fileBytes)
{
    if (!path || !*path)
        return DiskFileKind::Missing;
    const std::wstring wide = Widened(path);
    if (wide.empty())
        return DiskFileKind::Other;
    // The full path is pure string work: a reserved device name in any folder,
    // with any extension that the system ignores, comes back as \\.\NAME. That
    // is the system's own list, so it stays right on versions that change it.
    const DWORD fullLength = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (fullLength == 0)
        return DiskFileKind::Other;
    std::wstring full(fullLength, L'\0');
    const DWORD written = GetFullPathNameW(wide.c_str(), fullLength, &full[0], nullptr);
    if (written == 0 || written >= fullLength)
        return DiskFileKind::Other;
    full.resize(written);
    // Device-namespace paths (pipes, ports, volumes) are never content; asking
    // their attributes can already connect to a pipe.
    if (IsDevicePath(full))
        return DiskFileKind::Other;
    // Attributes come from the directory entry without opening the file; under
    // Wine a Unix FIFO or device node fails here (ERROR_INVALID_PARAMETER).
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!GetFileAttributesExW(full.c_str(), GetFileExInfoStandard, &data)) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                   ? DiskFileKind::Missing
                   : DiskFileKind::Other;
    }
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE)
        return DiskFileKind::Other;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return DiskFileKind::Folder;
    if (fileBytes)
        *fileBytes = uint64_t(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
    return DiskFileKind::File;
}

#else

#include <sys/stat.h>

#include <cerrno>

DiskFileKind CheckDiskFile(const char* path, uint64_t* fileBytes)
{
    struct stat status = {};
    if (!path || !*path)
        return DiskFileKind::Missing;
    if (stat(path, &status) != 0)
        return errno == ENOENT || errno == ENOTDIR ? DiskFileKind::Missing : DiskFileKind::Other;
    if (S_ISDIR(status.st_mode))
        return DiskFileKind::Folder;
    if (!S_ISREG(status.st_mode))
        return DiskFileKind::Other;
    if (fileBytes)
        *fileBytes = static_cast<uint64_t>(status.st_size);
    return DiskFileKind::File;
}

#endif
