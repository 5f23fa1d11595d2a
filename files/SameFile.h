#pragma once
// One key for every spelling of one file, so that a list of files can hold
// each file once in a map, however the content files spell it: on Windows,
// names ignore case and take '\' and '/', "." and "..", the working folder's
// own full path and a file's short 8.3 name.
#include <string>

// On Windows: the system's full path of `path` (GetFullPathNameW, which
// applies the working folder and the system's own rules for separators,
// "." and ".."), its short names made long where the file is there, and the
// whole folded for case by the system's case table, in UTF-8. Elsewhere, and
// for a path that the system cannot take: the pure rule of PathKey.h.
// The same key names one file, whether or not it is there yet.
std::string SameFileKey(const std::string& path);
