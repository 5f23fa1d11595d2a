/*
 * Splits a .glb held in memory into its JSON chunk and optional binary chunk without copying: the
 * results point into the caller's bytes, which must outlive them. One walk checks the header, then
 * each chunk's length before its data is used. A failure returns the reason, and chunks found
 * before it stay filled in.
 */
#include "tools/meshbuild/GlbContainer.h"

#include <cstring>

namespace {

constexpr uint32_t kGlbMagic = 0x46546C67;       // "glTF"
constexpr uint32_t kJsonChunkType = 0x4E4F534A;  // "JSON"
constexpr uint32_t kBinChunkType = 0x004E4942;   // "BIN\0"
constexpr size_t kHeaderBytes = 12;
constexpr size_t kChunkHeaderBytes = 8;

uint32_t Word(const uint8_t* bytes)
{
    // Low byte first on any host and at any alignment: 67 6C 54 46 gives 0x46546C67. Widening
    // before the shift keeps a high top byte out of the sign bit.
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
           uint32_t(bytes[3]) << 24;
}

}  // namespace

bool IsGlb(const uint8_t* bytes, size_t size)
{
    return size >= 4 && Word(bytes) == kGlbMagic;
}

std::string SplitGlb(const uint8_t* bytes, size_t size, GlbChunks& chunks)
{
    chunks = GlbChunks();
    if (size < kHeaderBytes)
        return "is cut short: " + std::to_string(size) + " bytes, shorter than a .glb header";
    if (Word(bytes) != kGlbMagic)
        return "does not start with \"glTF\"";
    if (Word(bytes + 4) != 2)
        return "is a .glb of version " + std::to_string(Word(bytes + 4)) + ", not 2";
    const uint64_t length = Word(bytes + 8);
    if (length > size)
        return "is cut short: its header gives " + std::to_string(length) +
               " bytes, the file has " + std::to_string(size);
    // Bytes after the length the header gives are not the container's.
    size = size_t(length);
    uint64_t at = kHeaderBytes;
    for (int index = 0; at < size; ++index) {
        if (size - at < kChunkHeaderBytes)
            return "is cut short in the header of chunk " + std::to_string(index);
        const uint64_t chunkLength = Word(bytes + at);
        const uint32_t type = Word(bytes + at + 4);
        at += kChunkHeaderBytes;
        // Compared with what is left, as the check above keeps at within size and the subtraction
        // cannot wrap.
        if (chunkLength > size - at)
            return "has a chunk " + std::to_string(index) + " of " + std::to_string(chunkLength) +
                   " bytes, past the end of the file (" + std::to_string(size - at) + " left)";
        if (index == 0) {
            if (type != kJsonChunkType)
                return "does not start with a JSON chunk";
            if (chunkLength == 0)
                return "has an empty JSON chunk";
            chunks.json = bytes + at;
            chunks.jsonSize = size_t(chunkLength);
        } else if (index == 1 && type == kBinChunkType) {
            chunks.bin = bytes + at;
            chunks.binSize = size_t(chunkLength);
        }
        // Other chunks are for extensions and are skipped, as the format says.
        at += chunkLength;
        // Chunks start on multiples of 4: one ending at 25 moves on to 28. This may pass size,
        // which just ends the loop.
        at += (4 - at % 4) % 4;
    }
    // Reached without JSON only when the header's length is 12 or less, so that the loop never
    // ran.
    if (!chunks.json)
        return "has no JSON chunk";
    return std::string();
}
