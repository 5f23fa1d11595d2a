#include "graphics/SceneContent.h"

#include "files/DiskFile.h"
#include "graphics/GraphicsContext.h"
#include "graphics/Material.h"
#include "graphics/Mesh.h"
#include "graphics/Overlay.h"
#include "graphics/SafeRelease.h"
#include "graphics/SceneFile.h"
#include "graphics/ShaderLoaders.h"
#include "graphics/SpritePipeline.h"
#include "graphics/TextureFile.h"
#include "report/ReportProblem.h"
#include "scene/SceneState.h"
#include "settings/LuaSandbox.h"

#include <algorithm>
#include <cstring>

SceneContent g_sceneContent;

const OverlayTextureFile kOverlayTextures[2] = {
    {kLogoTexturePath, &SceneContent::logoTexture, &Overlay::logo},
    {kNumbersTexturePath, &SceneContent::numbersTexture, &Overlay::digit},
};

namespace {

constexpr float kRadiansPerDegree = 3.14159265358979323846f / 180.0f;

// Scale, then rotation, then translation, for row vectors.
D3DXMATRIX PlacementMatrix(const ScenePlacement& placement, bool builtIn)
{
    D3DXMATRIX world;
    const float* p = placement.position;
    // The built-in scene's objects are only moved, and keep the very matrix
    // that they have always had.
    if (builtIn)
        return *D3DXMatrixTranslation(&world, p[0], p[1], p[2]);
    const float* r = placement.rotationDegrees;
    const float* s = placement.scale;
    D3DXMATRIX scale, rotation, translation;
    D3DXMatrixScaling(&scale, s[0], s[1], s[2]);
    D3DXMatrixRotationYawPitchRoll(&rotation, r[1] * kRadiansPerDegree, r[0] * kRadiansPerDegree,
                                   r[2] * kRadiansPerDegree);
    D3DXMatrixTranslation(&translation, p[0], p[1], p[2]);
    D3DXMatrixMultiply(&world, &scale, &rotation);
    D3DXMatrixMultiply(&world, &world, &translation);
    return world;
}

template <typename Object>
Object* Find(const std::vector<std::string>& files, const std::vector<Object*>& objects,
             const std::string& path)
{
    for (size_t i = 0; i < files.size() && i < objects.size(); ++i)
        if (files[i] == path)
            return objects[i];
    return nullptr;
}

template <typename Object>
bool Holds(const LoadedScene* scene, const std::vector<Object*> LoadedScene::*list, Object* object)
{
    if (!scene || !object)
        return false;
    const std::vector<Object*>& objects = scene->*list;
    return std::find(objects.begin(), objects.end(), object) != objects.end();
}

bool MaterialLoaded(const Material& material)
{
    return material.file.problem.empty() && material.vertexShader && material.pixelShader;
}

// Every object of the built-in scene, as it has always been drawn: each
// constant set by name and every state set again.
void DrawBuiltInItem(IDirect3DDevice9* device, const Mesh& mesh, const Material& material,
                     const D3DXMATRIX& world)
{
    const SceneState& scene = g_sceneState;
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
    CountObjectDraw(static_cast<UINT>(*mesh.triangleCount));
}

void SetFloats(IDirect3DDevice9* device, ID3DXConstantTable* constants, D3DXHANDLE handle,
               const float* values, UINT count)
{
    if (constants && handle)
        constants->SetFloatArray(device, handle, values, count);
}

// A scene file's objects, grouped by material and mesh: a material's
// programs, constants, colour and texture are set when the material changes,
// the buffers when the mesh does, and an object like the one before it costs
// its world matrix and its draw.
void DrawGroupedItems(IDirect3DDevice9* device, const LoadedScene& loaded)
{
    const SceneState& scene = g_sceneState;
    uint32_t currentMaterial = UINT32_MAX;
    uint32_t currentMesh = UINT32_MAX;
    ID3DXConstantTable* vertexConstants = nullptr;
    const SceneMaterialBinding* current = nullptr;
    for (const SceneDrawItem& item : loaded.drawItems) {
        if (item.material != currentMaterial) {
            currentMaterial = item.material;
            const Material& material = *loaded.materials[item.material];
            const SceneMaterialBinding& binding = loaded.bindings[item.material];
            vertexConstants = material.vertexConstants;
            current = &binding;
            SetFloats(device, vertexConstants, binding.worldToView, scene.worldToView, 16);
            SetFloats(device, vertexConstants, binding.viewToScreen, scene.viewToScreen, 16);
            ID3DXConstantTable* pixelConstants = material.pixelConstants;
            SetFloats(device, pixelConstants, binding.lightAmbient, scene.lightAmbient, 4);
            SetFloats(device, pixelConstants, binding.lightDirectionColor,
                      scene.lightDirectionColor, 4);
            SetFloats(device, pixelConstants, binding.lightDirectionDir, scene.lightDirectionDir,
                      3);
            if (binding.hasColorRegister)
                device->SetPixelShaderConstantF(binding.colorRegister, binding.color, 1);
            device->SetVertexShader(material.vertexShader);
            device->SetPixelShader(material.pixelShader);
            device->SetTexture(material.samplerIndex, material.texture);
        }
        const Mesh& mesh = *loaded.meshes[item.mesh];
        if (item.mesh != currentMesh) {
            currentMesh = item.mesh;
            device->SetStreamSource(0, mesh.vertexBuffer, 0, sizeof(MeshVertex));
            device->SetIndices(mesh.indexBuffer);
        }
        if (current->directWorld)
            device->SetVertexShaderConstantF(current->worldRegister, item.worldRegisters[0],
                                             current->worldRegisterCount);
        else
            SetFloats(device, vertexConstants, current->modelToWorld, item.modelToWorld, 16);
        device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, static_cast<UINT>(*mesh.vertexCount),
                                     0, static_cast<UINT>(*mesh.triangleCount));
        CountObjectDraw(static_cast<UINT>(*mesh.triangleCount));
    }
}

