#pragma once
// Whether a content path names a regular file on disk, asked before the file
// is opened: a device, a pipe, a console or a directory can be opened like a
// file, and a read of one may wait for ever (a serial port can block in the
// open itself). Every content read (textures, shaders, meshes, scripts) asks
// this first and treats a "no" as a file that cannot be opened.
#include <cstdint>

enum class DiskFileKind {
    File,     // a regular file on disk
    Missing,  // nothing there (or a folder on the way is missing)
    Folder,   // a directory
    Other,    // a device, a pipe, a console, or what cannot be asked
};

// What a message says of a path of this kind that is not opened, after
// "cannot open PATH: ": "it is a folder, not a file", "it is a device or a
// pipe, not a file on disk"; empty for a file or nothing.
const char* DiskFileRefusal(DiskFileKind kind);

// What `path` names, by the plain-file rule (PlainFileRule.h), with the
// path in UTF-8 (Utf8Files.h), as the program opens it. Never opens the
// path, so it cannot wait on a device. A name that the system cannot take,
// and a path that is not UTF-8, are Other. For a File, `*fileBytes` (when
// given) gets its length.
DiskFileKind CheckDiskFile(const char* path, uint64_t* fileBytes = nullptr);

// True when `path` names an existing regular disk file.
inline bool IsDiskFile(const char* path, uint64_t* fileBytes = nullptr)
{
    return CheckDiskFile(path, fileBytes) == DiskFileKind::File;
}
