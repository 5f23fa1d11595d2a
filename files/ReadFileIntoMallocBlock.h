#pragma once
// Whole-file reads for the loaders that hand bytes to Direct3D and D3DX:
// through the Windows file calls, into one block that the caller frees, and
// silent, so that each loader words its own message. The content tools'
// reader (tools/common/FileBytes.h) is another contract: portable, into a
// container, and it returns its error as text.
#include <cstddef>
#include <cstdint>

// Reads the file at `path` (in UTF-8, relative to the working directory) into one block
// from malloc. True when the file was opened, sized, read whole and closed.
//
// `*bytes` is set to null first. On true it holds the block and `*byteCount`
// (when given) its length; the block belongs to the caller, who frees it. An
// empty file reads as true with a count of 0 and a block that is not null.
// On false the block is null, except when only the closing failed: then the
// bytes that were read stay in `*bytes` (and their count in `*byteCount`), and
// the caller still frees them. Files of 4 GiB or more, and reads that return
// fewer bytes than the size, are failures. Reports nothing.
bool ReadFileIntoMallocBlock(const char* path, uint8_t** bytes, size_t* byteCount = nullptr);
