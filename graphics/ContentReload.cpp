#include "graphics/ContentReload.h"

#include "graphics/ContentWatch.h"
#include "graphics/GraphicsContext.h"
#include "graphics/Material.h"
#include "graphics/Mesh.h"
#include "graphics/Overlay.h"
#include "graphics/ReadFileFacts.h"
#include "graphics/SceneContent.h"
#include "graphics/ShaderRegisters.h"
#include "graphics/SpritePipeline.h"
#include "graphics/TextureFile.h"
#include "report/ReportProblem.h"
#include "settings/DiskFile.h"
#include "settings/SettingsStore.h"

#include <windows.h>

#include <string>
#include <vector>

namespace {

// What one change rebuilds, in the order start-up loads them; the scene file
// last, since a new scene replaces every mesh and material target.
enum class TargetKind { OverlayTexture, SpriteShaders, Mesh, Material, SceneFile };

// A material's own file and the three that it names.
constexpr int kMaxTargetFiles = 4;
struct TargetFiles {
    size_t index[kMaxTargetFiles];  // in the watch
    int count = 0;
};

struct Target {
    TargetKind kind;
    size_t slot;  // an entry of kOverlayTextures, or of the scene's meshes or materials
    TargetFiles files;
};

struct ReloadState {
    bool watching = false;
    double millisecondsPerCount = 0.0;
    ContentWatch watch;
    std::vector<Target> targets;
};
ReloadState g_reload;
// The registers before a rebuild that loads pixel programs, which write
// their colour or defaults to the device at once: a refused rebuild puts them
// back. Too large for the stack of a frame.
ShaderRegisters g_registersBefore;

int64_t NowMs()
{
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    return static_cast<int64_t>(static_cast<double>(count.QuadPart) *
                                g_reload.millisecondsPerCount);
}

void WatchFile(TargetFiles& files, const std::string& path, int64_t nowMs)
{
    // A material that names nothing gave its loaders the empty path.
    if (path.empty() || files.count == kMaxTargetFiles)
        return;
    files.index[files.count++] = g_reload.watch.Watch(path, ReadFileFacts(path.c_str()), nowMs);
}

void WatchTarget(Target& target, int64_t nowMs)
{
    TargetFiles& files = target.files;
    files.count = 0;
    const LoadedScene& scene = g_sceneContent.scene;
    switch (target.kind) {
    case TargetKind::OverlayTexture:
        WatchFile(files, kOverlayTextures[target.slot].path, nowMs);
        break;
    case TargetKind::SpriteShaders:
        WatchFile(files, kSpritePixelShaderPath, nowMs);
        WatchFile(files, kSpriteVertexShaderPath, nowMs);
        break;
    case TargetKind::Mesh:
        WatchFile(files, scene.description.meshFiles[target.slot], nowMs);
        break;
    case TargetKind::Material: {
        WatchFile(files, scene.description.materialFiles[target.slot], nowMs);
        // The names as the material in use gave them: a new version may name
        // other files, which are watched once it has taken its place.
        if (const Material* material = scene.materials[target.slot]) {
            const MaterialFileFields& file = material->file;
            WatchFile(files, file.vertexShaderPath.text, nowMs);
            WatchFile(files, file.pixelShaderPath.text, nowMs);
            if (file.texturePath.present)
                WatchFile(files, file.texturePath.text, nowMs);
        }
        break;
    }
    case TargetKind::SceneFile:
        // Watched also while it does not exist: a scene file that appears is loaded.
        WatchFile(files, kSceneFilePath, nowMs);
        break;
    }
}

// Every target of the scene in use, from its description.
void WatchTargets(int64_t nowMs)
{
    std::vector<Target>& targets = g_reload.targets;
    targets.clear();
    const LoadedScene& scene = g_sceneContent.scene;
    for (size_t i = 0; i < sizeof kOverlayTextures / sizeof kOverlayTextures[0]; ++i)
        targets.push_back({TargetKind::OverlayTexture, i, {}});
    targets.push_back({TargetKind::SpriteShaders, 0, {}});
    for (size_t i = 0; i < scene.meshes.size(); ++i)
        targets.push_back({TargetKind::Mesh, i, {}});
    for (size_t i = 0; i < scene.materials.size(); ++i)
        targets.push_back({TargetKind::Material, i, {}});
    targets.push_back({TargetKind::SceneFile, 0, {}});
    for (Target& target : targets)
        WatchTarget(target, nowMs);
}

void ReportTexture(const std::string& path)
{
    // Start-up goes on silently without a texture; a reload keeps the old one
    // instead, and says why the picture has not changed.
    const std::string text = "DirectX failed to load the texture from the file " + path;
    ReportProblem("No Texture", text.c_str(), g_graphics.mainWindow);
}

// The old objects may still be bound from the last frame; unbound, they go
// at their release, and the next frame binds the new ones.
void UnbindSceneObjects(IDirect3DDevice9* device)
{
    device->SetStreamSource(0, nullptr, 0, 0);
    device->SetIndices(nullptr);
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    for (DWORD stage = 0; stage < 16; ++stage)
        device->SetTexture(stage, nullptr);
}

// The new object takes the old one's place, and the old one is released.
template <typename Object>
void PutInPlace(Object*& member, Object* fresh)
{
    UnbindSceneObjects(g_graphics.device);
    Object* old = member;
    member = fresh;
    if (old)
        old->Release();
}

bool RebuildOverlayTexture(size_t slot)
{
    IDirect3DDevice9* device = g_graphics.device;
    const OverlayTextureFile& file = kOverlayTextures[slot];
    IDirect3DTexture9* fresh = nullptr;
    if (!LoadTextureFile(device, file.path, &fresh)) {
        ReportTexture(file.path);
        return false;
    }
    if (Sprite* sprite = g_overlay.*file.sprite)
        sprite->texture = fresh;
    PutInPlace(g_sceneContent.*file.member, fresh);
    return true;
}

bool RebuildSpriteShaders()
{
    IDirect3DDevice9* device = g_graphics.device;
    SaveShaderRegisters(device, g_registersBefore);
    SpritePipeline fresh;
    if (!LoadSpriteShaders(fresh)) {
        ReleaseSpriteShaders(fresh);
        RestoreShaderRegisters(device, g_registersBefore);
        return false;
    }
    UnbindSceneObjects(device);
    SpritePipeline& pipeline = g_spritePipeline;
    ReleaseSpriteShaders(pipeline);
    pipeline.pixelShader = fresh.pixelShader;
    pipeline.pixelConstants = fresh.pixelConstants;
    pipeline.vertexShader = fresh.vertexShader;
    pipeline.vertexConstants = fresh.vertexConstants;
    pipeline.samplerIndex = fresh.samplerIndex;
    return true;
}

bool RebuildMesh(size_t slot)
{
    LoadedScene& scene = g_sceneContent.scene;
    Mesh* fresh = nullptr;
    if (!LoadMesh(fresh, scene.description.meshFiles[slot].c_str())) {
        fresh->Release();
        return false;
    }
    PutInPlace(scene.meshes[slot], fresh);
    return true;
}

bool RebuildMaterial(size_t slot)
{
    IDirect3DDevice9* device = g_graphics.device;
    LoadedScene& scene = g_sceneContent.scene;
    SaveShaderRegisters(device, g_registersBefore);
    Material* fresh = nullptr;
    LoadMaterial(fresh, scene.description.materialFiles[slot].c_str());
    // A file that failed to run has shown its message and left the record
    // empty; the shader loaders have shown theirs.
    const MaterialFileFields& file = fresh->file;
    const bool textureFailed = file.problem.empty() && file.texturePath.present && !fresh->texture;
    if (!file.problem.empty() || !fresh->pixelShader || !fresh->vertexShader || textureFailed) {
        if (textureFailed)
            ReportTexture(file.texturePath.text);
        fresh->Release();
        RestoreShaderRegisters(device, g_registersBefore);
        return false;
    }
    scene.bindings[slot] = BindMaterial(*fresh, scene.description.builtIn);
    PutInPlace(scene.materials[slot], fresh);
    if (!scene.description.builtIn)
        PrepareDrawItems(scene);
    return true;
}

// A new scene built beside the one in use, keeping what both name; the
// built-in scene when the file has gone.
bool RebuildScene()
{
    IDirect3DDevice9* device = g_graphics.device;
    SceneDescription description;
    if (!ReadSceneDescription(description) &&
        CheckDiskFile(kSceneFilePath, nullptr) != DiskFileKind::Missing)
        return false;  // the file's box is shown; the old scene stays
    SaveShaderRegisters(device, g_registersBefore);
    LoadedScene fresh;
    if (!LoadScene(description, fresh, &g_sceneContent.scene)) {
        ReleaseLoadedScene(fresh, &g_sceneContent.scene);
        RestoreShaderRegisters(device, g_registersBefore);
        return false;
    }
    UnbindSceneObjects(device);
    SwapScene(fresh);
    return true;
}

bool Rebuild(const Target& target)
{
    switch (target.kind) {
    case TargetKind::OverlayTexture:
        return RebuildOverlayTexture(target.slot);
    case TargetKind::SpriteShaders:
        return RebuildSpriteShaders();
    case TargetKind::Mesh:
        return RebuildMesh(target.slot);
    case TargetKind::Material:
        return RebuildMaterial(target.slot);
    case TargetKind::SceneFile:
        return RebuildScene();
    }
    return false;
}

bool DependsOnChange(const TargetFiles& files, const std::vector<bool>& changed)
{
    for (int i = 0; i < files.count; ++i)
        if (files.index[i] < changed.size() && changed[files.index[i]])
            return true;
    return false;
}

// Rebuilds, in start-up order, every target that depends on a changed file.
// A refused rebuild has shown the message for the file at fault; the files
// that made it rebuild then count as unchanged for the targets after it, so
// that a program that three materials name is refused, and reported, once.
// False when nothing depended on a change or something was refused.
bool RebuildChanged(std::vector<bool>& changed, int64_t nowMs)
{
    bool rebuiltAny = false;
    bool refusedAny = false;
    for (size_t i = 0; i < g_reload.targets.size(); ++i) {
        Target& target = g_reload.targets[i];
        const TargetFiles& files = target.files;
        if (!DependsOnChange(files, changed))
            continue;
        if (Rebuild(target)) {
            rebuiltAny = true;
            if (target.kind == TargetKind::Material)
                WatchTarget(target, nowMs);
            // A new scene has new targets: the new files are watched now.
            if (target.kind == TargetKind::SceneFile) {
                WatchTargets(nowMs);
                break;
            }
            continue;
        }
        refusedAny = true;
        for (int f = 0; f < files.count; ++f)
            if (files.index[f] < changed.size())
                changed[files.index[f]] = false;
    }
    return rebuiltAny && !refusedAny;
}

void ReloadReadyFiles(int64_t nowMs)
{
    ContentWatch& watch = g_reload.watch;
    const size_t fileCount = watch.FileCount();
    std::vector<bool> changed(fileCount);
    for (size_t i = 0; i < fileCount; ++i)
        changed[i] = watch.IsReady(i);
    RebuildChanged(changed, nowMs);
    // Loaded or refused, each of these versions has been tried: a refused one
    // is not tried, nor reported, again until it changes.
    for (size_t i = 0; i < fileCount; ++i)
        watch.Handled(i);
}

}  // namespace

