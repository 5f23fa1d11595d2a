#pragma once
// What one frame drew, counted by the draw code as it issues each draw (the
// scene's objects and the overlay's sprites), for the frame statistics.
// Portable: plain counts.
#include <cstdint>

struct FrameCounts {
    uint32_t objectsInScene = 0;  // the scene's objects, drawn or not
    uint32_t objectsDrawn = 0;    // those that reached a draw call
    uint64_t triangles = 0;       // of every draw call
    uint32_t drawCalls = 0;       // draw calls on the device
};
