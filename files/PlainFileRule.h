#pragma once
// The one rule for what a path names, asked before anything opens it (a
// read of a device or a pipe may wait for ever, and on Windows even the open
// of a serial port may): the program's content checks (DiskFile.h) and the
// tools' UTF-8 file calls (Utf8Files.h) both ask it.
#include <cstdint>
#include <string>

// A plain file on disk, nothing there (or a folder on the way is missing), a
// folder, a name that the system cannot take (a quote, a '*'), or anything
// else (a device, a pipe, a console, or what cannot be asked).
enum class PathKind { kFile, kMissing, kFolder, kBadName, kOther };

// What a message says of a path of this kind that is not opened, after
// "cannot open PATH: " ("it is a folder, not a file", ...); empty for a file
// or nothing.
const char* PathKindRefusal(PathKind kind);

#ifdef _WIN32
// `path` as the system's full path: pure string work, in which a reserved
// device name in any folder, with any extension that the system ignores,
// comes back as \\.\NAME by the system's own list. Empty when it cannot be
// made.
std::wstring FullWidePath(const std::wstring& path);

// What the path names: a name that the system maps to a device (AUX, NUL,
// "models/com1.obj" and the like), any path in the device namespace (\\.\,
// \\?\) and whatever the file system does not call a plain file are kOther.
// For a kFile, `*fileBytes` (when given) gets its length.
PathKind KindOfWidePath(const std::wstring& path, uint64_t* fileBytes);
#else
// What stat says of the path. For a kFile, `*fileBytes` (when given) gets
// its length.
PathKind KindOfNativePath(const char* path, uint64_t* fileBytes);
#endif
