#pragma once
// The tools' calls to the file system and their command line, with every name
// in UTF-8 on every system. Windows' narrow calls read names in the ANSI code
// page, which cannot spell most of the world's names (José's é in a Japanese
// code page, any Cyrillic folder in a Western one), so on Windows these go
// through the wide calls; elsewhere the names are passed on as they are.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// std::fopen of a UTF-8 name. Returns null with errno set, as fopen does.
std::FILE* OpenUtf8(const std::string& path, const char* mode);

// Removes the file; false when it could not (or was not there).
bool RemoveUtf8(const std::string& path);

// Puts the file `from` in the place of `to`, replacing any file there.
// Returns an empty string, or why it failed.
std::string RenameUtf8(const std::string& from, const std::string& to);

// Whether `path` names something that is there and is not a plain disk file:
// a device (/dev/null, NUL, a console) or a pipe. Such a thing is written to
// as it is, for a rename would put a file in its place.
bool IsDeviceOrPipe(const std::string& path);

// What a path names, asked without opening it (a read of a device or a pipe
// may wait for ever, and on Windows even the open of a serial port may): a
// plain file on disk, nothing, a folder, or anything else (a device, a pipe,
// a console). On Windows by the program's rule for content paths: a name
// that the system maps to a device (AUX, NUL, "models/com1.obj" and the
// like, by the system's own rules) and any path in the device namespace
// (\\.\, \\?\) are devices; elsewhere what stat says.
enum class PathKind { kFile, kMissing, kFolder, kOther };
PathKind KindOfPath(const std::string& path);

// Which file a path leads to, whatever its spelling ("./a", "../x/a", a
// link): the device and inode on Linux, the volume's serial number and the
// file's index on Windows.
struct FileIdentity {
    uint64_t volume = 0;
    uint64_t index = 0;
    bool operator==(const FileIdentity& other) const
    {
        return volume == other.volume && index == other.index;
    }
};

// The identity of the plain disk file at `path`; false when the path leads
// to no such file (nothing, a folder, a device).
bool IdentifyFile(const std::string& path, FileIdentity& identity);

// A name beside `path`, in its folder, that no other running tool uses.
std::string TemporaryNameBeside(const std::string& path);

// The arguments after the program's name, in UTF-8. On Windows they are taken
// from the wide command line, as argv there holds them in the ANSI code page,
// and a console that the tool writes to shows UTF-8 until the tool ends.
std::vector<std::string> Utf8Arguments(int argc, char** argv);
