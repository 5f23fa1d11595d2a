#include "graphics/SceneContent.h"

#include "graphics/GraphicsContext.h"
#include "graphics/Material.h"
#include "graphics/Mesh.h"
#include "graphics/Overlay.h"
#include "graphics/SafeRelease.h"
#include "graphics/SpritePipeline.h"
#include "graphics/TextureFile.h"
#include "scene/SceneState.h"

#include <d3dx9tex.h>

#include <initializer_list>

SceneContent g_sceneContent;

const char* const kLogoTexturePath = "data/logo.dds";
const char* const kNumbersTexturePath = "data/numbers.dds";
const SceneMeshFile kSceneMeshes[3] = {
    {"data/cube.mesh", &SceneContent::cubeMesh},
    {"data/plane.mesh", &SceneContent::planeMesh},
    {"data/cat.mesh", &SceneContent::catMesh},
};
const SceneMaterialFile kSceneMaterials[3] = {
    {"data/wood.mat.lua", &SceneContent::woodMaterial},
    {"data/stone.mat.lua", &SceneContent::stoneMaterial},
    {"data/cat.mat.lua", &SceneContent::catMaterial},
};

namespace {

struct DrawnObject {
    Mesh* SceneContent::*mesh;
    Material* SceneContent::*material;
    float offset[3];
};

constexpr DrawnObject kDrawnObjects[] = {
    {&SceneContent::planeMesh, &SceneContent::stoneMaterial, {0.0f, 0.0f, 0.0f}},
    {&SceneContent::catMesh, &SceneContent::catMaterial, {3.0f, 0.0f, 0.0f}},
    {&SceneContent::catMesh, &SceneContent::catMaterial, {-3.0f, 0.0f, 0.0f}},
};

void DrawMesh(IDirect3DDevice9* device, const Mesh& mesh, const Material& material,
              const float offset[3])
{
    const SceneState& scene = g_sceneState;
    D3DXMATRIX& world = g_sceneContent.worldMatrix;
    D3DXMatrixTranslation(&world, offset[0], offset[1], offset[2]);
    if (ID3DXConstantTable* constants = material.vertexConstants) {
        constants->SetFloatArray(device, "g_transform_modelToWorld", world, 16);
        constants->SetFloatArray(device, "g_transform_worldToView", scene.worldToView, 16);
        constants->SetFloatArray(device, "g_transform_viewToScreen", scene.viewToScreen, 16);
    }
    if (ID3DXConstantTable* constants = material.pixelConstants) {
        constants->SetFloatArray(device, "g_light_ambient", scene.lightAmbient, 4);
        constants->SetFloatArray(device, "g_light_direction_color", scene.lightDirectionColor, 4);
        constants->SetFloatArray(device, "g_light_direction_dir", scene.lightDirectionDir, 3);
    }
    // No material colour here: "g_color_perMaterial" sits in a pixel register
    // that every mesh program shares, written once when each pixel program
    // loads (ShaderLoaders.h), never per draw. The material loaded last, the
    // cat's, so colours every mesh, the stone ground included.
    device->SetVertexShader(material.vertexShader);
    device->SetPixelShader(material.pixelShader);
    device->SetTexture(material.samplerIndex, material.texture);
    device->SetStreamSource(0, mesh.vertexBuffer, 0, sizeof(MeshVertex));
    device->SetIndices(mesh.indexBuffer);
    device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, static_cast<UINT>(*mesh.vertexCount), 0,
                                 static_cast<UINT>(*mesh.triangleCount));
}

}  // namespace

bool LoadMesh(Mesh*& member, const char* path)
{
    member = new Mesh;
    member->ReadFile(path);
    return member->CreateBuffers();
}

void LoadMaterial(Material*& member, const char* path)
{
    member = new Material;
    member->Load(path);
}

bool LoadSceneContent()
{
    SceneContent& content = g_sceneContent;
    IDirect3DDevice9* device = g_graphics.device;
    // A texture that does not load stays null and its sprite draws untextured.
    LoadTextureFile(device, kLogoTexturePath, &content.logoTexture);
    LoadTextureFile(device, kNumbersTexturePath, &content.numbersTexture);
    StartUpSprites();
    CreateOverlaySprites(content.logoTexture, content.numbersTexture);

    for (const SceneMeshFile& mesh : kSceneMeshes)
        if (!LoadMesh(content.*mesh.member, mesh.path))
            return false;
    for (const SceneMaterialFile& material : kSceneMaterials)
        LoadMaterial(content.*material.member, material.path);

    InitializeProjectionAndLights(ScreenAspectRatio());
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
    for (const DrawnObject& object : kDrawnObjects)
        DrawMesh(device, *(g_sceneContent.*object.mesh), *(g_sceneContent.*object.material),
                 object.offset);
    DrawOverlay();
    EndFrame();
}

void ReleaseSceneContent()
{
    SceneContent& content = g_sceneContent;
    for (Mesh** mesh : {&content.cubeMesh, &content.planeMesh, &content.catMesh}) {
        if (*mesh)
            (*mesh)->Release();
        *mesh = nullptr;
    }
    DestroyOverlaySprites();
    SafeRelease(content.logoTexture);
    SafeRelease(content.numbersTexture);
    // Material::Release gives the shaders back to the device; without one
    // there is nothing to give them to.
    for (Material** material :
         {&content.woodMaterial, &content.stoneMaterial, &content.catMaterial}) {
        if (*material && g_graphics.device)
            (*material)->Release();
        *material = nullptr;
    }
    // Each object of the pipeline holds a reference on the device: left
    // alive, they keep the device from ever being destroyed.
    if (g_graphics.device)
        ShutDownSprites();
}

void ReleaseDefaultPoolContent()
{
    SceneContent& content = g_sceneContent;
    // A buffer still bound is still held by the device.
    g_graphics.device->SetStreamSource(0, nullptr, 0, 0);
    g_graphics.device->SetIndices(nullptr);
    for (Mesh* mesh : {content.cubeMesh, content.planeMesh, content.catMesh})
        if (mesh)
            mesh->ReleaseBuffers();
    ReleaseSpriteQuad();
}

void RestoreDefaultPoolContent()
{
    SceneContent& content = g_sceneContent;
    for (Mesh* mesh : {content.cubeMesh, content.planeMesh, content.catMesh})
        if (mesh)
            mesh->RestoreBuffers();
    RestoreSpriteQuad();
}
