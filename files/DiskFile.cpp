/*
 * Sorts a path into the DiskFileKind values and gives the refusal text for kinds that cannot be
 * used as a file. CheckDiskFile translates the PathKind from the platform's KindOf;
 * DiskFileRefusal maps back and answers "" for the rest, including Missing.
 */
#include "files/DiskFile.h"

#include "files/PlainFileRule.h"

const char* DiskFileRefusal(DiskFileKind kind)
{
    switch (kind) {
    case DiskFileKind::Folder:
        return PathKindRefusal(PathKind::kFolder);
    case DiskFileKind::Other:
        return PathKindRefusal(PathKind::kOther);
    default:
        return "";
    }
}

#ifdef _WIN32

#include "files/Utf8Files.h"

#include <string>

namespace {

PathKind KindOf(const char* path, uint64_t* fileBytes)
{
    // CheckDiskFile has already turned away empty paths, so an empty result is reported as kOther,
    // not as missing.
    const std::wstring wide = WidePathFromUtf8(path);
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
