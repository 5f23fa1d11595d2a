/*
 * Reads mesh files into Mesh objects, makes Direct3D 9 buffers from them and checks the results
 * byte by byte, along with the messages for files and calls that fail. Reading and creating are
 * separate steps: ReadFile leaves fileImage null on a bad file, and the message appears when
 * CreateBuffers is called. Failures are provoked by replacing C library imports or COM method
 * table entries for a limited time. The replacements are plain functions, so they share state
 * through globals that a test must set before the swap takes effect.
 */
#include "graphics/GraphicsContext.h"
#include "graphics/Mesh.h"
#include "graphics/SafeRelease.h"
#include "testsupport/ImportSwap.h"
#include "testsupport/ReportRecorder.h"
#include "testsupport/TestDevice.h"
#include "testsupport/VtableSwap.h"
#include "testsupport/WorkingFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

// The program's imports of the C library's stream calls that read meshes.
extern "C" void* __imp_fread;
extern "C" void* __imp__ftelli64;
extern "C" void* __imp__fseeki64;
// Replaced by RecordingFree in one test, to see that a mesh gives its file image back exactly
// once.
extern "C" void* __imp_free;

namespace {

// Derives the position, normal and texture coordinates from the seed so that mixed-up fields show.
// Seed 1 gives position 1, 1.25, 1.5, normal -1, -1.5, -2 and texcoord 0.125, 0.875.
MeshFileVertex FileVertex(float seed, float red, float green, float blue, float unused = 0.0f)
{
    MeshFileVertex vertex = {};
    for (int i = 0; i < 3; ++i) {
        vertex.position[i] = seed + 0.25f * i;
        vertex.normal[i] = -seed - 0.5f * i;
    }
    vertex.texcoord[0] = seed / 8.0f;
    vertex.texcoord[1] = 1.0f - seed / 8.0f;
    vertex.color[0] = red;
    vertex.color[1] = green;
    vertex.color[2] = blue;
    vertex.unused = unused;
    return vertex;
}

// The file as a string, the form that the working folder writes. It holds two 4-byte counts, 48
// bytes for each vertex and 4 for each index.
std::string MeshFile(const std::vector<MeshFileVertex>& vertices,
                     const std::vector<uint32_t>& indices)
{
    const std::vector<uint8_t> image = EncodeMeshImage(vertices, indices);
    return std::string(image.begin(), image.end());
}

// Raw 32-bit values in memory order, used for headers with chosen counts, the vertex count first,
// and for extra data after the triangles.
std::string Int32s(std::initializer_list<int32_t> values)
{
    std::string bytes(4 * values.size(), '\0');
    std::memcpy(&bytes[0], values.begin(), bytes.size());
    return bytes;
}

// The bytes a buffer holds; the buffer must have been made without
// D3DUSAGE_WRITEONLY.
template <typename Buffer, typename Desc>
std::vector<uint8_t> ReadBuffer(Buffer* buffer)
{
    Desc desc = {};
    buffer->GetDesc(&desc);
    void* data = nullptr;
    // Stays empty when the lock fails, so callers notice a failed read by checking the size.
    std::vector<uint8_t> bytes;
    // An offset and size of 0 lock the whole buffer.
    if (SUCCEEDED(buffer->Lock(0, 0, &data, D3DLOCK_READONLY))) {
        bytes.assign(static_cast<const uint8_t*>(data),
                     static_cast<const uint8_t*>(data) + desc.Size);
        buffer->Unlock();
    }
    return bytes;
}

// Desc appears in no parameter of ReadBuffer, so it cannot be deduced and both template arguments
// are written out here.
std::vector<uint8_t> VertexBytes(IDirect3DVertexBuffer9* buffer)
{
    return ReadBuffer<IDirect3DVertexBuffer9, D3DVERTEXBUFFER_DESC>(buffer);
}

std::vector<uint8_t> IndexBytes(IDirect3DIndexBuffer9* buffer)
{
    return ReadBuffer<IDirect3DIndexBuffer9, D3DINDEXBUFFER_DESC>(buffer);
}

// Copies instead of casting, so the alignment of the byte vector does not matter. The division
// drops an incomplete vertex at the end: 108 bytes give 108 / 36 = 3 vertices.
std::vector<MeshVertex> AsVertices(const std::vector<uint8_t>& bytes)
{
    std::vector<MeshVertex> vertices(bytes.size() / sizeof(MeshVertex));
    if (!vertices.empty())
        std::memcpy(vertices.data(), bytes.data(), vertices.size() * sizeof(MeshVertex));
    return vertices;
}

const std::vector<MeshFileVertex> kTriangle = {FileVertex(1, 1.0f, 0.5f, 0.0f),
                                               FileVertex(2, 0.0f, 1.0f, 0.25f),
                                               FileVertex(3, 0.2f, 0.4f, 0.6f)};
// Not in ascending order, so an index buffer that was merely counted up would not pass.
const std::vector<uint32_t> kTriangleIndices = {0, 2, 1};

// Releases the meshes made through Read and ReadExisting at the end of a test. A test that
// releases such a mesh itself must take it out of meshes_ first.
class MeshTest : public testing::Test {
protected:
    void TearDown() override
    {
        // Runs while device_ still exists, as members are destroyed only after TearDown.
        for (Mesh* mesh : meshes_)
            mesh->Release();
    }

