#include "graphics/ContentReload.h"

#include "files/FileStat.h"
#include "graphics/ContentWatch.h"
#include "graphics/GraphicsContext.h"
#include "graphics/Material.h"
#include "graphics/Mesh.h"
#include "graphics/Overlay.h"
#include "graphics/SceneContent.h"
#include "graphics/ShaderLoaders.h"
#include "graphics/ShaderRegisters.h"
#include "graphics/SpritePipeline.h"
#include "graphics/TextureFile.h"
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

// Indices in the watch, each once: a material's own file, the three that the
// version in use names and the three that a refused version named; the scene
// file and what a refused version of it would have loaded.
using TargetFiles = std::vector<size_t>;

// A report that a rebuild made, kept to be shown later.
struct HeldReport {
    std::string caption;
    std::string text;
    HWND owner;
    UINT icon;
};

// The messages of a refused rebuild, shown once every file whose change made
// it rebuild has held that version for ContentWatch::kReportMs.
struct PendingReport {
    std::vector<HeldReport> reports;
    std::vector<size_t> files;  // in the watch
    bool waiting = false;
};

struct Target {
    TargetKind kind;
    size_t slot;  // an entry of kOverlayTextures, or of the scene's meshes or materials
    TargetFiles files;
    // The fields of the last refused version of a material, while the
    // version in use is an older one: mending or providing a file that it
    // names, without saving the material again, must be enough.
    MaterialFileFields refused;
    // The same for the scene file: the files that its last refused version
    // would have loaded anew (what it shares with the scene in use is watched
    // for that scene already).
    std::vector<std::string> refusedScene;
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

void WatchFile(TargetFiles& files, const std::string& path, int64_t nowMs)
{
    // A material that names nothing gave its loaders the empty path.
    if (path.empty())
        return;
    const size_t index = g_reload.watch.Watch(path, StatFile(path.c_str()), nowMs);
    if (std::find(files.begin(), files.end(), index) == files.end())
        files.push_back(index);
}

void WatchTarget(Target& target, int64_t nowMs)
{
    TargetFiles& files = target.files;
    files.clear();
    const LoadedScene& scene = g_sceneContent.scene;
    switch (target.kind) {
    case TargetKind::OverlayTexture:
        WatchFile(files, scene.description.overlay.*kOverlayTextures[target.slot].path, nowMs);
        break;
    case TargetKind::SpriteShaders:
        WatchFile(files, scene.description.overlay.spritePixelProgram, nowMs);
        WatchFile(files, scene.description.overlay.spriteVertexProgram, nowMs);
        break;
    case TargetKind::Mesh:
        WatchFile(files, scene.description.meshFiles[target.slot], nowMs);
        break;
    case TargetKind::Material: {
        WatchFile(files, scene.description.materialFiles[target.slot], nowMs);
        const auto watchNames = [&files, nowMs](const MaterialFileFields& file) {
            WatchFile(files, file.vertexShaderPath.text, nowMs);
            WatchFile(files, file.pixelShaderPath.text, nowMs);
            if (file.texturePath.present)
                WatchFile(files, file.texturePath.text, nowMs);
        };
        // The names as the material in use gave them, and as the version
        // that was refused since gave them (a missing texture it names may
        // appear): a name of both is watched once.
        if (const Material* material = scene.materials[target.slot])
            watchNames(material->file);
        watchNames(target.refused);
        break;
    }
    case TargetKind::SceneFile:
        // Watched also while it does not exist: a scene file that appears is loaded.
        WatchFile(files, kSceneFilePath, nowMs);
        for (const std::string& path : target.refusedScene)
            WatchFile(files, path, nowMs);
        break;
    }
}

// Every target of the scene in use, from its description.
void WatchTargets(int64_t nowMs)
{
    std::vector<Target>& targets = g_reload.targets;
    targets.clear();
    const LoadedScene& scene = g_sceneContent.scene;
    for (size_t i = 0; i < kOverlayTextureCount; ++i)
        targets.push_back({TargetKind::OverlayTexture, i, {}, {}, {}, {}});
    targets.push_back({TargetKind::SpriteShaders, 0, {}, {}, {}, {}});
    for (size_t i = 0; i < scene.meshes.size(); ++i)
        targets.push_back({TargetKind::Mesh, i, {}, {}, {}, {}});
    for (size_t i = 0; i < scene.materials.size(); ++i)
        targets.push_back({TargetKind::Material, i, {}, {}, {}, {}});
    targets.push_back({TargetKind::SceneFile, 0, {}, {}, {}, {}});
    // A scene file refused at start-up is watched as a refused save is.
    targets.back().refusedScene = std::move(g_sceneContent.refusedAtStart);
    g_sceneContent.refusedAtStart.clear();
    for (Target& target : targets)
        WatchTarget(target, nowMs);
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

bool RebuildOverlayTexture(size_t slot)
{
    IDirect3DDevice9* device = g_graphics.device;
    const OverlayTextureFile& file = kOverlayTextures[slot];
    const char* path = g_sceneContent.scene.description.overlay.*file.path;
    IDirect3DTexture9* fresh = nullptr;
    if (!LoadTextureFile(device, path, &fresh)) {
        ReportTexture(path);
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
    SpritePipeline fresh;
    if (!LoadSpriteShaders(fresh, g_sceneContent.scene.description.overlay)) {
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

bool RebuildMaterial(Target& target)
{
    LoadedScene& scene = g_sceneContent.scene;
    const size_t slot = target.slot;
    Material* fresh = nullptr;
    LoadMaterial(fresh, scene.description.materialFiles[slot].c_str());
    // A file that failed to run has shown its message and left the record
    // empty; the shader and texture loaders have shown theirs.
    const MaterialFileFields& file = fresh->file;
    const bool textureFailed = file.problem.empty() && file.texturePath.present && !fresh->texture;
    if (!file.problem.empty() || !fresh->pixelShader || !fresh->vertexShader || textureFailed) {
        target.refused = file;
        fresh->Release();
        return false;
    }
    target.refused = MaterialFileFields{};
    BindSceneMaterial(scene, slot, *fresh);
    PutInPlace(scene.materials[slot], fresh);
    return true;
}

// A new scene built beside the one in use, keeping what both name; the
// built-in scene when the file has gone.
bool RebuildScene(Target& target)
{
    target.refusedScene.clear();
    SceneDescription description;
    if (ReadSceneDescription(description) == SceneFileRead::Refused)
        return false;  // the file's message is given; the old scene stays
    LoadedScene fresh;
    if (!LoadScene(description, fresh, &g_sceneContent.scene)) {
        target.refusedScene = FilesLoadedAnew(fresh, &g_sceneContent.scene);
        ReleaseLoadedScene(fresh, &g_sceneContent.scene);
        return false;
    }
    UnbindSceneObjects(g_graphics.device);
    SwapScene(fresh);
    return true;
}

bool Rebuild(Target& target)
{
    switch (target.kind) {
    case TargetKind::OverlayTexture:
        return RebuildOverlayTexture(target.slot);
    case TargetKind::SpriteShaders:
        return RebuildSpriteShaders();
    case TargetKind::Mesh:
        return RebuildMesh(target.slot);
    case TargetKind::Material:
        return RebuildMaterial(target);
    case TargetKind::SceneFile:
        return RebuildScene(target);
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

// Keeps the reports of a rebuild instead of showing them.
bool HoldReport(const ProblemReport& report, void* context)
{
    static_cast<std::vector<HeldReport>*>(context)->push_back(
        {report.caption, report.text, report.owner, report.icon});
    return false;
}

void ShowReports(const std::vector<HeldReport>& reports)
{
    for (const HeldReport& report : reports)
        ReportProblem(report.caption.c_str(), report.text.c_str(), report.owner, report.icon);
}

// A rebuild whose reports are held: the caller decides when they show.
bool RebuildHoldingReports(Target& target, std::vector<HeldReport>& reports)
{
    void* lastContext = nullptr;
    const ReportObserver last = CurrentReportObserver(&lastContext);
    SetReportObserver(HoldReport, &reports);
    const bool rebuilt = Rebuild(target);
    SetReportObserver(last, lastContext);
    return rebuilt;
}

// Rebuilds, in start-up order, every target that depends on a changed file.
// A refused rebuild has its message for the file at fault; the files that
// made it rebuild then count as unchanged for the targets after it, so that
// a program that three materials name is refused, and reported, once. With
// `holdReports`, a refusal's messages wait in the target's pending report,
// and `refusedFiles` marks the files whose versions were refused; otherwise
// they show at once. False when nothing depended on a change or something
// was refused.
bool RebuildChanged(std::vector<bool>& changed, int64_t nowMs, bool holdReports,
                    std::vector<bool>& refusedFiles)
{
    bool rebuiltAny = false;
    bool refusedAny = false;
    for (size_t t = 0; t < g_reload.targets.size(); ++t) {
        Target& target = g_reload.targets[t];
        // The changed files that it depends on, taken before the rebuild,
        // which may watch other names for it.
        std::vector<size_t> causes;
        for (size_t index : target.files)
            if (index < changed.size() && changed[index])
                causes.push_back(index);
        if (causes.empty())
            continue;
        std::vector<HeldReport> reports;
        const bool rebuilt = holdReports ? RebuildHoldingReports(target, reports) : Rebuild(target);
        // Its watch may have changed: in use, or refused, it names what it names.
        if (target.kind == TargetKind::Material || target.kind == TargetKind::SceneFile)
            WatchTarget(target, nowMs);
        PendingReport& pending = target.pending;
        if (rebuilt) {
            rebuiltAny = true;
            pending = PendingReport{};
            // A rebuild that is taken has reported nothing so far; should
            // one ever report, it shows now.
            ShowReports(reports);
            // A new scene has new targets: the files it names are watched now.
            if (target.kind == TargetKind::SceneFile) {
                WatchTargets(nowMs);
                break;
            }
            continue;
        }
        refusedAny = true;
        pending.reports = std::move(reports);
        pending.waiting = holdReports;
        for (size_t index : causes) {
            refusedFiles[index] = true;
            changed[index] = false;
        }
        pending.files = std::move(causes);
    }
    if (rebuiltAny || refusedAny)
        PutLoadTimeConstants();
    return rebuiltAny && !refusedAny;
}

void ReloadReadyFiles(int64_t nowMs)
{
    ContentWatch& watch = g_reload.watch;
    const size_t fileCount = watch.FileCount();
    std::vector<bool> changed(fileCount);
    for (size_t i = 0; i < fileCount; ++i)
        changed[i] = watch.IsReady(i);
    std::vector<bool> refused(fileCount);
    RebuildChanged(changed, nowMs, true, refused);
    // Loaded or refused, each of these versions has been tried: a refused one
    // is not tried again until it changes, and reported once it has held.
    for (size_t i = 0; i < fileCount; ++i) {
        if (refused[i])
            watch.Refused(i);
        else
            watch.Handled(i);
    }
}

// The held reports of the refused versions that have held long enough, each
// once; those of a version that a newer one has replaced are dropped: that
// one is tried in its turn.
void ShowDueReports()
{
    ContentWatch& watch = g_reload.watch;
    for (Target& target : g_reload.targets) {
        PendingReport& pending = target.pending;
        if (!pending.waiting)
            continue;
        bool replaced = false;
        bool due = true;
        for (size_t index : pending.files) {
            replaced = replaced || !watch.IsReportPending(index);
            due = due && watch.IsReportDue(index);
        }
        if (replaced) {
            pending = PendingReport{};
            continue;
        }
        if (!due)
            continue;
        // Taken out first: the boxes are modal, and nothing here runs twice.
        const PendingReport shown = std::move(pending);
        pending = PendingReport{};
        for (size_t index : shown.files)
            watch.Reported(index);
        ShowReports(shown.reports);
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
    ShowDueReports();
    if (watch.AnyReady())
        ReloadReadyFiles(now);
}

bool ReloadContentFile(const char* path)
{
    if (!g_reload.watching || g_graphics.deviceLost)
        return false;
    ContentWatch& watch = g_reload.watch;
    std::vector<bool> changed(watch.FileCount());
    const size_t file = watch.Find(path);
    if (file != ContentWatch::kNotWatched)
        changed[file] = true;
    std::vector<bool> refused(changed.size());
    return RebuildChanged(changed, NowMs(), false, refused);
}
