#include "graphics/ContentReload.h"

#include "files/FileStat.h"
#include "graphics/ContentWatch.h"
#include "graphics/GraphicsContext.h"
#include "graphics/Material.h"
#include "graphics/MaterialFile.h"
#include "graphics/Mesh.h"
#include "graphics/Overlay.h"
#include "graphics/SceneContent.h"
#include "graphics/ShaderLoaders.h"
#include "graphics/ShaderRegisters.h"
#include "graphics/SpritePipeline.h"
#include "graphics/TextureFile.h"
#include "report/HeldReports.h"
#include "report/ReportProblem.h"
#include "settings/SettingsStore.h"

#include <windows.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

// What one change rebuilds, in the order start-up loads them; the scene file
// last, since a new scene replaces every mesh and material target.
enum class TargetKind { OverlayTexture, SpriteShaders, Mesh, Material, SceneFile };

// The held messages of a refused rebuild and the versions of the files at
// fault that they are about: shown once each of those has held for
// ContentWatch::kReportMs, unless each has been reported already, and
// dropped when one of them changes first.
struct PendingReport {
    std::vector<HeldReport> reports;
    std::vector<size_t> files;  // in the watch
};

struct Target {
    Target(TargetKind targetKind, size_t targetSlot, std::string ownFile)
        : kind(targetKind), slot(targetSlot), name(std::move(ownFile))
    {
    }

    TargetKind kind;
    size_t slot;  // an entry of kOverlayTextures, or of the scene's meshes or materials
    // Its own file (for the sprite programs, the pixel program's): a new
    // scene's target of the same file takes over what an old one waits for.
    std::string name;
    // Indices in the watch, each once: its own files (the first ownFiles),
    // then those that its version in use names, then those of waitsFor.
    std::vector<size_t> files;
    size_t ownFiles = 0;
    // While a refused version is newer than the one in use: the files that
    // it names (a material's programs and texture) or would have loaded anew
    // (a scene file's meshes and materials, and theirs). Providing or mending
    // one of them, without saving the refused file again, must be enough.
    std::vector<std::string> waitsFor;
    PendingReport pending;
};

struct ReloadState {
    bool watching = false;
    double millisecondsPerCount = 0.0;
    ContentWatch watch;
    std::vector<Target> targets;  // from the scene's description
};
ReloadState g_reload;

int64_t NowMs()
{
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    return static_cast<int64_t>(static_cast<double>(count.QuadPart) *
                                g_reload.millisecondsPerCount);
}

void AddOnce(std::vector<size_t>& indices, size_t index)
{
    if (std::find(indices.begin(), indices.end(), index) == indices.end())
        indices.push_back(index);
}

bool Contains(const std::vector<size_t>& indices, size_t index)
{
    return std::find(indices.begin(), indices.end(), index) != indices.end();
}

void WatchFile(Target& target, const std::string& path, int64_t nowMs)
{
    // A name that a material leaves out reached its loader as the empty path.
    if (path.empty())
        return;
    ContentWatch& watch = g_reload.watch;
    size_t index = watch.Find(path);
    if (index == ContentWatch::kNotWatched)
        index = watch.Watch(path, StatFile(path.c_str()), nowMs);
    AddOnce(target.files, index);
}

// The files of a material's fields, as its loads and its watch walk them.
std::vector<std::string> NamedFiles(const MaterialFileFields& fields)
{
    std::vector<std::string> paths;
    ForEachNamedFile(fields, [&paths](NamedFileRole, const std::string& path) {
        if (!path.empty())
            paths.push_back(path);
    });
    return paths;
}

void WatchTarget(Target& target, int64_t nowMs)
{
    target.files.clear();
    // Watched also while it does not exist: a file that appears is loaded.
    WatchFile(target, target.name, nowMs);
    if (target.kind == TargetKind::SpriteShaders)
        WatchFile(target, g_sceneContent.scene.description.overlay.spriteVertexProgram, nowMs);
    target.ownFiles = target.files.size();
    if (target.kind == TargetKind::Material) {
        if (const Material* material = g_sceneContent.scene.materials[target.slot])
            for (const std::string& path : NamedFiles(material->file))
                WatchFile(target, path, nowMs);
    }
    for (const std::string& path : target.waitsFor)
        WatchFile(target, path, nowMs);
}