    Mesh* Read(const std::string& name, const std::string& contents)
    {
        folder_.Write(name, contents);
        return ReadExisting(name);
    }
    // Does not check the read, because many tests want it to fail; they look at fileImage
    // afterwards. Being non-void, it could not use fatal assertions anyway.
    Mesh* ReadExisting(const std::string& name)
    {
        Mesh* mesh = new Mesh();
        mesh->ReadFile(name.c_str());
        meshes_.push_back(mesh);
        return mesh;
    }
    // Buffers that the test can read back.
    static bool CreateReadableBuffers(Mesh& mesh)
    {
        // A usage of 0 leaves out D3DUSAGE_WRITEONLY, which CreateBuffers sets. If the vertex
        // buffer fails, the index buffer is not tried.
        return CreateMeshVertexBuffer(0, mesh) && CreateMeshIndexBuffer(0, mesh);
    }

    WorkingFolder folder_;
    TestDevice device_;
    std::vector<Mesh*> meshes_;
};

TEST_F(MeshTest, AOneTriangleFileGivesA108ByteVertexBufferAndA12ByteIndexBuffer)
{
    const std::string file = MeshFile(kTriangle, kTriangleIndices);
    // 8 bytes of header, 3 * 48 of vertices and 3 * 4 of indices make 164.
    ASSERT_EQ(file.size(), 164u);
    Mesh* mesh = Read("data/triangle.mesh", file);
    ASSERT_NE(mesh->fileImage, nullptr);
    // The four pointers point into the file image and are not copies, so they are valid only as
    // long as the image. The indices begin at byte 8 + 3 * 48 = 152.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(mesh->vertexCount), mesh->fileImage);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(mesh->triangleCount), mesh->fileImage + 4);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(mesh->vertices), mesh->fileImage + 8);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(mesh->indices), mesh->fileImage + 8 + 3 * 48);
    EXPECT_EQ(*mesh->vertexCount, 3);
    EXPECT_EQ(*mesh->triangleCount, 1);

    ReportRecorder boxes;
    ASSERT_TRUE(CreateReadableBuffers(*mesh));
    EXPECT_TRUE(boxes.Boxes().empty());

    D3DVERTEXBUFFER_DESC vertexDesc = {};
    mesh->vertexBuffer->GetDesc(&vertexDesc);
    // A vertex shrinks from 48 bytes in the file to 36 in the buffer, as its colour becomes one
    // 4-byte value and the unused float is dropped: 3 * 36 = 108.
    EXPECT_EQ(vertexDesc.Size, 108u);
    // No fixed vertex format, because the layout comes from the vertex declaration.
    EXPECT_EQ(vertexDesc.FVF, 0u);
    EXPECT_EQ(vertexDesc.Pool, D3DPOOL_DEFAULT);
    D3DINDEXBUFFER_DESC indexDesc = {};
    mesh->indexBuffer->GetDesc(&indexDesc);
    EXPECT_EQ(indexDesc.Size, 12u);
    EXPECT_EQ(indexDesc.Format, D3DFMT_INDEX32);
    EXPECT_EQ(indexDesc.Pool, D3DPOOL_DEFAULT);

    const std::vector<MeshVertex> vertices = AsVertices(VertexBytes(mesh->vertexBuffer));
    ASSERT_EQ(vertices.size(), 3u);
    // Each channel is the file's value times 255 with the fraction cut off, under an alpha of
    // 0xFF: 0.5 gives 127.5 and so 0x7F, 0.25 gives 63.75 and so 0x3F.
    const D3DCOLOR colors[3] = {0xFFFF7F00, 0xFF00FF3F, 0xFF336699};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(testing::Message() << "vertex " << i);
        // Compared as bytes, since these fields must arrive unchanged and not just nearly equal.
        EXPECT_EQ(std::memcmp(vertices[i].position, kTriangle[i].position, 12), 0);
        EXPECT_EQ(std::memcmp(vertices[i].normal, kTriangle[i].normal, 12), 0);
        EXPECT_EQ(std::memcmp(vertices[i].texcoord, kTriangle[i].texcoord, 8), 0);
        EXPECT_EQ(vertices[i].color, colors[i]);
    }
    const std::vector<uint8_t> indices = IndexBytes(mesh->indexBuffer);
    ASSERT_EQ(indices.size(), 12u);
    uint32_t read[3];
    std::memcpy(read, indices.data(), sizeof read);
    EXPECT_EQ(read[0], 0u);
    EXPECT_EQ(read[1], 2u);
    EXPECT_EQ(read[2], 1u);
}

