#include "graphics/SceneContent.h"

#include "graphics/GraphicsContext.h"
#include "graphics/Material.h"
#include "graphics/Mesh.h"
#include "graphics/Overlay.h"
#include "graphics/SafeRelease.h"
#include "graphics/SpritePipeline.h"
#include "graphics/TextureFile.h"
#include "scene/SceneState.h"

SceneContent g_sceneContent;

const OverlayTextureFile kOverlayTextures[kOverlayTextureCount] = {
    {&SceneOverlayFiles::logoTexture, &SceneContent::logoTexture, &Overlay::logo},
    {&SceneOverlayFiles::numbersTexture, &SceneContent::numbersTexture, &Overlay::digit},
};

namespace {

void HandDownResetHook()
{
    g_graphics.defaultPool = {ReleaseDefaultPoolContent, RestoreDefaultPoolContent};
}

// What every scene is drawn under; a texture that does not load stays null
// and its sprite draws untextured.
void LoadOverlay(const SceneOverlayFiles& files)
{
    SceneContent& content = g_sceneContent;
    for (const OverlayTextureFile& texture : kOverlayTextures)
        LoadTextureFile(g_graphics.device, files.*texture.path, &(content.*texture.member));
    StartUpSprites(files);
    CreateOverlaySprites(content.logoTexture, content.numbersTexture);
}

// The scene file's scene, or the built-in one when there is no file, it is
// refused or it does not load.
bool LoadStartScene(LoadedScene& scene)
{
    SceneDescription description;
    g_sceneContent.refusedAtStart.clear();
    if (ReadSceneDescription(description) == SceneFileRead::Scene) {
        if (LoadScene(description, scene, nullptr))
            return true;
        // Its loader has said what failed; the built-in scene comes instead.
        g_sceneContent.refusedAtStart = FilesLoadedAnew(scene, nullptr);
        ReleaseLoadedScene(scene, nullptr);
        description = BuiltInScene();
    }
    return LoadScene(description, scene, nullptr);
}

}  // namespace

Mesh* SceneMesh(const char* path)
{
    return LoadedMesh(g_sceneContent.scene, path);
}

Material* SceneMaterial(const char* path)
{
    return LoadedMaterial(g_sceneContent.scene, path);
}

void SwapScene(LoadedScene& fresh)
{
    ReplaceLoadedScene(g_sceneContent.scene, fresh);
}

bool LoadSceneContent()
{
    LoadedScene& scene = g_sceneContent.scene;
    HandDownResetHook();
    // The same for every scene: loaded before the scene file is read.
    LoadOverlay(SceneOverlayFiles{});
    if (!LoadStartScene(scene))
        return false;
    InitializeProjectionAndLights(ScreenAspectRatio());
    ApplyCamera(scene.description);
    ApplyLights(scene.description);
    return true;
}

void RenderFrame()
{
    if (g_graphics.deviceLost && !RecoverLostDevice())
        return;
    IDirect3DDevice9* device = g_graphics.device;
    BeginFrame();
    // The overlay of the previous frame left blending on and the depth test off.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    device->SetVertexDeclaration(g_graphics.meshVertexDeclaration);
    const LoadedScene& scene = g_sceneContent.scene;
    g_graphics.frameCounts.objectsInScene = static_cast<uint32_t>(scene.drawItems.size());
    // An emptied scene has no way of drawing, and nothing to draw.
    if (scene.path)
        scene.path->draw(device, scene);
    DrawOverlay();
    EndFrame();
}

void ReleaseSceneContent()
{
    SceneContent& content = g_sceneContent;
    // The meshes first, then the overlay, its textures and the materials.
    LoadedScene& scene = content.scene;
    for (Mesh*& mesh : scene.meshes) {
        if (mesh)
            mesh->Release();
        mesh = nullptr;
    }
    DestroyOverlaySprites();
    for (const OverlayTextureFile& texture : kOverlayTextures)
        SafeRelease(content.*texture.member);
    ReleaseLoadedScene(scene, nullptr);
    // Each object of the pipeline holds a reference on the device: left
    // alive, they keep the device from ever being destroyed.
    if (g_graphics.device)
        ShutDownSprites();
}

void ReleaseDefaultPoolContent()
{
    // A buffer still bound is still held by the device.
    g_graphics.device->SetStreamSource(0, nullptr, 0, 0);
    g_graphics.device->SetIndices(nullptr);
    for (Mesh* mesh : g_sceneContent.scene.meshes)
        if (mesh)
            mesh->ReleaseBuffers();
    ReleaseSpriteQuad();
}

void RestoreDefaultPoolContent()
{
    for (Mesh* mesh : g_sceneContent.scene.meshes)
        if (mesh)
            mesh->RestoreBuffers();
    RestoreSpriteQuad();
}
