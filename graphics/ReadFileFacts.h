#pragma once
// A look at a content file for the live reload, without opening it: opening
// a file that an editor is writing could get in the editor's way.
#include "graphics/ContentWatch.h"

// Whether the file at `path` (relative to the working directory, as the
// loaders take it) exists, its last-write time and its size, from the
// directory entry alone. A path that cannot be looked at counts as missing.
// Allocates nothing.
FileFacts ReadFileFacts(const char* path);