void StartWatchingContent()
{
    StopWatchingContent();
    if (!SettingsStore::Reload())
        return;
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    g_reload.millisecondsPerCount = 1000.0 / static_cast<double>(frequency.QuadPart);
    WatchTargets(NowMs());
    g_reload.watching = true;
}

void StopWatchingContent()
{
    g_reload.watching = false;
    g_reload.watch.Clear();
    g_reload.targets.clear();
}

bool IsWatchingContent()
{
    return g_reload.watching;
}

void ReloadChangedContent()
{
    if (!g_reload.watching || g_graphics.deviceLost)
        return;
    ContentWatch& watch = g_reload.watch;
    const int64_t now = NowMs();
    size_t due[ContentWatch::kMaxLooksPerFrame];
    const int count = watch.DueLooks(now, due);
    for (int i = 0; i < count; ++i)
        watch.Looked(due[i], ReadFileFacts(watch.Path(due[i]).c_str()), now);
    if (count > 0 && watch.AnyReady())
        ReloadReadyFiles(now);
}

bool ReloadContentFile(const char* path)
{
    if (!g_reload.watching || g_graphics.deviceLost)
        return false;
    ContentWatch& watch = g_reload.watch;
    std::vector<bool> changed(watch.FileCount());
    for (size_t i = 0; i < changed.size(); ++i)
        changed[i] = watch.Path(i) == path;
    return RebuildChanged(changed, NowMs());
}
