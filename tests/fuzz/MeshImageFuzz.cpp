// CheckMeshImage on any bytes; an image that it accepts is then read the way
// the mesh loader reads it, so that an acceptance it should not have given
// shows up as a read outside the buffer or an index at or past V.
#include "formats/MeshFormat.h"

#include <cstring>

namespace {

int32_t ReadInt32(const uint8_t* bytes)
{
    int32_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// What is read goes here, so that no read can be optimised away.
volatile uint32_t g_sink;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!CheckMeshImage(data, size).empty())
        return 0;

    const int32_t vertexCount = ReadInt32(data);
    const int32_t triangleCount = ReadInt32(data + 4);
    if (vertexCount <= 0 || triangleCount <= 0)
        __builtin_trap();

    // The loader copies straight out of the image it was handed, so the
    // vertex and index sections must lie inside exactly `size` bytes.
    const uint8_t* vertices = data + kMeshHeaderBytes;
    uint32_t colorSum = 0;
    for (int32_t v = 0; v < vertexCount; ++v) {
        MeshFileVertex vertex;
        std::memcpy(&vertex, vertices + sizeof vertex * v, sizeof vertex);
        colorSum += PackMeshColor(vertex.color[0], vertex.color[1], vertex.color[2]);
    }
    const uint8_t* indices = vertices + sizeof(MeshFileVertex) * vertexCount;
    for (int64_t i = 0; i < 3 * int64_t(triangleCount); ++i) {
        uint32_t index;
        std::memcpy(&index, indices + 4 * i, sizeof index);
        if (index >= uint32_t(vertexCount))
            __builtin_trap();
    }
    g_sink = colorSum;
    return 0;
}
