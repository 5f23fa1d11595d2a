// One mesh and one material named by a scene file under every spelling that
// Windows takes for one file: each is loaded once, watched once (any
// spelling reloads the one copy) and released once.
#include "graphics/ContentReload.h"
#include "graphics/GraphicsContext.h"
#include "graphics/SceneContent.h"
#include "testsupport/ReportRecorder.h"
#include "testsupport/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <d3d9.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The device's own CreateVertexBuffer. The replacement is a plain function with no object to keep
// state in, so this pointer and the counter are globals.
void* g_createVertexBuffer = nullptr;
int g_vertexBuffers = 0;

// A COM method is called with the object as its first argument, so a free function of this
// signature and calling convention can stand in the device's method table.
HRESULT STDMETHODCALLTYPE CountVertexBuffer(IDirect3DDevice9* device, UINT length, DWORD usage,
                                            DWORD fvf, D3DPOOL pool,
                                            IDirect3DVertexBuffer9** buffer, HANDLE* shared)
{
    ++g_vertexBuffers;
    using Create = HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*, UINT, DWORD, DWORD, D3DPOOL,
                                               IDirect3DVertexBuffer9**, HANDLE*);
    // Goes through the saved pointer; calling the method on the device would enter this function
    // again without end.
    return reinterpret_cast<Create>(g_createVertexBuffer)(device, length, usage, fvf, pool, buffer,
                                                          shared);
}

// Counts the vertex buffers made on g_graphics.device while it lives: one a mesh.
class VertexBufferCount {
public:
    // Only one may live at a time: a second would save CountVertexBuffer itself as the original
    // and recurse, and would reset the count of the first.
    VertexBufferCount()
        : swap_(g_graphics.device, DeviceVtableLength(),
                VtableSlot(&IDirect3DDevice9::CreateVertexBuffer),
                reinterpret_cast<void*>(&CountVertexBuffer))
    {
        g_createVertexBuffer = swap_.Original();
        g_vertexBuffers = 0;
    }
    int Count() const { return g_vertexBuffers; }

private:
    VtableSwap swap_;
};

// The file's short 8.3 spelling, when the file system gives it one.
std::string ShortName(const std::string& path)
{
    char buffer[MAX_PATH];
    const DWORD length = GetShortPathNameA(path.c_str(), buffer, MAX_PATH);
    // The call returns 0 on failure and the needed size when the buffer is too small, so only a
    // length from 1 to MAX_PATH - 1 means that the buffer holds a path.
    return length > 0 && length < MAX_PATH ? std::string(buffer, length) : std::string();
}

std::string FullName(const std::string& path)
{
    char buffer[MAX_PATH];
    // Resolved against the current folder, which must therefore be the one holding the test's
    // data.
    const DWORD length = GetFullPathNameA(path.c_str(), MAX_PATH, buffer, nullptr);
    return length > 0 && length < MAX_PATH ? std::string(buffer, length) : std::string();
}

using SameFileTest = ReloadingSceneTest;

}  // namespace

