// Shut-down gives back what it owns: once ShutDownGraphics has run, nothing
// but the test itself holds the meshes' buffers, the mesh declaration, the
// overlay textures, the materials' shaders, tables and textures, the sprite
// pipeline, and at last the device and the interface. Each object gets a
// reference of the test's before shut-down; releasing it afterwards must free
// it. A device that something still holds is never destroyed, and Wine then
// kills the process at its exit.
#include "graphics/GraphicsContext.h"
#include "graphics/Material.h"
#include "graphics/Mesh.h"
#include "graphics/SceneContent.h"
#include "graphics/SpritePipeline.h"
#include "shell/GraphicsStartUp.h"
#include "testsupport/ReportRecorder.h"
#include "testsupport/SceneTestSupport.h"
#include "testsupport/TestWindow.h"
#include "testsupport/WorkingFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Held {
    std::string what;
    IUnknown* object;
};

// A reference of the test's on every object that shut-down must let go of.
std::vector<Held> HoldWhatShutDownReleases()
{
    std::vector<Held> held;
    const auto hold = [&](const std::string& what, IUnknown* object) {
        if (!object)
            return;
        object->AddRef();
        held.push_back({what, object});
    };
    const SceneContent& content = g_sceneContent;
    const LoadedScene& scene = content.scene;
    for (size_t i = 0; i < scene.meshes.size(); ++i) {
        const std::string name = scene.description.meshFiles[i];
        hold(name + " vertex buffer", scene.meshes[i]->vertexBuffer);
        hold(name + " index buffer", scene.meshes[i]->indexBuffer);
    }
    hold("mesh vertex declaration", g_graphics.meshVertexDeclaration);
    hold("logo texture", content.logoTexture);
    hold("numbers texture", content.numbersTexture);
    for (size_t i = 0; i < scene.materials.size(); ++i) {
        const std::string name = scene.description.materialFiles[i];
        const Material* material = scene.materials[i];
        hold(name + " vertex shader", material->vertexShader);
        hold(name + " pixel shader", material->pixelShader);
        hold(name + " vertex constants", material->vertexConstants);
        hold(name + " pixel constants", material->pixelConstants);
        hold(name + " texture", material->texture);
    }
    const SpritePipeline& sprites = g_spritePipeline;
    hold("sprite declaration", sprites.vertexDeclaration);
    hold("sprite quad", sprites.quadVertexBuffer);
    hold("sprite pixel shader", sprites.pixelShader);
    hold("sprite pixel constants", sprites.pixelConstants);
    hold("sprite vertex shader", sprites.vertexShader);
    hold("sprite vertex constants", sprites.vertexConstants);
    // Last, in the order they must go: every object above holds the device.
    hold("device", g_graphics.device);
    hold("Direct3D9 interface", g_graphics.direct3D);
    return held;
}

void ExpectOnlyTheTestHolds(const std::vector<Held>& held)
{
    for (const Held& object : held)
        EXPECT_EQ(object.object->Release(), 0u) << object.what << " is still held";
}

void ExpectEmptyContext()
{
    EXPECT_EQ(g_graphics.device, nullptr);
    EXPECT_EQ(g_graphics.direct3D, nullptr);
    EXPECT_EQ(g_graphics.meshVertexDeclaration, nullptr);
    EXPECT_EQ(g_graphics.mainWindow, nullptr);
    ExpectSceneContentReleased();
}

TEST(ShutDown, AfterARunReleasesEveryBufferTheDeclarationTexturesAndShaders)
{
    WorkingFolder folder;
    folder.CopyShippedData();
    TestWindow window;
    ReportRecorder boxes;
    ASSERT_TRUE(StartUpGraphics(window.Handle()));
    // Frames bind the buffers, the declaration, textures and shaders to the
    // device; shut-down must let go of them all the same.
    for (int frame = 0; frame < 3; ++frame)
        RenderFrame();

    const std::vector<Held> held = HoldWhatShutDownReleases();
    EXPECT_EQ(held.size(), 3u * 2 + 1 + 2 + 3u * 5 + 6 + 2) << "every object of the scene exists";
    ShutDownGraphics();
    ExpectOnlyTheTestHolds(held);
    ExpectEmptyContext();
    ShutDownGraphics();  // a second call has nothing left to release
    ExpectEmptyContext();
    for (const RecordedMessageBox& box : boxes.Boxes())
        ADD_FAILURE() << box.caption << ": " << box.text;
}

// The same with a scene file: its meshes and materials, however many
// objects name them, go as the built-in scene's do.
TEST(ShutDown, AfterARunOfASceneFileReleasesEveryMeshAndMaterialItNames)
{
    WorkingFolder folder;
    folder.CopyShippedData();
    folder.Write("data/scene.lua",
                 "local objects = {}\n"
                 "for i = 1, 50 do objects[i] = { mesh = i % 2 == 0 and 'data/cube.mesh' or "
                 "'data/cat.mesh', material = i % 3 == 0 and 'data/wood.mat.lua' or "
                 "'data/cat.mat.lua', position = { i - 25, 0, 5 } } end\n"
                 "return { objects = objects }\n");
    TestWindow window;
    MessageBoxRecorder boxes;
    ASSERT_TRUE(StartUpGraphics(window.Handle()));
    ASSERT_FALSE(g_sceneContent.scene.description.builtIn);
    for (int frame = 0; frame < 3; ++frame)
        RenderFrame();

    const std::vector<Held> held = HoldWhatShutDownReleases();
    EXPECT_EQ(held.size(), 2u * 2 + 1 + 2 + 2u * 5 + 6 + 2) << "every object of the scene exists";
    ShutDownGraphics();
    ExpectOnlyTheTestHolds(held);
    ExpectEmptyContext();
    for (const RecordedMessageBox& box : boxes.Boxes())
        ADD_FAILURE() << box.caption << ": " << box.text;
}

TEST(ShutDown, AfterAMeshFailsReleasesWhatWasMadeBeforeIt)
{
    WorkingFolder folder;
    folder.CopyShippedData();
    std::filesystem::resize_file(std::filesystem::path(folder.Path()) / "data/plane.mesh", 100);
    TestWindow window;
    ReportRecorder boxes;
    // StartUpGraphics's own steps, so that the test can hold the cube's
    // buffers between the failed load and the shut-down.
    g_graphics.direct3D = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(g_graphics.direct3D, nullptr);
    ASSERT_TRUE(CreateGraphicsDevice(window.Handle()));
    g_graphics.mainWindow = window.Handle();
    EXPECT_FALSE(LoadSceneContent());
    ASSERT_NE(SceneMesh("data/cube.mesh"), nullptr);
    EXPECT_EQ(SceneMesh("data/cat.mesh"), nullptr) << "loading stops at the plane";

    const std::vector<Held> held = HoldWhatShutDownReleases();
    EXPECT_EQ(held.size(), 2u + 1 + 2 + 6 + 2)
        << "the cube's buffers, the declaration, two textures, the sprites, device, interface";
    ShutDownGraphics();
    ExpectOnlyTheTestHolds(held);
    ExpectEmptyContext();
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "No Mesh File");
}

}  // namespace
