#include "graphics/ContentReload.h"

#include "files/FileStat.h"
#include "graphics/ContentWatch.h"
#include "graphics/GraphicsContext.h"
#include "graphics/Material.h"
#include "graphics/Mesh.h"
#include "graphics/Overlay.h"
#include "graphics/SceneContent.h"
#include "graphics/ShaderRegisters.h"
#include "graphics/SpritePipeline.h"
#include "graphics/TextureFile.h"
#include "report/ReportProblem.h"
#include "settings/SettingsStore.h"

#include <windows.h>

#include <string>
#include <vector>

namespace {

// What one change rebuilds, in the order start-up loads them.
enum class TargetKind { OverlayTexture, SpriteShaders, Mesh, Material };
struct Target {
    TargetKind kind;
    int slot;  // the logo (0) or the numbers (1); an entry of kSceneMeshes or kSceneMaterials
};
constexpr Target kTargets[] = {
    {TargetKind::OverlayTexture, 0}, {TargetKind::OverlayTexture, 1},
    {TargetKind::SpriteShaders, 0},  {TargetKind::Mesh, 0},
    {TargetKind::Mesh, 1},           {TargetKind::Mesh, 2},
    {TargetKind::Material, 0},       {TargetKind::Material, 1},
    {TargetKind::Material, 2},
};
constexpr int kTargetCount = sizeof kTargets / sizeof kTargets[0];

// A material's own file and the three that it names.
constexpr int kMaxTargetFiles = 4;
struct TargetFiles {
    size_t index[kMaxTargetFiles];  // in the watch
    int count = 0;
};

struct ReloadState {
    bool watching = false;
    double millisecondsPerCount = 0.0;
    ContentWatch watch;
    TargetFiles files[kTargetCount];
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
    files.index[files.count++] = g_reload.watch.Watch(path, StatFile(path.c_str()), nowMs);
}

IDirect3DTexture9* SceneContent::*OverlayTextureMember(int slot)
{
    return slot == 0 ? &SceneContent::logoTexture : &SceneContent::numbersTexture;
}

void WatchTarget(int target, int64_t nowMs)
{
    TargetFiles& files = g_reload.files[target];
    files.count = 0;
    const int slot = kTargets[target].slot;
    switch (kTargets[target].kind) {
    case TargetKind::OverlayTexture:
        WatchFile(files, slot == 0 ? kLogoTexturePath : kNumbersTexturePath, nowMs);
        break;
    case TargetKind::SpriteShaders:
        WatchFile(files, kSpritePixelShaderPath, nowMs);
        WatchFile(files, kSpriteVertexShaderPath, nowMs);
        break;
    case TargetKind::Mesh:
        WatchFile(files, kSceneMeshes[slot].path, nowMs);
        break;
    case TargetKind::Material: {
        WatchFile(files, kSceneMaterials[slot].path, nowMs);
        // The names as the material in use gave them: a new version may name
        // other files, which are watched once it has taken its place.
        if (const Material* material = g_sceneContent.*kSceneMaterials[slot].member) {
            const MaterialFileFields& file = material->file;
            WatchFile(files, file.vertexShaderPath.text, nowMs);
            WatchFile(files, file.pixelShaderPath.text, nowMs);
            if (file.texturePath.present)
                WatchFile(files, file.texturePath.text, nowMs);
        }
        break;
    }
    }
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

bool RebuildOverlayTexture(int slot)
{
    IDirect3DDevice9* device = g_graphics.device;
    const char* path = slot == 0 ? kLogoTexturePath : kNumbersTexturePath;
    IDirect3DTexture9* fresh = nullptr;
    if (!LoadTextureFile(device, path, &fresh)) {
        ReportTexture(path);
        return false;
    }
    if (Sprite* sprite = slot == 0 ? g_overlay.logo : g_overlay.digit)
        sprite->texture = fresh;
    PutInPlace(g_sceneContent.*OverlayTextureMember(slot), fresh);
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

bool RebuildMesh(int slot)
{
    Mesh* fresh = nullptr;
    if (!LoadMesh(fresh, kSceneMeshes[slot].path)) {
        fresh->Release();
        return false;
    }
    PutInPlace(g_sceneContent.*kSceneMeshes[slot].member, fresh);
    return true;
}

bool RebuildMaterial(int slot)
{
    IDirect3DDevice9* device = g_graphics.device;
    SaveShaderRegisters(device, g_registersBefore);
    Material* fresh = nullptr;
    LoadMaterial(fresh, kSceneMaterials[slot].path);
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
    PutInPlace(g_sceneContent.*kSceneMaterials[slot].member, fresh);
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
    for (int target = 0; target < kTargetCount; ++target) {
        const TargetFiles& files = g_reload.files[target];
        if (!DependsOnChange(files, changed))
            continue;
        if (Rebuild(kTargets[target])) {
            rebuiltAny = true;
            if (kTargets[target].kind == TargetKind::Material)
                WatchTarget(target, nowMs);
            continue;
        }
        refusedAny = true;
        for (int i = 0; i < files.count; ++i)
            if (files.index[i] < changed.size())
                changed[files.index[i]] = false;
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
    if (!SettingsStore::LiveReloadEnabled())
        return;
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    g_reload.millisecondsPerCount = 1000.0 / static_cast<double>(frequency.QuadPart);
    const int64_t now = NowMs();
    for (int target = 0; target < kTargetCount; ++target)
        WatchTarget(target, now);
    g_reload.watching = true;
}

void StopWatchingContent()
{
    g_reload.watching = false;
    g_reload.watch.Clear();
    for (TargetFiles& files : g_reload.files)
        files.count = 0;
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
        watch.Looked(due[i], StatFile(watch.Path(due[i]).c_str()), now);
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
