/*
 * Turns a scene description into meshes, materials, bindings and draw items, and swaps one loaded
 * scene for another. ReadSceneDescription supplies the description, LoadScene fills a LoadedScene
 * from it, and ReplaceLoadedScene puts that in use; after a load that returns false,
 * ReleaseLoadedScene frees what was made. Two loaded scenes may hold the same Mesh or Material
 * pointers, and the lists keep no count of holders, so a release must be told which other scene
 * still has them. Camera and lights are copied into g_sceneState.
 */
#include "graphics/SceneLoad.h"

#include "files/DiskFile.h"
#include "graphics/GraphicsContext.h"
#include "graphics/Material.h"
#include "graphics/MaterialFile.h"
#include "graphics/Mesh.h"
#include "graphics/SceneFile.h"
#include "graphics/ShaderLoaders.h"
#include "report/ReportProblem.h"
#include "scene/SceneState.h"
#include "scene/ViewCull.h"
#include "settings/LuaSandbox.h"

#include <algorithm>

namespace {

// An index at or past the end gives null, so a slot that a stopped load never reached reads as not
// loaded.
template <typename Object>
Object* Find(size_t index, const std::vector<Object*>& objects)
{
    return index < objects.size() ? objects[index] : nullptr;
}

// Compares addresses, not paths; `list` picks the meshes or the materials, and a null scene holds
// nothing.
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

bool SameCamera(const SceneDescription& a, const SceneDescription& b)
{
    for (int i = 0; i < 3; ++i)
        if (a.eye[i] != b.eye[i] || a.lookAt[i] != b.lookAt[i])
            return false;
    return true;
}

}  // namespace

Mesh* LoadedMesh(const LoadedScene& scene, const std::string& path)
{
    return Find(scene.description.FindMeshFile(path), scene.meshes);
}

Material* LoadedMaterial(const LoadedScene& scene, const std::string& path)
{
    return Find(scene.description.FindMaterialFile(path), scene.materials);
}