TEST_F(MeshTest, TheDeclarationDescribesTheThirtySixByteVertex)
{
    Mesh* mesh = Read("data/triangle.mesh", MeshFile(kTriangle, kTriangleIndices));
    // CreateBuffers also makes the declaration and leaves it in g_graphics, where the test picks
    // it up.
    ASSERT_TRUE(mesh->CreateBuffers());
    ASSERT_NE(g_graphics.meshVertexDeclaration, nullptr);
    // One element more than the maximum length, as room for the end marker.
    D3DVERTEXELEMENT9 elements[MAXD3DDECLLENGTH + 1] = {};
    UINT count = MAXD3DDECLLENGTH + 1;
    ASSERT_EQ(g_graphics.meshVertexDeclaration->GetDeclaration(elements, &count), D3D_OK);
    // The offsets follow from the sizes before them: 12 bytes of position, 12 of normal and 8 of
    // texcoord put the colour at 32, and its 4 bytes end the vertex at 36.
    const D3DVERTEXELEMENT9 expected[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
        {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
        {0, 24, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
        {0, 32, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
        D3DDECL_END()};
    // Four elements and the end marker, which is compared like the others.
    ASSERT_EQ(count, 5u);
    for (UINT i = 0; i < count; ++i) {
        SCOPED_TRACE(testing::Message() << "element " << i);
        EXPECT_EQ(elements[i].Stream, expected[i].Stream);
        EXPECT_EQ(elements[i].Offset, expected[i].Offset);
        EXPECT_EQ(elements[i].Type, expected[i].Type);
        EXPECT_EQ(elements[i].Method, expected[i].Method);
        EXPECT_EQ(elements[i].Usage, expected[i].Usage);
        EXPECT_EQ(elements[i].UsageIndex, expected[i].UsageIndex);
    }
}

TEST_F(MeshTest, FileColorsArePackedWithSaturationAndTheTwelfthFloatIgnored)
{
    struct ColorCase {
        float red, green, blue, unused;
        D3DCOLOR packed;
    };
    const float nan = std::nanf("");
    // Values are held to the range 0 to 1 before scaling, and NaN becomes 0. Cutting off the
    // fraction turns 0.999 * 255 = 254.745 into 0xFE and 0.004 * 255 = 1.02 into 0x01. The rows
    // with -1 and NaN as the twelfth float show that it reaches neither the alpha nor a colour.
    const ColorCase cases[] = {
        {1.0f, 0.5f, 0.0f, 0.0f, 0xFFFF7F00},  // 127.5 truncates to 127
        {1.01f, -0.01f, 0.5f, 0.0f, 0xFFFF007F},
        {2.0f, -3.0f, 1.0f, 0.0f, 0xFFFF00FF},
        {nan, 0.999f, 0.004f, 0.0f, 0xFF00FE01},
        {0.2f, 0.4f, 0.6f, 0.0f, 0xFF336699},
        {0.0f, 0.0f, 0.0f, -1.0f, 0xFF000000},
        {1.0f, 1.0f, 1.0f, nan, 0xFFFFFFFF},
        // As the tools write colours: glTF's 0.5 (0.735357 on the display)
        // lands on 188, the display's 0.5 on 128.
        {MeshColorForLevel(0.735357f), MeshColorForLevel(0.5f), MeshColorForLevel(0.2f), 0.0f,
         0xFFBC8033},
    };
    std::vector<MeshFileVertex> vertices;
    for (const ColorCase& c : cases)
        vertices.push_back(FileVertex(0, c.red, c.green, c.blue, c.unused));
    // One triangle is enough, because a mesh needs at least one and vertices that no index names
    // are still packed into the buffer.
    Mesh* mesh = Read("data/colors.mesh", MeshFile(vertices, {0, 1, 2}));
    ASSERT_TRUE(CreateReadableBuffers(*mesh));

    const std::vector<MeshVertex> packed = AsVertices(VertexBytes(mesh->vertexBuffer));
    // Fatal, so that the loop below cannot index past the end of cases.
    ASSERT_EQ(packed.size(), std::size(cases));
    for (size_t i = 0; i < packed.size(); ++i)
        EXPECT_EQ(packed[i].color, cases[i].packed) << "case " << i;
}

TEST_F(MeshTest, BytesAfterTheTrianglesChangeNothing)
{
    const std::string file = MeshFile(kTriangle, kTriangleIndices);
    Mesh* plain = Read("data/plain.mesh", file);
    // The three extra integers have the shape of a second triangle with indices outside the mesh.
    // A reader that went by the file's length instead of the triangle count would refuse the file
    // or make a longer index buffer.
    Mesh* padded = Read("data/padded.mesh", file + Int32s({7, -1, 99}) + "trailing bytes");
    ASSERT_TRUE(CreateReadableBuffers(*plain));
    ASSERT_TRUE(CreateReadableBuffers(*padded));
    EXPECT_EQ(*padded->vertexCount, 3);
    EXPECT_EQ(*padded->triangleCount, 1);
    EXPECT_EQ(VertexBytes(padded->vertexBuffer), VertexBytes(plain->vertexBuffer));
    EXPECT_EQ(IndexBytes(padded->indexBuffer), IndexBytes(plain->indexBuffer));
}

TEST_F(MeshTest, CreateBuffersMakesWriteOnlyBuffersOnAHardwareDevice)
{
    Mesh* mesh = Read("data/triangle.mesh", MeshFile(kTriangle, kTriangleIndices));
    ReportRecorder boxes;
    ASSERT_TRUE(mesh->CreateBuffers());
    EXPECT_TRUE(boxes.Boxes().empty());
    D3DVERTEXBUFFER_DESC vertexDesc = {};
    mesh->vertexBuffer->GetDesc(&vertexDesc);
    // Compared as a whole value, so any further flag would fail the test as well.
    EXPECT_EQ(vertexDesc.Usage, static_cast<DWORD>(D3DUSAGE_WRITEONLY));
    EXPECT_EQ(vertexDesc.Size, 108u);
    D3DINDEXBUFFER_DESC indexDesc = {};
    mesh->indexBuffer->GetDesc(&indexDesc);
    EXPECT_EQ(indexDesc.Usage, static_cast<DWORD>(D3DUSAGE_WRITEONLY));
    EXPECT_EQ(indexDesc.Size, 12u);
}

TEST_F(MeshTest, TheUsageFollowsTheDevicesVertexProcessing)
{
    struct ProcessingCase {
        DWORD behavior;
        DWORD usage;
    };
    // Only pure software processing adds D3DUSAGE_SOFTWAREPROCESSING; a mixed device gets the same
    // usage as a hardware one.
    const ProcessingCase cases[] = {
        {D3DCREATE_SOFTWARE_VERTEXPROCESSING, D3DUSAGE_WRITEONLY | D3DUSAGE_SOFTWAREPROCESSING},
        {D3DCREATE_MIXED_VERTEXPROCESSING, D3DUSAGE_WRITEONLY},
        {D3DCREATE_HARDWARE_VERTEXPROCESSING, D3DUSAGE_WRITEONLY},
    };
    // Kept because the mesh code takes its device from g_graphics, which each round points at
    // another device.
    IDirect3DDevice9* const mainDevice = g_graphics.device;
    for (const ProcessingCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "behaviour 0x" << std::hex << c.behavior);
        IDirect3DDevice9* device = nullptr;
        // Fatal, but still before g_graphics.device is changed, so a failure here leaves the
        // fixture's device in place.
        ASSERT_EQ(CreateBareDevice(g_graphics.direct3D, device_.Window(), 64, 64, DepthBuffer::None,
                                   c.behavior, &device),
                  D3D_OK);
        g_graphics.device = device;
        Mesh* mesh = Read("data/triangle.mesh", MeshFile(kTriangle, kTriangleIndices));
        EXPECT_TRUE(mesh->CreateBuffers());
        D3DVERTEXBUFFER_DESC vertexDesc = {};
        D3DINDEXBUFFER_DESC indexDesc = {};
        // The checks so far do not stop the test, so a buffer can be null here. Its description
        // then stays zero and the usage comparison reports the failure.
        if (mesh->vertexBuffer)
            mesh->vertexBuffer->GetDesc(&vertexDesc);
        if (mesh->indexBuffer)
            mesh->indexBuffer->GetDesc(&indexDesc);
        EXPECT_EQ(vertexDesc.Usage, c.usage);
        EXPECT_EQ(indexDesc.Usage, c.usage);

        // Everything made on this device goes with it.
        meshes_.pop_back();
        mesh->Release();
        // The device keeps a reference to its current declaration, so that is cleared before the
        // global reference is dropped.
        if (g_graphics.meshVertexDeclaration)
            device->SetVertexDeclaration(nullptr);
        SafeRelease(g_graphics.meshVertexDeclaration);
        // Put back before the next round and before TearDown, so that neither works with a device
        // that has been released.
        g_graphics.device = mainDevice;
        device->Release();
    }
}

TEST_F(MeshTest, AfterThreeMeshesOneDeclarationIsHeldAndCurrent)
{
    const std::string file = MeshFile(kTriangle, kTriangleIndices);
    std::vector<IDirect3DVertexDeclaration9*> made;
    for (const char* name : {"data/cube.mesh", "data/plane.mesh", "data/cat.mesh"}) {
        Mesh* mesh = Read(name, file);
        ASSERT_TRUE(mesh->CreateBuffers());
        made.push_back(g_graphics.meshVertexDeclaration);
        // Keeps each declaration alive after it is replaced. A later one therefore cannot get the
        // same address, and the counts can be read at the end.
        g_graphics.meshVertexDeclaration->AddRef();
    }
    IDirect3DVertexDeclaration9* current = nullptr;
    // GetVertexDeclaration adds a reference to what it returns, which the SafeRelease below gives
    // back.
    ASSERT_EQ(g_graphics.device->GetVertexDeclaration(&current), D3D_OK);
    EXPECT_EQ(current, made[2]);
    EXPECT_EQ(g_graphics.meshVertexDeclaration, made[2]);
    SafeRelease(current);
    EXPECT_NE(made[0], made[1]);
    // The replaced ones were let go: only the test's own reference is left.
    EXPECT_EQ(made[0]->Release(), 0u);
    EXPECT_EQ(made[1]->Release(), 0u);
    // The global, at least, still holds the last declaration, so more than the test's own
    // reference must remain.
    EXPECT_GT(made[2]->Release(), 0u);
}

using FreeCall = void (*)(void*);
// Must be filled from the import before the swap, because RecordingFree passes each block on to
// it.
FreeCall g_realFree = nullptr;
// Fixed room: a free that allocated would free again.
void* g_freed[256];
size_t g_freedCount = 0;

// Notes the block and then really frees it. Null pointers are left out, and blocks beyond the 256
// places are freed without being noted.
void RecordingFree(void* block)
{
    if (block && g_freedCount < std::size(g_freed))
        g_freed[g_freedCount++] = block;
    g_realFree(block);
}

// References to the device: every buffer and declaration made from it holds one.
ULONG DeviceReferences()
{
    // COM has no call that only reads a reference count, so it is raised by one and the value
    // returned by the matching Release is used.
    g_graphics.device->AddRef();
    return g_graphics.device->Release();
}

TEST_F(MeshTest, ReleaseOfAMeshWithoutBuffersOnlyFreesItsImage)
{
    folder_.Write("data/triangle.mesh", MeshFile(kTriangle, kTriangleIndices));
    // Taken before any mesh exists, so that an equal count at the end means that no buffer or
    // declaration was left behind on the device.
    const ULONG references = DeviceReferences();
    g_realFree = reinterpret_cast<FreeCall>(__imp_free);
    {
        // A refused file, a read one whose buffers were never made, and a
        // record that was never read.
        ImportSwap swap(&__imp_free, reinterpret_cast<void*>(&RecordingFree));
        Mesh* refused = new Mesh();
        refused->ReadFile("data/none.mesh");
        ASSERT_EQ(refused->fileImage, nullptr);
        refused->Release();
        Mesh* unbuffered = new Mesh();
        unbuffered->ReadFile("data/triangle.mesh");
        uint8_t* image = unbuffered->fileImage;
        ASSERT_NE(image, nullptr);
        // Forgets earlier frees, such as those made while reading, so the count below covers only
        // what happens from this Release on.
        g_freedCount = 0;
        unbuffered->Release();
        // Exactly one: 0 would be a leak and 2 a double free.
        EXPECT_EQ(std::count(g_freed, g_freed + g_freedCount, image), 1);
        (new Mesh())->Release();
    }
    EXPECT_EQ(DeviceReferences(), references);
    EXPECT_EQ(g_graphics.meshVertexDeclaration, nullptr);
    IDirect3DVertexBuffer9* stream = nullptr;
    UINT offset = 0, stride = 0;
    // Stream 0 must still be unbound. A buffer returned here would carry a reference, which is why
    // SafeRelease follows.
    g_graphics.device->GetStreamSource(0, &stream, &offset, &stride);
    EXPECT_EQ(stream, nullptr);
    SafeRelease(stream);
}

struct RefusedFile {
    const char* label;
    std::string contents;
    std::string problem;  // the message after "The mesh file data/bad.mesh "
};

void PrintTo(const RefusedFile& refused, std::ostream* out)
{
    *out << refused.label;
}

class RefusedMeshTest : public MeshTest, public testing::WithParamInterface<RefusedFile> {};

// Checks both halves of a refusal: the read leaves the mesh without an image, and CreateBuffers
// returns false after one message and before it makes anything on the device.
TEST_P(RefusedMeshTest, IsReportedOnceAndMakesNothing)
{
    const RefusedFile& refused = GetParam();
    Mesh* mesh = Read("data/bad.mesh", refused.contents);
    EXPECT_EQ(mesh->fileImage, nullptr);
    EXPECT_EQ(mesh->vertexCount, nullptr);
    EXPECT_EQ(mesh->indices, nullptr);

    // Starts after the read, because the problem found by ReadFile is shown only when
    // CreateBuffers is called.
    ReportRecorder boxes;
    EXPECT_FALSE(mesh->CreateBuffers());
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "No Mesh File");
    EXPECT_EQ(boxes.Boxes()[0].text, "The mesh file data/bad.mesh " + refused.problem);
    EXPECT_EQ(boxes.Boxes()[0].owner, device_.Window());
    EXPECT_TRUE(boxes.Boxes()[0].errorIcon);
    EXPECT_EQ(mesh->vertexBuffer, nullptr);
    EXPECT_EQ(mesh->indexBuffer, nullptr);
    EXPECT_EQ(g_graphics.meshVertexDeclaration, nullptr);
}

// Built from the two constants above. Within one source file such objects are initialised in the
// order of their definitions, so this one has to stay below them.
const std::string kTriangleFile = MeshFile(kTriangle, kTriangleIndices);

// The rows also fix the order of the checks: a count of -3 in an 8-byte file is reported as a bad
// count, not as a short file. The zero-vertex row has the full 8 + 12 bytes, so only its count is
// wrong. The huge counts need 8 + 2147483647 * (48 + 12) = 128849018828 bytes, which does not fit
// in 32 bits. Indices are unsigned, so 0xFFFFFFFF is shown as 4294967295, and as the fifth index
// it belongs to triangle 1.
INSTANTIATE_TEST_SUITE_P(
    Files, RefusedMeshTest,
    testing::Values(
        RefusedFile{"Empty", "", "is 0 bytes long, shorter than its 8-byte header"},
        RefusedFile{"HalfAHeader", Int32s({3}), "is 4 bytes long, shorter than its 8-byte header"},
        RefusedFile{"OneByteShort", kTriangleFile.substr(0, 163),
                    "is 163 bytes long, but 3 vertices and 1 triangles need 164 bytes"},
        RefusedFile{"NoTriangles", Int32s({3, 1}),
                    "is 8 bytes long, but 3 vertices and 1 triangles need 164 bytes"},
        RefusedFile{"ZeroVertices", Int32s({0, 1, 0, 0, 0}), "has a vertex count of 0"},
        RefusedFile{"NegativeVertices", Int32s({-3, 1}), "has a vertex count of -3"},
        RefusedFile{"ZeroTriangles", Int32s({3, 0}) + kTriangleFile.substr(8),
                    "has a triangle count of 0"},
        RefusedFile{"NegativeTriangles", Int32s({3, -1}) + kTriangleFile.substr(8),
                    "has a triangle count of -1"},
        RefusedFile{"HugeCounts", Int32s({0x7FFFFFFF, 0x7FFFFFFF}),
                    "is 8 bytes long, but 2147483647 vertices and 2147483647 triangles need "
                    "128849018828 bytes"},
        RefusedFile{"IndexEqualToTheVertexCount", MeshFile(kTriangle, {0, 1, 3}),
                    "has the index 3 in triangle 0, not below its vertex count 3"},
        RefusedFile{"IndexFarOutside", MeshFile(kTriangle, {0, 1, 2, 2, 0xFFFFFFFF, 1}),
                    "has the index 4294967295 in triangle 1, not below its vertex count 3"}),
    [](const testing::TestParamInfo<RefusedFile>& test) { return test.param.label; });

TEST_F(MeshTest, FilesThatCannotBeOpenedAreReportedOnce)
{
    folder_.MakeFolder("data/folder.mesh");
    folder_.Write("data/locked.mesh", kTriangleFile);
    // Held open with no sharing, so that nobody else can open it.
    HANDLE locked = CreateFileA("data/locked.mesh", GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    // Without the lock the file would open normally, and its case would fail for the wrong reason.
    ASSERT_NE(locked, INVALID_HANDLE_VALUE);
    // The folder, the locked file and the empty name must give the same message as a missing file,
    // with the name inserted as it was passed.
    for (const char* name : {"data/missing.mesh", "data/folder.mesh", "data/locked.mesh", ""}) {
        SCOPED_TRACE(name);
        Mesh* mesh = ReadExisting(name);
        ReportRecorder boxes;
        EXPECT_FALSE(mesh->CreateBuffers());
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].caption, "No Mesh File");
        EXPECT_EQ(boxes.Boxes()[0].text,
                  std::string("The mesh file ") + name + " cannot be opened");
        EXPECT_EQ(mesh->fileImage, nullptr);
    }
    CloseHandle(locked);
}

