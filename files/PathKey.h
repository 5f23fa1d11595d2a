#pragma once
// The pure rule by which two spellings of a path name one file on Windows,
// as text alone: the rest (the working folder, the system's own case table,
// short 8.3 names) is for SameFile.h to add. Portable: no platform headers.
#include <string>

// `path` with '\' and '/' alike, written '/'; runs of separators as one;
// "." dropped; ".." taking away the name before it (at the root it stays
// there, at the start of a relative path it is kept); a trailing separator
// dropped; and the letters A to Z as a to z. The empty path and one that
// comes to nothing are ".". Bytes above 127 are kept as they are.
std::string FoldedPathKey(const std::string& path);
