#pragma once
// The binary glTF container (.glb): a 12-byte header ("glTF", version 2,
// the total length), then chunks of a 4-byte length, a 4-byte type and the
// data, each 4-byte aligned: first the JSON text, then optionally the BIN
// chunk that a buffer without a uri stands for. Little-endian. Portable.
#include <cstddef>
#include <cstdint>
#include <string>

struct GlbChunks {
    const uint8_t* json = nullptr;
    size_t jsonSize = 0;
    const uint8_t* bin = nullptr;  // null when the file has no BIN chunk
    size_t binSize = 0;
};

// Whether the bytes start as a .glb does.
bool IsGlb(const uint8_t* bytes, size_t size);

// Finds the chunks of a .glb in `bytes`; the spans point into it. Returns an
// empty string, or what is wrong in words that follow the file name ("is cut
// short: ..."). Safe on any bytes: nothing is read outside [bytes, bytes +
// size).
std::string SplitGlb(const uint8_t* bytes, size_t size, GlbChunks& chunks);