using FreadCall = size_t (*)(void*, size_t, size_t, FILE*);
// Must be set before the swap, as ShortFread does its reading through it.
FreadCall g_realFread = nullptr;

// Stops one byte short of what was asked for.
size_t ShortFread(void* buffer, size_t size, size_t count, FILE* file)
{
    // A count of 0 is passed on as 0, since 0 - 1 would wrap round to the largest size_t.
    return g_realFread(buffer, size, count ? count - 1 : 0, file);
}

// -1 is how _ftelli64 reports an error, so the caller sees a position that could not be read.
__int64 FailingFtell(FILE*)
{
    return -1;
}

// Any value other than 0 means that the seek failed.
int FailingFseek(FILE*, __int64, int)
{
    return -1;
}

TEST_F(MeshTest, FilesThatCannotBeSizedOrReadWholeAreReportedOnce)
{
    folder_.Write("data/triangle.mesh", kTriangleFile);
    g_realFread = reinterpret_cast<FreadCall>(__imp_fread);
    struct Failure {
        // The address of the import pointer itself, so that the swap can change where the
        // program's calls go.
        void** import;
        void* replacement;
        const char* problem;
    };
    const Failure failures[] = {
        {&__imp_fread, reinterpret_cast<void*>(&ShortFread), "cannot be read"},
        {&__imp__ftelli64, reinterpret_cast<void*>(&FailingFtell), "cannot be sized"},
        {&__imp__fseeki64, reinterpret_cast<void*>(&FailingFseek), "cannot be sized"},
    };
    for (const Failure& failure : failures) {
        SCOPED_TRACE(failure.problem);
        Mesh* mesh;
        {
            // Covers only the read and ends with this block, so the recorder and CreateBuffers
            // below run with the real C library again.
            ImportSwap swap(failure.import, failure.replacement);
            mesh = ReadExisting("data/triangle.mesh");
        }
        EXPECT_EQ(mesh->fileImage, nullptr);
        ReportRecorder boxes;
        EXPECT_FALSE(mesh->CreateBuffers());
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].caption, "No Mesh File");
        EXPECT_EQ(boxes.Boxes()[0].text,
                  std::string("The mesh file data/triangle.mesh ") + failure.problem);
    }
}

