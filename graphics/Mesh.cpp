#include "graphics/Mesh.h"

#include "files/DiskFile.h"
#include "files/Utf8Files.h"
#include "graphics/GraphicsContext.h"
#include "graphics/SafeRelease.h"
#include "report/ReportProblem.h"
#include "report/ShownValue.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

const D3DVERTEXELEMENT9 kMeshVertexElements[5] = {
    {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
    {0, 24, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    {0, 32, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
    D3DDECL_END(),
};

namespace {

// Larger than any mesh a device here draws. Below it, 48 V and 12 T stay
// below 2^31, so the 36 V and 12 T bytes of the two buffers fit their 32-bit
// lengths.
constexpr int64_t kMaxMeshFileBytes = 0x7FFFFFFF;

// The whole file in one block from malloc, or null with the reason. Not
// files/ReadFileIntoMallocBlock, which reads through the Windows file calls
// as the shader loader does: a mesh is read through the C file streams,
// opened by its UTF-8 name (OpenUtf8), sized by a seek to the end and back, and read by one
// fread, and one reader cannot make both sequences of calls.
uint8_t* ReadImage(const char* path, size_t& size, std::string& problem)
{
    FILE* file = nullptr;
    if (!IsDiskFile(path) || !(file = OpenUtf8(path, "rb"))) {
        problem = "cannot be opened";
        return nullptr;
    }
    // In 64 bits: a long is 32 bits here, and ftell fails on files of 2 to
    // 4 GiB and gives larger ones modulo 4 GiB.
    int64_t end = -1;
    if (_fseeki64(file, 0, SEEK_END) == 0)
        end = _ftelli64(file);
    if (end < 0 || _fseeki64(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        problem = "cannot be sized";
        return nullptr;
    }
    if (end > kMaxMeshFileBytes) {
        std::fclose(file);
        problem = "is " + std::to_string(end) + " bytes long, more than the " +
                  std::to_string(kMaxMeshFileBytes) + " bytes that a mesh file may have";
        return nullptr;
    }
    size = static_cast<size_t>(end);
    // At least one byte, so that an empty file is told apart from no memory.
    uint8_t* image = static_cast<uint8_t*>(std::malloc(size ? size : 1));
    if (!image) {
        std::fclose(file);
        problem = "does not fit into memory";
        return nullptr;
    }
    const size_t countRead = std::fread(image, 1, size, file);
    std::fclose(file);
    if (countRead != size) {
        std::free(image);
        problem = "cannot be read";
        return nullptr;
    }
    return image;
}

// Write-only, and software processing when the device processes vertices
// in software; false, with the message shown, when the device cannot say.
bool BufferUsage(DWORD& usage)
{
    D3DDEVICE_CREATION_PARAMETERS parameters = {};
    if (FAILED(g_graphics.device->GetCreationParameters(&parameters))) {
        ReportProblem("No Vertex Buffer", "DirectX failed to get device creation parameters",
                      g_graphics.mainWindow);
        return false;
    }
    usage = D3DUSAGE_WRITEONLY;
    constexpr DWORD kVertexProcessingBits = D3DCREATE_SOFTWARE_VERTEXPROCESSING |
                                            D3DCREATE_HARDWARE_VERTEXPROCESSING |
                                            D3DCREATE_MIXED_VERTEXPROCESSING;
    if ((parameters.BehaviorFlags & kVertexProcessingBits) == D3DCREATE_SOFTWARE_VERTEXPROCESSING)
        usage |= D3DUSAGE_SOFTWAREPROCESSING;
    return true;
}

}  // namespace

void Mesh::ReadFile(const char* path)
{
    filePath = path ? path : "";
    size_t size = 0;
    uint8_t* image = ReadImage(filePath.c_str(), size, fileProblem);
    if (!image)
        return;
    // Everything after this reads counts, vertices and indices straight from
    // the image, so nothing goes on unless all of them lie inside it.
    fileProblem = CheckMeshImage(image, size);
    if (!fileProblem.empty()) {
        std::free(image);
        return;
    }
    fileImage = image;
    vertexCount = reinterpret_cast<const int32_t*>(image);
    triangleCount = reinterpret_cast<const int32_t*>(image + 4);
    vertices = reinterpret_cast<const MeshFileVertex*>(image + kMeshHeaderBytes);
    indices = reinterpret_cast<const uint32_t*>(image + kMeshHeaderBytes +
                                                sizeof(MeshFileVertex) * *vertexCount);
    bounds = SphereAroundPoints(vertices->position, sizeof(MeshFileVertex),
                                static_cast<size_t>(*vertexCount));
}

bool Mesh::CreateBuffers()
{
    if (!fileImage) {
        const std::string text = "The mesh file " + ShownValue(filePath) + " " +
                                 (fileProblem.empty() ? "has not been read" : fileProblem);
        ReportProblem("No Mesh File", text.c_str(), g_graphics.mainWindow);
        return false;
    }
    DWORD usage = 0;
    if (!BufferUsage(usage))
        return false;
    if (!CreateMeshVertexBuffer(usage, *this))
        return false;
    return CreateMeshIndexBuffer(usage, *this);
}

void Mesh::Release()
{
    std::free(fileImage);
    fileImage = nullptr;
    SafeRelease(vertexBuffer);
    SafeRelease(indexBuffer);
    delete this;
}

void Mesh::ReleaseBuffers()
{
    SafeRelease(vertexBuffer);
    SafeRelease(indexBuffer);
}

bool Mesh::RestoreBuffers()
{
    if (!fileImage)
        return true;
    DWORD usage = 0;
    if (!BufferUsage(usage))
        return false;
    if (!FillMeshVertexBuffer(usage, *this))
        return false;
    return CreateMeshIndexBuffer(usage, *this);
}

bool CreateMeshVertexBuffer(DWORD usage, Mesh& mesh)
{
    assert(mesh.fileImage && "the mesh file was read and accepted");
    IDirect3DDevice9* device = g_graphics.device;

    IDirect3DVertexDeclaration9* declaration = nullptr;
    if (FAILED(device->CreateVertexDeclaration(kMeshVertexElements, &declaration))) {
        ReportProblem("No Vertex Declaration",
                      "DirectX failed to create a Direct3D9 vertex declaration",
                      g_graphics.mainWindow);
        return false;
    }
    // The context holds one mesh declaration at a time: the newest.
    SafeRelease(g_graphics.meshVertexDeclaration);
    g_graphics.meshVertexDeclaration = declaration;
    if (FAILED(device->SetVertexDeclaration(declaration))) {
        ReportProblem("No Vertex Declaration", "DirectX failed to set the vertex declaration",
                      g_graphics.mainWindow);
        return false;
    }
    return FillMeshVertexBuffer(usage, mesh);
}

bool FillMeshVertexBuffer(DWORD usage, Mesh& mesh)
{
    assert(mesh.fileImage && "the mesh file was read and accepted");
    IDirect3DDevice9* device = g_graphics.device;
    // The image was checked: V is positive and 48 V fits in a file of at
    // most kMaxMeshFileBytes, so 36 V fits in a UINT.
    const int32_t vertexCount = *mesh.vertexCount;
    const UINT length = static_cast<UINT>(sizeof(MeshVertex)) * static_cast<UINT>(vertexCount);
    if (FAILED(device->CreateVertexBuffer(length, usage, 0, D3DPOOL_DEFAULT, &mesh.vertexBuffer,
                                          nullptr))) {
        mesh.vertexBuffer = nullptr;
        ReportProblem("No Vertex Buffer", "DirectX failed to create a vertex buffer",
                      g_graphics.mainWindow);
        return false;
    }
    void* locked = nullptr;
    if (FAILED(mesh.vertexBuffer->Lock(0, 0, &locked, 0))) {
        ReportProblem("No Vertex Buffer", "DirectX failed to lock the vertex buffer",
                      g_graphics.mainWindow);
        return false;
    }
    // Each vertex is built aside and copied whole: the buffer is only written.
    uint8_t* out = static_cast<uint8_t*>(locked);
    for (int32_t i = 0; i < vertexCount; ++i) {
        const MeshFileVertex& in = mesh.vertices[i];
        MeshVertex vertex;
        std::memcpy(vertex.position, in.position, sizeof vertex.position);
        std::memcpy(vertex.normal, in.normal, sizeof vertex.normal);
        std::memcpy(vertex.texcoord, in.texcoord, sizeof vertex.texcoord);
        vertex.color = PackMeshColor(in.color[0], in.color[1], in.color[2]);
        std::memcpy(out + sizeof(MeshVertex) * i, &vertex, sizeof vertex);
    }
    if (FAILED(mesh.vertexBuffer->Unlock())) {
        ReportProblem("No Vertex Buffer", "DirectX failed to unlock the vertex buffer",
                      g_graphics.mainWindow);
        return false;
    }
    return true;
}

bool CreateMeshIndexBuffer(DWORD usage, Mesh& mesh)
{
    assert(mesh.fileImage && "the mesh file was read and accepted");
    const UINT length =
        static_cast<UINT>(kMeshTriangleBytes) * static_cast<UINT>(*mesh.triangleCount);
    if (FAILED(g_graphics.device->CreateIndexBuffer(length, usage, D3DFMT_INDEX32, D3DPOOL_DEFAULT,
                                                    &mesh.indexBuffer, nullptr))) {
        mesh.indexBuffer = nullptr;
        ReportProblem("No Index Buffer", "DirectX failed to create an index buffer",
                      g_graphics.mainWindow);
        return false;
    }
    void* locked = nullptr;
    if (FAILED(mesh.indexBuffer->Lock(0, 0, &locked, 0))) {
        ReportProblem("No Index Buffer", "DirectX failed to lock the index buffer",
                      g_graphics.mainWindow);
        return false;
    }
    // The file's triangles are already three 32-bit indices each, in order.
    std::memcpy(locked, mesh.indices, length);
    if (FAILED(mesh.indexBuffer->Unlock())) {
        ReportProblem("No Index Buffer", "DirectX failed to unlock the index buffer",
                      g_graphics.mainWindow);
        return false;
    }
    return true;
}