void ApplyCamera(const SceneDescription& scene)
{
    g_sceneState.eye = D3DXVECTOR3(scene.eye);
    g_sceneState.lookAt = D3DXVECTOR3(scene.lookAt);
}

// The built-in description's values are the ones that
// InitializeProjectionAndLights sets.
void ApplyLights(const SceneDescription& scene)
{
    SceneState& state = g_sceneState;
    const float* a = scene.lightAmbient;
    const float* c = scene.lightDirectionColor;
    state.lightAmbient = D3DXCOLOR(a[0], a[1], a[2], 1.0f);
    state.lightDirectionColor = D3DXCOLOR(c[0], c[1], c[2], 1.0f);
    state.lightDirectionDir = D3DXVECTOR3(scene.lightDirectionDir);
}

bool SameCamera(const SceneDescription& a, const SceneDescription& b)
{
    for (int i = 0; i < 3; ++i)
        if (a.eye[i] != b.eye[i] || a.lookAt[i] != b.lookAt[i])
            return false;
    return true;
}

void HandDownResetHook()
{
    g_graphics.defaultPool = {ReleaseDefaultPoolContent, RestoreDefaultPoolContent};
}

}  // namespace

Mesh* SceneMesh(const char* path)
{
    const LoadedScene& scene = g_sceneContent.scene;
    return Find(scene.description.meshFiles, scene.meshes, path);
}

Material* SceneMaterial(const char* path)
{
    const LoadedScene& scene = g_sceneContent.scene;
    return Find(scene.description.materialFiles, scene.materials, path);
}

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

namespace {

void FindWorldLayout(ID3DXConstantTable* constants, SceneMaterialBinding& binding)
{
    IDirect3DDevice9* device = g_graphics.device;
    D3DXCONSTANT_DESC description = {};
    UINT count = 1;
    if (FAILED(constants->GetConstantDesc(binding.modelToWorld, &description, &count)) ||
        description.RegisterSet != D3DXRS_FLOAT4 || description.RegisterCount == 0)
        return;
    const UINT registers = description.RegisterCount < 4 ? description.RegisterCount : 4;
    float saved[4][4] = {};
    float probe[16];
    for (int i = 0; i < 16; ++i)
        probe[i] = static_cast<float>(i + 1);
    float seen[4][4] = {};
    if (FAILED(device->GetVertexShaderConstantF(description.RegisterIndex, saved[0], registers)) ||
        FAILED(
            device->SetVertexShaderConstantF(description.RegisterIndex, &seen[0][0], registers)) ||
        FAILED(constants->SetFloatArray(device, binding.modelToWorld, probe, 16)) ||
        FAILED(device->GetVertexShaderConstantF(description.RegisterIndex, seen[0], registers))) {
        device->SetVertexShaderConstantF(description.RegisterIndex, saved[0], registers);
        return;
    }
    device->SetVertexShaderConstantF(description.RegisterIndex, saved[0], registers);
    for (UINT k = 0; k < 16; ++k) {
        const float value = k < registers * 4 ? seen[k / 4][k % 4] : 0.0f;
        binding.worldLayout[k] = value >= 1.0f && value <= 16.0f ? static_cast<int>(value) - 1 : -1;
    }
    binding.directWorld = true;
    binding.worldRegister = description.RegisterIndex;
    binding.worldRegisterCount = registers;
}

}  // namespace