// The limit is 0x7FFFFFFF bytes, so the first size is the smallest one refused. The third,
// 4294967304 bytes, would look like 8 bytes if cut to 32 bits and would be reported as too short
// instead of too long.
TEST_F(MeshTest, FilesOf2GiBAndMoreAreRefusedWithTheirRealSize)
{
    // Each with the header of a one-triangle mesh, so that only the size is
    // wrong; 2 to 4 GiB is where a 32-bit ftell fails, and above it gives
    // the size modulo 4 GiB.
    for (const unsigned long long size :
         {0x80000000ull, 0xC0000000ull, 0x100000008ull, 0x140000000ull}) {
        SCOPED_TRACE(size);
        ASSERT_TRUE(folder_.WriteSparse("data/big.mesh", kTriangleFile, size));
        Mesh* mesh = ReadExisting("data/big.mesh");
        EXPECT_EQ(mesh->fileImage, nullptr);
        ReportRecorder boxes;
        EXPECT_FALSE(mesh->CreateBuffers());
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].text, "The mesh file data/big.mesh is " + std::to_string(size) +
                                             " bytes long, more than the 2147483647 bytes that a "
                                             "mesh file may have");
        EXPECT_EQ(mesh->vertexBuffer, nullptr);
        EXPECT_EQ(g_graphics.meshVertexDeclaration, nullptr);
    }
}