TEST_F(SameFileTest, EverySpellingOfOneFileIsLoadedWatchedAndReleasedOnce)
{
    // The first of each list is the one loaded; the rest name the same file.
    std::vector<std::string> meshes = {
        "data/cat.mesh",        "Data/cat.mesh",   "DATA/CAT.MESH",
        "data\\cat.mesh",       "./data/cat.mesh", "data/../data/cat.mesh",
        ".\\DATA\\.\\Cat.Mesh", "data//cat.mesh",  FullName("data/cat.mesh")};
    std::vector<std::string> materials = {"data/cat.mat.lua", "DATA\\Cat.Mat.Lua",
                                          "./data/../data/cat.mat.lua",
                                          FullName("data/cat.mat.lua")};
    const std::string shortMaterial = ShortName("data/cat.mat.lua");
    if (!shortMaterial.empty() && shortMaterial != "data\\cat.mat.lua")
        materials.push_back(shortMaterial);
    else
        std::printf("the file system gives cat.mat.lua no short name: not tried\n");

    std::string objects;
    for (size_t i = 0; i < meshes.size(); ++i) {
        // Cycles through the shorter list: with four materials, mesh 5 gets material 1. Nine
        // meshes are enough to use every material, and object 0 pairs the first spelling of both.
        const std::string& material = materials[i % materials.size()];
        // Lua's long brackets take the text literally; in a quoted string the backslashes of the
        // Windows spellings would start escapes.
        objects += "{ mesh = [[" + meshes[i] + "]], material = [[" + material + "]], position = {" +
                   std::to_string(i) + ", 0, 0} }, ";
    }
    // The overlay makes buffers of its own: the scene of one spelling gives the figure.
    const auto buffersOfLoad = [this](const std::string& list) {
        // Rewrites the scene file, loads it and returns the number of vertex buffers that took.
        // The counter is made after the write and ends with the call, so no two ever overlap.
        folder_.Write("data/scene.lua", "return { objects = { " + list + "} }");
        VertexBufferCount buffers;
        EXPECT_TRUE(LoadSceneContent());
        return buffers.Count();
    };
    const int oneSpelling =
        buffersOfLoad("{ mesh = 'data/cat.mesh', material = 'data/cat.mat.lua' }");
    // The first load has to be released, so that the second starts with nothing it could reuse.
    ReleaseSceneContent();

    ReportRecorder boxes;
    EXPECT_EQ(buffersOfLoad(objects), oneSpelling);
    // A reference, not a copy: the checks after each reload must see the replaced pointers.
    const LoadedScene& scene = g_sceneContent.scene;
    EXPECT_EQ(scene.description.meshFiles, std::vector<std::string>{meshes[0]});
    EXPECT_EQ(scene.description.materialFiles, std::vector<std::string>{materials[0]});
    ASSERT_EQ(scene.meshes.size(), 1u);
    ASSERT_EQ(scene.materials.size(), 1u);
    // Sharing a mesh must not merge the objects: each of the nine still gets its own draw item.
    EXPECT_EQ(scene.drawItems.size(), meshes.size());
    for (const std::string& path : meshes)
        EXPECT_EQ(SceneMesh(path.c_str()), scene.meshes[0]) << path;
    for (const std::string& path : materials)
        EXPECT_EQ(SceneMaterial(path.c_str()), scene.materials[0]) << path;

    // Watched once: any spelling, named in the scene or not, reloads the one copy.
    StartWatchingContent();
    ASSERT_TRUE(IsWatchingContent());
    // A spelling that the scene file does not use, so a lookup by the listed names alone would
    // miss it.
    std::vector<std::string> others = {"DATA/cat.MESH"};
    if (!ShortName("data/cat.mesh").empty())
        others.push_back(ShortName("data/cat.mesh"));
    for (const std::vector<std::string>* list : {&meshes, &others}) {
        for (const std::string& path : *list) {
            SCOPED_TRACE(path);
            // Kept only for comparison and never dereferenced, since the reload may have destroyed
            // the old mesh.
            const Mesh* before = scene.meshes[0];
            VertexBufferCount buffers;
            EXPECT_TRUE(ReloadContentFile(path.c_str()));
            // Exactly one new buffer: a mesh held under several spellings would be rebuilt more
            // than once.
            EXPECT_EQ(buffers.Count(), 1);
            ASSERT_EQ(scene.meshes.size(), 1u);
            EXPECT_NE(scene.meshes[0], before);
        }
    }
    for (const std::string& path : materials) {
        SCOPED_TRACE(path);
        const Material* before = scene.materials[0];
        EXPECT_TRUE(ReloadContentFile(path.c_str()));
        ASSERT_EQ(scene.materials.size(), 1u);
        EXPECT_NE(scene.materials[0], before);
    }
    EXPECT_TRUE(boxes.Boxes().empty());

    ReleaseSceneContent();
    ExpectSceneContentReleased();
}
