#pragma once
// A look at a content file for the live reload, without opening it: opening
// a file that an editor is writing could get in the editor's way.
#include <cstdint>

// What a look at a file finds, without opening it.
struct FileFacts {
    bool exists = false;
    uint64_t lastWriteTime = 0;  // the file system's own units; only compared
    uint64_t size = 0;
};

// Whether the file at `path` (relative to the working directory, as the
// loaders take it, in UTF-8) exists, its last-write time and its size, from the
// directory entry alone. A path that cannot be looked at counts as missing.
// Allocates nothing.
FileFacts StatFile(const char* path);