// Device and buffer methods made to fail, one at a time.
enum class Stage { Device, VertexBuffer, IndexBuffer };

// One call that is made to fail, with the message it must lead to. The slot counts within the
// method table of the object that stage names, so the two belong together.
struct InjectedFault {
    const char* label;
    Stage stage;  // whose method fails
    size_t slot;
    const char* text;
    const char* caption;
    // False when the call fails before an index buffer can exist, in which case the test also
    // checks that there is none.
    bool indexBufferAttempted;
};

void PrintTo(const InjectedFault& fault, std::ostream* out)
{
    *out << fault.label;
}

// Buffers made while a buffer fault is armed get the fault; the swaps are
// undone before the buffers are released.
struct BufferFault {
    Stage stage = Stage::Device;
    size_t slot = 0;
    // The device's real methods, which the two replacements below call. Each is set only for the
    // stage that uses it.
    void* createVertexBuffer = nullptr;
    void* createIndexBuffer = nullptr;
    // Held by pointer, so that a swap stays at its address when the vector grows.
    std::vector<std::unique_ptr<VtableSwap>> swaps;
};
// A global, because the replacements must have the exact signature of the COM methods and so
// cannot be handed any state.
BufferFault g_bufferFault;

// Makes a real vertex buffer and then replaces one method of that buffer. Creation succeeds this
// way, and the fault appears only when the mesh code later calls Lock or Unlock.
HRESULT STDMETHODCALLTYPE CreateFaultyVertexBuffer(IDirect3DDevice9* device, UINT length,
                                                   DWORD usage, DWORD fvf, D3DPOOL pool,
                                                   IDirect3DVertexBuffer9** buffer, HANDLE* shared)
{
    using Create = HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*, UINT, DWORD, DWORD, D3DPOOL,
                                               IDirect3DVertexBuffer9**, HANDLE*);
    // Goes through the saved pointer, since calling the method on the device would lead straight
    // back here.
    const HRESULT result = reinterpret_cast<Create>(g_bufferFault.createVertexBuffer)(
        device, length, usage, fvf, pool, buffer, shared);
    // Only a successful call has put a buffer into *buffer whose table can be swapped.
    if (SUCCEEDED(result))
        g_bufferFault.swaps.push_back(
            std::make_unique<VtableSwap>(*buffer, VertexBufferVtableLength(), g_bufferFault.slot,
                                         reinterpret_cast<void*>(&FailWithEFail)));
    return result;
}