void PrepareDrawItems(LoadedScene& scene)
{
    for (SceneDrawItem& item : scene.drawItems) {
        const SceneMaterialBinding& binding = scene.bindings[item.material];
        const float* world = item.modelToWorld;
        for (int k = 0; k < 16; ++k) {
            const int from = binding.worldLayout[k];
            item.worldRegisters[k / 4][k % 4] = from >= 0 ? world[from] : 0.0f;
        }
    }
}

SceneMaterialBinding BindMaterial(const Material& material, bool builtIn)
{
    SceneMaterialBinding binding;
    if (ID3DXConstantTable* constants = material.vertexConstants) {
        binding.modelToWorld = constants->GetConstantByName(nullptr, "g_transform_modelToWorld");
        binding.worldToView = constants->GetConstantByName(nullptr, "g_transform_worldToView");
        binding.viewToScreen = constants->GetConstantByName(nullptr, "g_transform_viewToScreen");
        if (!builtIn && binding.modelToWorld)
            FindWorldLayout(constants, binding);
    }
    if (ID3DXConstantTable* constants = material.pixelConstants) {
        binding.lightAmbient = constants->GetConstantByName(nullptr, "g_light_ambient");
        binding.lightDirectionColor =
            constants->GetConstantByName(nullptr, "g_light_direction_color");
        binding.lightDirectionDir = constants->GetConstantByName(nullptr, "g_light_direction_dir");
        // The pixel loader has just written the colour, or the program's
        // default, to this register: a scene file's frame puts it back
        // whenever the material is drawn, so that each has its own. The
        // built-in scene shares the register and asks the device nothing.
        D3DXHANDLE color = nullptr;
        if (!builtIn)
            color = constants->GetConstantByName(nullptr, "g_color_perMaterial");
        if (color) {
            D3DXCONSTANT_DESC description = {};
            UINT count = 1;
            if (SUCCEEDED(constants->GetConstantDesc(color, &description, &count)) &&
                description.RegisterSet == D3DXRS_FLOAT4 &&
                SUCCEEDED(g_graphics.device->GetPixelShaderConstantF(description.RegisterIndex,
                                                                     binding.color, 1))) {
                binding.hasColorRegister = true;
                binding.colorRegister = description.RegisterIndex;
            }
        }
    }
    return binding;
}

bool ReadSceneDescription(SceneDescription& scene)
{
    scene = BuiltInScene();
    // No file is the usual case: the built-in scene, without a word.
    if (CheckDiskFile(kSceneFilePath, nullptr) == DiskFileKind::Missing)
        return false;
    // A state of its own, so that nothing of the scene file is left for the
    // material files, which share theirs.
    lua_State* state = NewScriptState();
    SceneFileResult result = ReadSceneFile(state, kSceneFilePath);
    CloseScriptState(state);
    if (!result.problem.empty()) {
        ReportProblem(kSceneProblemCaption, result.problem.c_str(), g_graphics.mainWindow);
        return false;
    }
    scene = std::move(result.scene);
    return true;
}

bool LoadScene(const SceneDescription& description, LoadedScene& scene, const LoadedScene* keep)
{
    scene = LoadedScene{};
    scene.description = description;
    scene.meshes.reserve(description.meshFiles.size());
    scene.materials.reserve(description.materialFiles.size());
    scene.bindings.reserve(description.materialFiles.size());
    for (const std::string& path : description.meshFiles) {
        Mesh* kept = keep ? Find(keep->description.meshFiles, keep->meshes, path) : nullptr;
        if (kept) {
            scene.meshes.push_back(kept);
            continue;
        }
        Mesh* mesh = nullptr;
        const bool made = LoadMesh(mesh, path.c_str());
        scene.meshes.push_back(mesh);
        if (!made)
            return false;
    }
    for (const std::string& path : description.materialFiles) {
        Material* kept =
            keep ? Find(keep->description.materialFiles, keep->materials, path) : nullptr;
        if (kept) {
            scene.materials.push_back(kept);
            const size_t index = static_cast<size_t>(
                std::find(keep->materials.begin(), keep->materials.end(), kept) -
                keep->materials.begin());
            if (keep->description.builtIn == description.builtIn) {
                scene.bindings.push_back(keep->bindings[index]);
                continue;
            }
            // A binding is made for the kind of scene that loads the
            // material: the built-in scene shares the colour register, a
            // scene file takes the material's own colour from the register
            // just after its load. Into the other kind it is made again, with
            // the material's load-time colour written first as its load did.
            if (kept->pixelConstants)
                WritePixelShaderLoadConstants(kept->pixelConstants,
                                              kept->file.hasColor ? kept->file.color : nullptr);
            scene.bindings.push_back(BindMaterial(*kept, description.builtIn));
            continue;
        }
        Material* material = nullptr;
        LoadMaterial(material, path.c_str());
        scene.materials.push_back(material);
        scene.bindings.push_back(BindMaterial(*material, description.builtIn));
        // The built-in scene goes on without a material, as it always has; a
        // scene file that someone is writing is shown whole or not at all.
        if (!description.builtIn && !MaterialLoaded(*material))
            return false;
    }
    scene.drawItems.reserve(description.objects.size());
    for (const SceneObject& object : description.objects) {
        SceneDrawItem item;
        item.mesh = static_cast<uint32_t>(object.mesh);
        item.material = static_cast<uint32_t>(object.material);
        item.modelToWorld = PlacementMatrix(object.placement, description.builtIn);
        scene.drawItems.push_back(item);
    }
    if (!description.builtIn) {
        std::stable_sort(scene.drawItems.begin(), scene.drawItems.end(),
                         [](const SceneDrawItem& a, const SceneDrawItem& b) {
                             return a.material != b.material ? a.material < b.material
                                                             : a.mesh < b.mesh;
                         });
        PrepareDrawItems(scene);
    }
    return true;
}

