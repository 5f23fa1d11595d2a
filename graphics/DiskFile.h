#pragma once
// Whether a content path names a regular file on disk, asked before the file
// is opened: a device, a pipe, a console or a directory can be opened like a
// file, and a read of one may wait for ever (a serial port can block in the
// open itself). Every content read (textures, shaders, meshes, scripts) asks
// this first and treats a "no" as a file that cannot be opened.
#include <cstdint>

// True when `path` names an existing regular disk file. Never opens the
// path, so it cannot wait on a device. On Windows, a name that the system
// maps to a device (AUX, COM1, NUL, "data/aux.dds" and the like, by the
// system's own rules), any path in the device namespace (\\.\, \\?\), and
// whatever the file system does not call a plain file are refused; on other
// systems, whatever stat does not call a regular file.
// On true, `*fileBytes` (when given) is the file's length.
bool IsDiskFile(const char* path, uint64_t* fileBytes = nullptr);