// Does for index buffers what CreateFaultyVertexBuffer does for vertex buffers.
HRESULT STDMETHODCALLTYPE CreateFaultyIndexBuffer(IDirect3DDevice9* device, UINT length,
                                                  DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                                  IDirect3DIndexBuffer9** buffer, HANDLE* shared)
{
    using Create = HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*, UINT, DWORD, D3DFORMAT, D3DPOOL,
                                               IDirect3DIndexBuffer9**, HANDLE*);
    const HRESULT result = reinterpret_cast<Create>(g_bufferFault.createIndexBuffer)(
        device, length, usage, format, pool, buffer, shared);
    if (SUCCEEDED(result))
        g_bufferFault.swaps.push_back(
            std::make_unique<VtableSwap>(*buffer, IndexBufferVtableLength(), g_bufferFault.slot,
                                         reinterpret_cast<void*>(&FailWithEFail)));
    return result;
}

class InjectedFaultTest : public MeshTest, public testing::WithParamInterface<InjectedFault> {
protected:
    void TearDown() override
    {
        // Comes before the base class releases the meshes and with them their buffers. Being in
        // TearDown, it also runs when a fatal assertion ended the test early.
        g_bufferFault.swaps.clear();
        MeshTest::TearDown();
    }
};

TEST_P(InjectedFaultTest, ShowsItsMessageOnceAndReturnsFalse)
{
    const InjectedFault& fault = GetParam();
    Mesh* mesh = Read("data/triangle.mesh", kTriangleFile);
    ASSERT_NE(mesh->fileImage, nullptr);

    // Starts from a clean record, so that no pointer or swap of an earlier case is used.
    g_bufferFault = BufferFault{};
    g_bufferFault.stage = fault.stage;
    g_bufferFault.slot = fault.slot;
    std::unique_ptr<VtableSwap> deviceSwap;
    switch (fault.stage) {
    case Stage::Device:
        // For a device fault the named method itself fails, and the buffer replacements are not
        // involved.
        deviceSwap =
            std::make_unique<VtableSwap>(g_graphics.device, DeviceVtableLength(), fault.slot,
                                         reinterpret_cast<void*>(&FailWithEFail));
        break;
    case Stage::VertexBuffer:
        // For a buffer fault the device's create method is replaced instead. The slot from the
        // table is applied later, to the buffer that this method makes.
        deviceSwap =
            std::make_unique<VtableSwap>(g_graphics.device, DeviceVtableLength(),
                                         VtableSlot(&IDirect3DDevice9::CreateVertexBuffer),
                                         reinterpret_cast<void*>(&CreateFaultyVertexBuffer));
        // Saved before CreateBuffers runs, as the replacement would otherwise call through a null
        // pointer.
        g_bufferFault.createVertexBuffer = deviceSwap->Original();
        break;
    case Stage::IndexBuffer:
        deviceSwap =
            std::make_unique<VtableSwap>(g_graphics.device, DeviceVtableLength(),
                                         VtableSlot(&IDirect3DDevice9::CreateIndexBuffer),
                                         reinterpret_cast<void*>(&CreateFaultyIndexBuffer));
        g_bufferFault.createIndexBuffer = deviceSwap->Original();
        break;
    }

    ReportRecorder boxes;
    const bool created = mesh->CreateBuffers();
    // Restores the device before the checks, so that a fatal one cannot leave it altered for
    // TearDown.
    deviceSwap.reset();

    EXPECT_FALSE(created);
    // Exactly one box: the failing call reports itself, and the callers above it must not add a
    // second message.
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, fault.text);
    EXPECT_EQ(boxes.Boxes()[0].caption, fault.caption);
    EXPECT_EQ(boxes.Boxes()[0].owner, device_.Window());
    EXPECT_TRUE(boxes.Boxes()[0].errorIcon);
    if (!fault.indexBufferAttempted) {
        EXPECT_EQ(mesh->indexBuffer, nullptr);
    }
}

