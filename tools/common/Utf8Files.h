#pragma once
// The tools' calls to the file system and their command line, with every name
// in UTF-8 on every system. Windows' narrow calls read names in the ANSI code
// page, which cannot spell most of the world's names (José's é in a Japanese
// code page, any Cyrillic folder in a Western one), so on Windows these go
// through the wide calls; elsewhere the names are passed on as they are.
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

// A name beside `path`, in its folder, that no other running tool uses.
std::string TemporaryNameBeside(const std::string& path);

// The arguments after the program's name, in UTF-8. On Windows they are taken
// from the wide command line, as argv there holds them in the ANSI code page,
// and a console that the tool writes to shows UTF-8 until the tool ends.
std::vector<std::string> Utf8Arguments(int argc, char** argv);