// Stops watching the files that no target names any more (those of a scene
// that has gone, a texture that a material no longer names, what a refused
// version waited for), so that the looks go to the files in use.
void ForgetUnnamedFiles()
{
    ContentWatch& watch = g_reload.watch;
    std::vector<bool> named(watch.FileCount(), false);
    for (const Target& target : g_reload.targets)
        for (size_t index : target.files)
            named[index] = true;
    const std::vector<size_t> moved = watch.KeepOnly(named);
    for (Target& target : g_reload.targets) {
        for (size_t& index : target.files)
            index = moved[index];
        for (size_t& index : target.pending.files)
            index = moved[index];
        // Its target no longer names a version it is about: nothing to say.
        if (Contains(target.pending.files, ContentWatch::kNotWatched))
            target.pending = PendingReport{};
    }
}

// Every target of the scene in use, from its description. A target of the
// last scene hands what it waits for and its pending report to the new
// target of the same file: a material kept from one scene to the next is
// still refused, and still waits.
void WatchTargets(int64_t nowMs)
{
    std::vector<Target> last = std::move(g_reload.targets);
    std::vector<Target>& targets = g_reload.targets;
    targets.clear();
    const LoadedScene& scene = g_sceneContent.scene;
    const SceneOverlayFiles& overlay = scene.description.overlay;
    for (size_t i = 0; i < kOverlayTextureCount; ++i)
        targets.emplace_back(TargetKind::OverlayTexture, i, overlay.*kOverlayTextures[i].path);
    targets.emplace_back(TargetKind::SpriteShaders, 0, overlay.spritePixelProgram);
    for (size_t i = 0; i < scene.meshes.size(); ++i)
        targets.emplace_back(TargetKind::Mesh, i, scene.description.meshFiles[i]);
    for (size_t i = 0; i < scene.materials.size(); ++i)
        targets.emplace_back(TargetKind::Material, i, scene.description.materialFiles[i]);
    targets.emplace_back(TargetKind::SceneFile, 0, kSceneFilePath);
    for (Target& target : targets) {
        for (Target& old : last) {
            if (old.kind == target.kind && old.name == target.name) {
                target.waitsFor = std::move(old.waitsFor);
                target.pending = std::move(old.pending);
                break;
            }
        }
        // A scene file refused at start-up waits as a refused save does.
        if (target.kind == TargetKind::SceneFile && !g_sceneContent.refusedAtStart.empty()) {
            target.waitsFor = std::move(g_sceneContent.refusedAtStart);
            g_sceneContent.refusedAtStart.clear();
        }
        WatchTarget(target, nowMs);
    }
    ForgetUnnamedFiles();
}

