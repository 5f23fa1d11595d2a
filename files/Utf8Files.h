#pragma once
// Calls to the file system with every name in UTF-8 on every system. Windows' narrow calls read
// names in the ANSI code page, which cannot spell most of the world's names (José's é in a Japanese
// code page, any Cyrillic folder in a Western one), so on Windows these go
// through the wide calls; elsewhere the names are passed on as they are.
#include "files/PlainFileRule.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// Whether `text` is well-formed UTF-8: no stray or missing continuation
// bytes, no overlong form, no surrogate and nothing past U+10FFFF. A name
// that is not has no wide form that means what its writer meant.
bool IsUtf8(const char* text, size_t length);
inline bool IsUtf8(const std::string& text)
{
    return IsUtf8(text.data(), text.size());
}

#ifdef _WIN32
// UTF-8 and the wide names of the system's W calls, each way.
std::wstring WideFromUtf8(const std::string& text);
std::string Utf8FromWide(const wchar_t* text);
// The wide form of a path from a content file, for the W calls; empty when
// the path is null, empty or not UTF-8, which no W call opens.
std::wstring WidePathFromUtf8(const char* path);
// The same into `wide`, which holds `capacity` characters with the ending
// zero, allocating nothing; false when there is none or it does not fit.
bool WidePathFromUtf8(const char* path, wchar_t* wide, size_t capacity);
#endif

// std::fopen of a UTF-8 name. Returns null with errno set, as fopen does.
std::FILE* OpenUtf8(const std::string& path, const char* mode);

// Removes the file; false when it could not (or was not there).
bool RemoveUtf8(const std::string& path);

// Puts the file `from` in the place of `to`, replacing any file there.
// Returns an empty string, or why it failed.
std::string RenameUtf8(const std::string& from, const std::string& to);

// Makes `to` a second name of the file `from` (a hard link); false when the
// file system cannot.
bool LinkUtf8(const std::string& from, const std::string& to);

// Whether `path` names something that is there and is not a plain disk file:
// a device (/dev/null, NUL, a console) or a pipe. Such a thing is written to
// as it is, for a rename would put a file in its place.
bool IsDeviceOrPipe(const std::string& path);

// What a path names (PlainFileRule.h), asked without opening it.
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

// Whether two paths name one file as the system names it, whether or not
// it is there yet: the same folder (by identity where it is there, by its
// full path where it is not) and the same name in it, its case folded on
// Windows, whose file systems fold it; "\" and "/", "." and ".." as the
// system takes them.
bool NameOneFile(const std::string& a, const std::string& b);