std::vector<std::string> FilesLoadedAnew(const LoadedScene& refused, const LoadedScene* inUse)
{
    std::vector<std::string> paths;
    const SceneDescription& description = refused.description;
    for (const std::string& path : description.meshFiles)
        if (!inUse || !LoadedMesh(*inUse, path))
            paths.push_back(path);
    for (size_t i = 0; i < description.materialFiles.size(); ++i) {
        const std::string& path = description.materialFiles[i];
        if (inUse && LoadedMaterial(*inUse, path))
            continue;
        paths.push_back(path);
        // A material that the load never reached has no entry here, so only its own path can be
        // listed.
        if (i >= refused.materials.size() || !refused.materials[i])
            continue;
        ForEachNamedFile(refused.materials[i]->file,
                         [&paths](NamedFileRole, const std::string& named) {
                             if (!named.empty())
                                 paths.push_back(named);
                         });
    }
    return paths;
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

SceneFileRead ReadSceneDescription(SceneDescription& scene)
{
    // Set first, so that both a missing and a refused file leave the built-in scene.
    scene = BuiltInScene();
    if (CheckDiskFile(kSceneFilePath, nullptr) == DiskFileKind::Missing)
        return SceneFileRead::NoFile;
    // A state of its own, so that nothing of the scene file is left for the
    // material files, which share theirs.
    lua_State* state = NewScriptState();
    SceneFileResult result = ReadSceneFile(state, kSceneFilePath);
    CloseScriptState(state);
    if (!result.problem.empty()) {
        ReportProblem(kSceneProblemCaption, result.problem.c_str(), g_graphics.mainWindow);
        return SceneFileRead::Refused;
    }
    scene = std::move(result.scene);
    return SceneFileRead::Scene;
}

bool LoadScene(const SceneDescription& description, LoadedScene& scene, const LoadedScene* keep)
{
    // Drops the old pointers without releasing them, so `scene` must come in empty and must not be
    // the object that `keep` points to.
    scene = LoadedScene{};
    scene.description = description;
    scene.path = &SceneDrawPathFor(description);
    const SceneDrawPath& path = *scene.path;
    scene.meshes.reserve(description.meshFiles.size());
    scene.materials.reserve(description.materialFiles.size());
    scene.bindings.reserve(description.materialFiles.size());
    for (const std::string& file : description.meshFiles) {
        // With a and b in `keep` and b and c in the description, b's pointer is shared and only c
        // is loaded.
        Mesh* kept = keep ? LoadedMesh(*keep, file) : nullptr;
        if (kept) {
            scene.meshes.push_back(kept);
            continue;
        }
        Mesh* mesh = nullptr;
        const bool made = LoadMesh(mesh, file.c_str());
        // Stored before the result is looked at, so that a mesh without buffers is released with
        // the rest.
        scene.meshes.push_back(mesh);
        if (!made)
            return false;
    }
    for (const std::string& file : description.materialFiles) {
        // The index is kept, not just the pointer, because it also finds the material's binding in
        // the parallel list.
        const size_t keptIndex = keep ? keep->description.FindMaterialFile(file) : kNoSceneFile;
        Material* kept = keep ? Find(keptIndex, keep->materials) : nullptr;
        if (kept) {
            scene.materials.push_back(kept);
            if (keep->path == scene.path) {
                scene.bindings.push_back(keep->bindings[keptIndex]);
                continue;
            }
            // A binding holds what its way of drawing reads: the grouped
            // draw takes the material's own colour from the register just
            // after its load. Bound for the other way, the material's
            // load-time colour is written first, as its load did.
            if (kept->pixelConstants)
                WritePixelShaderLoadConstants(kept->pixelConstants,
                                              kept->file.hasColor ? kept->file.color : nullptr);
            scene.bindings.push_back(path.bind(*kept));
            continue;
        }
        Material* material = nullptr;
        LoadMaterial(material, file.c_str());
        scene.materials.push_back(material);
        // Bound even when the load failed, so that materials and bindings stay in step. Only a
        // path that needs every material stops at the failure.
        scene.bindings.push_back(path.bind(*material));
        if (path.needsEveryMaterial && !MaterialLoaded(*material))
            return false;
    }
    scene.drawItems.reserve(description.objects.size());
    for (const SceneObject& object : description.objects) {
        SceneDrawItem item;
        item.mesh = static_cast<uint32_t>(object.mesh);
        item.material = static_cast<uint32_t>(object.material);
        // The path fills in the item's transform, which LargestScale reads next, so these two
        // lines cannot change places.
        path.place(object.placement, item);
        item.radiusScale = LargestScale(item.modelToWorld);
        scene.drawItems.push_back(item);
    }
    path.order(scene);
    path.prepare(scene);
    return true;
}

void BindSceneMaterial(LoadedScene& scene, size_t slot, const Material& material)
{
    // `slot` must be below the number of bindings. scene.materials still has its old pointer
    // afterwards; storing the new one is left to the caller.
    scene.bindings[slot] = scene.path->bind(material);
    scene.path->prepare(scene);
}

// After a failed LoadScene, pass the same `keep` that it was given: with null, a shared mesh or
// material would be released while the other scene still points to it.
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

void ReplaceLoadedScene(LoadedScene& inUse, LoadedScene& fresh)
{
    // Compared before the old scene is released, which empties it.
    const bool sameStart = SameCamera(inUse.description, fresh.description);
    LoadedScene old = std::move(inUse);
    inUse = std::move(fresh);
    // Moving only copies the plain `path` pointer, so an empty scene is assigned to clear that
    // too.
    fresh = LoadedScene{};
    // inUse is already the new scene here, so what the two share survives and only what the old
    // one held alone is released.
    ReleaseLoadedScene(old, &inUse);
    ApplyLights(inUse.description);
    if (!sameStart)
        ApplyCamera(inUse.description);
}

void ApplyCamera(const SceneDescription& description)
{
    g_sceneState.eye = D3DXVECTOR3(description.eye);
    g_sceneState.lookAt = D3DXVECTOR3(description.lookAt);
}

void ApplyLights(const SceneDescription& description)
{
    SceneState& state = g_sceneState;
    const float* a = description.lightAmbient;
    const float* c = description.lightDirectionColor;
    state.lightAmbient = D3DXCOLOR(a[0], a[1], a[2], 1.0f);
    state.lightDirectionColor = D3DXCOLOR(c[0], c[1], c[2], 1.0f);
    state.lightDirectionDir = D3DXVECTOR3(description.lightDirectionDir);
}