void ReportTexture(const std::string& path)
{
    // Start-up goes on silently without a texture; a reload keeps the old one
    // instead, and says why the picture has not changed.
    ReportTextureFile(path.c_str());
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

// Each rebuild below returns false when the new version is refused, with
// the paths of the files at fault in `faults`.

bool RebuildOverlayTexture(size_t slot, std::vector<std::string>& faults)
{
    IDirect3DDevice9* device = g_graphics.device;
    const OverlayTextureFile& file = kOverlayTextures[slot];
    const char* path = g_sceneContent.scene.description.overlay.*file.path;
    IDirect3DTexture9* fresh = nullptr;
    if (!LoadTextureFile(device, path, &fresh)) {
        ReportTexture(path);
        faults.push_back(path);
        return false;
    }
    if (Sprite* sprite = g_overlay.*file.sprite)
        sprite->texture = fresh;
    PutInPlace(g_sceneContent.*file.member, fresh);
    return true;
}

bool RebuildSpriteShaders(std::vector<std::string>& faults)
{
    IDirect3DDevice9* device = g_graphics.device;
    const SceneOverlayFiles& files = g_sceneContent.scene.description.overlay;
    SpritePipeline fresh;
    if (!LoadSpriteShaders(fresh, files)) {
        if (!fresh.pixelShader)
            faults.push_back(files.spritePixelProgram);
        if (!fresh.vertexShader)
            faults.push_back(files.spriteVertexProgram);
        ReleaseSpriteShaders(fresh);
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

bool RebuildMesh(const Target& target, std::vector<std::string>& faults)
{
    Mesh* fresh = nullptr;
    if (!LoadMesh(fresh, target.name.c_str())) {
        fresh->Release();
        faults.push_back(target.name);
        return false;
    }
    PutInPlace(g_sceneContent.scene.meshes[target.slot], fresh);
    return true;
}

// The files at fault when `material`, loaded from `path`, is not whole: the
// material file when it cannot be run or names no program, otherwise each
// file that it names and that did not load; the texture only `withTexture`
// (a scene file's load goes on without it, as start-up does).
std::vector<std::string> MaterialFaults(const Material& material, const std::string& path,
                                        bool withTexture)
{
    if (!material.file.problem.empty())
        return {path};
    std::vector<std::string> faults;
    ForEachNamedFile(material.file, [&](NamedFileRole role, const std::string& named) {
        bool loaded = true;
        switch (role) {
        case NamedFileRole::Texture:
            loaded = material.texture || !withTexture;
            break;
        case NamedFileRole::PixelProgram:
            loaded = material.pixelShader != nullptr;
            break;
        case NamedFileRole::VertexProgram:
            loaded = material.vertexShader != nullptr;
            break;
        }
        if (!loaded)
            faults.push_back(named.empty() ? path : named);
    });
    return faults;
}

bool RebuildMaterial(Target& target, std::vector<std::string>& faults)
{
    LoadedScene& scene = g_sceneContent.scene;
    const size_t slot = target.slot;
    Material* fresh = nullptr;
    LoadMaterial(fresh, target.name.c_str());
    // A file that failed to run has shown its message and left the record
    // empty; the shader and texture loaders have shown theirs.
    faults = MaterialFaults(*fresh, target.name, true);
    if (!faults.empty()) {
        target.waitsFor = NamedFiles(fresh->file);
        fresh->Release();
        return false;
    }
    target.waitsFor.clear();
    BindSceneMaterial(scene, slot, *fresh);
    PutInPlace(scene.materials[slot], fresh);
    return true;
}

// Where `refused` stopped: the load ends at the first mesh or material that
// fails, which is therefore the last one that it holds.
std::vector<std::string> SceneLoadFaults(const LoadedScene& refused)
{
    const SceneDescription& description = refused.description;
    if (!refused.materials.empty()) {
        const size_t last = refused.materials.size() - 1;
        if (const Material* material = refused.materials[last])
            return MaterialFaults(*material, description.materialFiles[last], false);
        return {};
    }
    if (!refused.meshes.empty())
        return {description.meshFiles[refused.meshes.size() - 1]};
    return {};
}

// A new scene built beside the one in use, keeping what both name; the
// built-in scene when the file has gone.
bool RebuildScene(Target& target, std::vector<std::string>& faults)
{
    target.waitsFor.clear();
    SceneDescription description;
    if (ReadSceneDescription(description) == SceneFileRead::Refused) {
        faults.push_back(kSceneFilePath);  // its message is given; the old scene stays
        return false;
    }
    LoadedScene fresh;
    if (!LoadScene(description, fresh, &g_sceneContent.scene)) {
        target.waitsFor = FilesLoadedAnew(fresh, &g_sceneContent.scene);
        faults = SceneLoadFaults(fresh);
        ReleaseLoadedScene(fresh, &g_sceneContent.scene);
        return false;
    }
    UnbindSceneObjects(g_graphics.device);
    SwapScene(fresh);
    return true;
}

bool Rebuild(Target& target, std::vector<std::string>& faults)
{
    switch (target.kind) {
    case TargetKind::OverlayTexture:
        return RebuildOverlayTexture(target.slot, faults);
    case TargetKind::SpriteShaders:
        return RebuildSpriteShaders(faults);
    case TargetKind::Mesh:
        return RebuildMesh(target, faults);
    case TargetKind::Material:
        return RebuildMaterial(target, faults);
    case TargetKind::SceneFile:
        return RebuildScene(target, faults);
    }
    return false;
}

// Pixel programs write their colour or their defaults to the shared
// registers once, as they load, so the registers depend on the order of the
// loads: after a reload they hold what the last rebuilt program wrote. They
// are written again here as start-up leaves them (a new device's zeros, then
// the sprite program, then the scene's materials, in the order of
// LoadSceneContent), from what is in use now, so that any sequence of
// reloads ends with the frame of a fresh start on the files in use.
void PutLoadTimeConstants()
{
    ClearShaderRegisters(g_graphics.device);
    if (g_spritePipeline.pixelConstants)
        WritePixelShaderLoadConstants(g_spritePipeline.pixelConstants, nullptr);
    for (const Material* material : g_sceneContent.scene.materials) {
        if (material && material->pixelConstants)
            WritePixelShaderLoadConstants(material->pixelConstants,
                                          material->file.hasColor ? material->file.color : nullptr);
    }
}

// Rebuilds, in start-up order, every target that names a file that is ready
// in the watch: each one, whatever became of the others, so that a material
// refused beside others keeps none of them from a new program. A refused
// rebuild keeps its messages in the target's pending report, about the
// versions at fault: the files that it found at fault, and its own file when
// that changed (a new version of it is news; a refused material rebuilt only
// for another file's change says nothing new). Each ready file is then
// handled, or refused when it was at fault. False when nothing depended on a
// change or something was refused.
bool RebuildReady(int64_t nowMs)
{
    ContentWatch& watch = g_reload.watch;
    const size_t fileCount = watch.FileCount();
    std::vector<size_t> atFault;
    bool rebuiltAny = false;
    bool refusedAny = false;
    bool namesChanged = false;
    bool sceneRebuilt = false;
    for (Target& target : g_reload.targets) {
        // The ready files that it depends on, taken before the rebuild,
        // which may watch other names for it.
        std::vector<size_t> causes;
        for (size_t index : target.files)
            if (index < fileCount && watch.IsReady(index))
                causes.push_back(index);
        if (causes.empty())
            continue;
        std::vector<HeldReport> reports;
        std::vector<std::string> faults;
        bool rebuilt = false;
        {
            const ReportHold hold(reports);
            rebuilt = Rebuild(target, faults);
        }
        // In use, or refused, it names what it names.
        if (target.kind == TargetKind::Material || target.kind == TargetKind::SceneFile) {
            WatchTarget(target, nowMs);
            namesChanged = true;
        }
        if (rebuilt) {
            rebuiltAny = true;
            target.pending = PendingReport{};
            // A rebuild that is taken has reported nothing so far; should
            // one ever report, it shows now.
            ShowReports(reports);
            // A new scene has new targets, made below.
            if (target.kind == TargetKind::SceneFile) {
                sceneRebuilt = true;
                break;
            }
            continue;
        }
        refusedAny = true;
        PendingReport pending;
        pending.reports = std::move(reports);
        for (const std::string& path : faults) {
            const size_t index = watch.Find(path);
            if (index != ContentWatch::kNotWatched)
                AddOnce(pending.files, index);
        }
        for (size_t i = 0; i < target.ownFiles; ++i)
            if (Contains(causes, target.files[i]))
                AddOnce(pending.files, target.files[i]);
        if (pending.files.empty())
            pending.files = causes;
        for (size_t index : pending.files)
            AddOnce(atFault, index);
        target.pending = std::move(pending);
    }
    // Loaded or refused, each of these versions has been tried: a refused one
    // is not tried again until it changes, and reported once it has held.
    for (size_t index : atFault)
        watch.Refused(index);
    for (size_t i = 0; i < fileCount; ++i)
        if (watch.IsReady(i))
            watch.Handled(i);
    if (sceneRebuilt)
        WatchTargets(nowMs);
    else if (namesChanged)
        ForgetUnnamedFiles();
    if (rebuiltAny || refusedAny)
        PutLoadTimeConstants();
    return rebuiltAny && !refusedAny;
}

// The pending reports that are due (all that wait, `now`), each once. A
// report is dropped when a version that it is about has changed since (the
// new one is tried in its turn), and when each of them has been reported:
// a box is about one version of a file, however many rebuilds it makes fail.
void ShowDueReports(bool now)
{
    ContentWatch& watch = g_reload.watch;
    for (Target& target : g_reload.targets) {
        PendingReport& pending = target.pending;
        if (pending.files.empty())
            continue;
        bool changed = false;
        bool shown = true;
        bool due = true;
        for (size_t index : pending.files) {
            const ContentWatch::Report report = watch.ReportOf(index);
            changed = changed || report == ContentWatch::Report::None;
            shown = shown && report == ContentWatch::Report::Shown;
            due = due && (now || report != ContentWatch::Report::Waiting);
        }
        if (changed || shown) {
            pending = PendingReport{};
            continue;
        }
        if (!due)
            continue;
        // Taken out first: the boxes are modal, and nothing here runs twice.
        const PendingReport taken = std::move(pending);
        pending = PendingReport{};
        for (size_t index : taken.files)
            watch.Reported(index);
        ShowReports(taken.reports);
    }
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
        watch.Looked(due[i], StatFile(watch.Path(due[i]).c_str()), now);
    if (count == 0)
        return;
    ShowDueReports(false);
    if (watch.AnyReady())
        RebuildReady(now);
}

bool ReloadContentFile(const char* path)
{
    if (!g_reload.watching || g_graphics.deviceLost)
        return false;
    ContentWatch& watch = g_reload.watch;
    const size_t index = watch.Find(path);
    if (index == ContentWatch::kNotWatched)
        return false;
    const int64_t now = NowMs();
    watch.TakeNow(index, StatFile(path), now);
    const bool rebuilt = RebuildReady(now);
    ShowDueReports(true);
    return rebuilt;
}

bool IsContentFileWatched(const char* path)
{
    return g_reload.watch.Find(path) != ContentWatch::kNotWatched;
}
