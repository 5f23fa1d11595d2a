#pragma once
// A scene's files on the device: read a description, load what it names
// (taking what another loaded scene holds already), release it, and put a new
// scene in the place of the one in use. Loading chooses the scene's way of
// binding and drawing (SceneDraw.h) once.
#include "graphics/SceneDescription.h"
#include "graphics/SceneDraw.h"

#include <string>
#include <vector>

struct Mesh;
struct Material;

// A scene's files on the device. meshes and materials follow the
// description's file lists as far as they have been loaded.
struct LoadedScene {
    SceneDescription description;
    const SceneDrawPath* path = nullptr;  // from the description, at the load
    std::vector<Mesh*> meshes;
    std::vector<Material*> materials;
    std::vector<SceneMaterialBinding> bindings;  // one per material
    // In the path's drawing order.
    std::vector<SceneDrawItem> drawItems;
};

// The loaded mesh or material of `scene`'s file `path`; null when the scene
// names no such file or it has not been loaded.
Mesh* LoadedMesh(const LoadedScene& scene, const std::string& path);
Material* LoadedMaterial(const LoadedScene& scene, const std::string& path);

// The scene's loaders of one mesh and one material, for start-up and the
// live reload. LoadMesh stores a new Mesh in `member` before its buffers are
// made, so that a failure (its message shown, false) leaves it for the
// caller to release. LoadMaterial stores a new Material loaded from `path`;
// what failed has shown its messages.
bool LoadMesh(Mesh*& member, const char* path);
void LoadMaterial(Material*& member, const char* path);

enum class SceneFileRead {
    NoFile,   // the usual case: the built-in scene, without a word
    Scene,    // the file's scene
    Refused,  // its problem shown in one "No Scene" box; the built-in scene
};
// Reads data/scene.lua, when it exists, in a sandboxed Lua state of its own,
// into `scene`: the file's description, or the built-in one when there is no
// file or it is refused.
SceneFileRead ReadSceneDescription(SceneDescription& scene);

// Loads the files of `description` into `scene`, each once, taking from
// `keep` (may be null) the meshes and materials that it holds already, and
// prepares the draw. False when a mesh cannot be made, or for a scene shown
// whole or not at all when a material does not load: its loader has shown its
// message, and what was loaded is in `scene` for ReleaseLoadedScene.
bool LoadScene(const SceneDescription& description, LoadedScene& scene, const LoadedScene* keep);
// Binds `material`, just loaded for the slot `slot` of `scene`, and prepares
// the draw items for it; before it takes the slot.
void BindSceneMaterial(LoadedScene& scene, size_t slot, const Material& material);
// The files that `refused`, a scene that did not load beside `inUse` (may be
// null), would have loaded anew: its meshes and materials that `inUse` does
// not hold, and the programs and texture of each such material that it
// loaded. A file that it did not reach (it stops at the first failure) is
// tried once the one at fault is mended, and its names are known then.
std::vector<std::string> FilesLoadedAnew(const LoadedScene& refused, const LoadedScene* inUse);
// Releases the meshes and materials of `scene` that `keep` (may be null) does
// not hold, and empties it.
void ReleaseLoadedScene(LoadedScene& scene, const LoadedScene* keep);
// Puts `fresh` in the place of `inUse`, the scene on screen, empties
// `fresh` and releases what only the old scene held. The lights become the
// new scene's, and so does the camera when its start differs from the old
// scene's; otherwise the eye stays where the keys have moved it.
void ReplaceLoadedScene(LoadedScene& inUse, LoadedScene& fresh);
// Sets the scene state's camera, or its lights, from `description`.
void ApplyCamera(const SceneDescription& description);
void ApplyLights(const SceneDescription& description);
