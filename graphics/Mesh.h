#pragma once
// A mesh file (see MeshFormat.h) held in memory and drawn from a vertex
// buffer and a 32-bit index buffer on the device of g_graphics.
#include "formats/MeshFormat.h"
#include "scene/ViewCull.h"

#include <d3d9.h>

#include <cstdint>
#include <string>

// The vertex buffer's layout: stream stride 36.
struct MeshVertex {
    float position[3];
    float normal[3];
    float texcoord[2];
    D3DCOLOR color;  // alpha 255, then red, green, blue
};
static_assert(sizeof(MeshVertex) == 36, "the mesh stream stride is 36 bytes");

// Describes MeshVertex to the device: position, normal, texture coordinate 0
// and colour 0 from stream 0. One table serves every mesh.
extern const D3DVERTEXELEMENT9 kMeshVertexElements[5];

// Created with `new` and every field null; destroyed by Release.
struct Mesh {
    // Views into fileImage, set only when the file was read and accepted.
    const int32_t* vertexCount = nullptr;            // V, at file offset 0
    const int32_t* triangleCount = nullptr;          // T, at file offset 4
    const MeshFileVertex* vertices = nullptr;        // at file offset 8
    const uint32_t* indices = nullptr;               // 3 T of them, at 8 + 48 V
    BoundingSphere bounds;                           // of the vertices, set with the views
    IDirect3DIndexBuffer9* indexBuffer = nullptr;    // owned
    IDirect3DVertexBuffer9* vertexBuffer = nullptr;  // owned
    uint8_t* fileImage = nullptr;                    // the whole file, from malloc; owned
    // The path given to ReadFile, and why the file cannot be drawn (empty when
    // it can), for CreateBuffers to report.
    std::string filePath;
    std::string fileProblem;

    // Reads the whole file into fileImage and sets the views. Reports nothing:
    // a file that is missing, unreadable or not a drawable mesh (see
    // CheckMeshImage) leaves the image and the views null and is reported by
    // CreateBuffers.
    void ReadFile(const char* path);
    // Makes and fills both buffers (write-only, software-processing usage
    // when the device processes vertices in software) and makes the mesh
    // vertex declaration current. True when both buffers exist and are
    // filled. On false it has shown one message; what was made stays for
    // Release and ShutDownGraphics.
    bool CreateBuffers();
    // Frees the image, releases both buffers and deletes the record.
    void Release();
    // Gives both buffers back before a reset of the device (they live in the
    // default pool), and makes and fills them again from the kept file image
    // after it, with the usage of CreateBuffers. Restoring does nothing for a
    // mesh without an image; on false it has shown one message.
    void ReleaseBuffers();
    bool RestoreBuffers();
};

// Makes a new mesh vertex declaration, puts it in g_graphics in place of the
// one held (released) and makes it current, then creates vertexBuffer (36 V
// bytes, `usage`, default pool) and fills it from the file vertices. The mesh
// must have been read and accepted. On false it has shown one message.
bool CreateMeshVertexBuffer(DWORD usage, Mesh& mesh);
// The buffer part of CreateMeshVertexBuffer alone, with its messages.
bool FillMeshVertexBuffer(DWORD usage, Mesh& mesh);
// Creates indexBuffer (12 T bytes, 32-bit indices, `usage`, default pool) and
// fills it with the file's indices. The mesh must have been read and
// accepted. On false it has shown one message.
bool CreateMeshIndexBuffer(DWORD usage, Mesh& mesh);
