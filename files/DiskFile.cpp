#include "files/DiskFile.h"

#include "files/PlainFileRule.h"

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

// The program's paths are in the ANSI code page, as its A-suffixed calls
// take them.
std::wstring Widened(const char* path)
{
    const int length = MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
    if (length <= 0)
        return std::wstring();
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, path, -1, &wide[0], length);
    wide.resize(static_cast<size_t>(length) - 1);
    return wide;
}

PathKind KindOf(const char* path, uint64_t* fileBytes)
{
    const std::wstring wide = Widened(path);
    return wide.empty() ? PathKind::kOther : KindOfWidePath(wide, fileBytes);
}

}  // namespace

#else

namespace {

PathKind KindOf(const char* path, uint64_t* fileBytes)
{
    return KindOfNativePath(path, fileBytes);
}

}  // namespace

#endif

DiskFileKind CheckDiskFile(const char* path, uint64_t* fileBytes)
{
    if (!path || !*path)
        return DiskFileKind::Missing;
    switch (KindOf(path, fileBytes)) {
    case PathKind::kFile:
        return DiskFileKind::File;
    case PathKind::kMissing:
        return DiskFileKind::Missing;
    case PathKind::kFolder:
        return DiskFileKind::Folder;
    default:
        return DiskFileKind::Other;
    }
}