void ReleaseLoadedScene(LoadedScene& scene, const LoadedScene* keep)
{
    for (Mesh*& mesh : scene.meshes) {
        if (mesh && !Holds(keep, &LoadedScene::meshes, mesh))
            mesh->Release();
        mesh = nullptr;
    }
    // Material::Release gives the shaders back to the device; without one
    // there is nothing to give them to.
    for (Material*& material : scene.materials) {
        if (material && g_graphics.device && !Holds(keep, &LoadedScene::materials, material))
            material->Release();
        material = nullptr;
    }
    scene = LoadedScene{};
}

void SwapScene(LoadedScene& fresh)
{
    LoadedScene old = std::move(g_sceneContent.scene);
    g_sceneContent.scene = std::move(fresh);
    fresh = LoadedScene{};
    ReleaseLoadedScene(old, &g_sceneContent.scene);
    const LoadedScene& loaded = g_sceneContent.scene;
    ApplyLights(loaded.description);
    // The eye that the keys have moved stays, unless the new scene starts
    // the camera elsewhere.
    if (!SameCamera(old.description, loaded.description))
        ApplyCamera(loaded.description);
    // The built-in scene draws with the colour register shared, as the
    // material loaded last left it: one kept from a scene file puts back
    // what its load left there.
    if (loaded.description.builtIn && !loaded.bindings.empty() &&
        loaded.bindings.back().hasColorRegister)
        g_graphics.device->SetPixelShaderConstantF(loaded.bindings.back().colorRegister,
                                                   loaded.bindings.back().color, 1);
}

bool LoadSceneContent()
{
    SceneContent& content = g_sceneContent;
    IDirect3DDevice9* device = g_graphics.device;
    HandDownResetHook();
    // A texture that does not load stays null and its sprite draws untextured.
    for (const OverlayTextureFile& texture : kOverlayTextures)
        LoadTextureFile(device, texture.path, &(content.*texture.member));
    StartUpSprites();
    CreateOverlaySprites(content.logoTexture, content.numbersTexture);

    SceneDescription description;
    if (ReadSceneDescription(description)) {
        LoadedScene fromFile;
        if (LoadScene(description, fromFile, nullptr)) {
            content.scene = std::move(fromFile);
            InitializeProjectionAndLights(ScreenAspectRatio());
            ApplyCamera(content.scene.description);
            ApplyLights(content.scene.description);
            return true;
        }
        // Its loader has said what failed; the built-in scene comes instead.
        ReleaseLoadedScene(fromFile, nullptr);
        description = BuiltInScene();
    }
    if (!LoadScene(description, content.scene, nullptr))
        return false;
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
    const LoadedScene& scene = g_sceneContent.scene;
    g_graphics.frameCounts.objectsInScene = static_cast<uint32_t>(scene.drawItems.size());
    if (scene.description.builtIn) {
        for (const SceneDrawItem& item : scene.drawItems)
            DrawBuiltInItem(device, *scene.meshes[item.mesh], *scene.materials[item.material],
                            item.modelToWorld);
    } else {
        DrawGroupedItems(device, scene);
    }
    DrawOverlay();
    EndFrame();
}

void ReleaseSceneContent()
{
    SceneContent& content = g_sceneContent;
    // The meshes first, then the overlay, its textures and the materials, as
    // they have always gone.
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