// The rows follow the work of CreateBuffers, in which the whole vertex side comes before the index
// buffer. Hence the first six rows expect no index buffer, while the last three fail while making
// or filling it. Failing creation parameters are reported under the vertex buffer caption.
INSTANTIATE_TEST_SUITE_P(
    Calls, InjectedFaultTest,
    testing::Values(
        InjectedFault{"GetCreationParameters", Stage::Device,
                      VtableSlot(&IDirect3DDevice9::GetCreationParameters),
                      "DirectX failed to get device creation parameters", "No Vertex Buffer",
                      false},
        InjectedFault{"CreateVertexDeclaration", Stage::Device,
                      VtableSlot(&IDirect3DDevice9::CreateVertexDeclaration),
                      "DirectX failed to create a Direct3D9 vertex declaration",
                      "No Vertex Declaration", false},
        InjectedFault{"SetVertexDeclaration", Stage::Device,
                      VtableSlot(&IDirect3DDevice9::SetVertexDeclaration),
                      "DirectX failed to set the vertex declaration", "No Vertex Declaration",
                      false},
        InjectedFault{"CreateVertexBuffer", Stage::Device,
                      VtableSlot(&IDirect3DDevice9::CreateVertexBuffer),
                      "DirectX failed to create a vertex buffer", "No Vertex Buffer", false},
        InjectedFault{"LockVertexBuffer", Stage::VertexBuffer,
                      VtableSlot(&IDirect3DVertexBuffer9::Lock),
                      "DirectX failed to lock the vertex buffer", "No Vertex Buffer", false},
        InjectedFault{"UnlockVertexBuffer", Stage::VertexBuffer,
                      VtableSlot(&IDirect3DVertexBuffer9::Unlock),
                      "DirectX failed to unlock the vertex buffer", "No Vertex Buffer", false},
        InjectedFault{"CreateIndexBuffer", Stage::Device,
                      VtableSlot(&IDirect3DDevice9::CreateIndexBuffer),
                      "DirectX failed to create an index buffer", "No Index Buffer", true},
        InjectedFault{"LockIndexBuffer", Stage::IndexBuffer,
                      VtableSlot(&IDirect3DIndexBuffer9::Lock),
                      "DirectX failed to lock the index buffer", "No Index Buffer", true},
        InjectedFault{"UnlockIndexBuffer", Stage::IndexBuffer,
                      VtableSlot(&IDirect3DIndexBuffer9::Unlock),
                      "DirectX failed to unlock the index buffer", "No Index Buffer", true}),
    [](const testing::TestParamInfo<InjectedFault>& test) { return test.param.label; });

}  // namespace
