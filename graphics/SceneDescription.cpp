/*
 * Builds the lists of files that a scene uses, each file once, and the built-in scene, whose
 * objects refer to those files by position. Adding goes through AddFile and lookup through
 * FindFile; both try the exact spelling first and the key from SameFileKey second. AddFile only
 * appends, so positions handed out earlier keep their meaning as a list grows.
 */
#include "graphics/SceneDescription.h"

#include "files/SameFile.h"

#include <initializer_list>

const char* const kSceneFilePath = "data/scene.lua";

namespace {

struct BuiltInObject {
    const char* mesh;
    const char* material;
    float position[3];
};

// Loaded first, in this order, and never drawn.
constexpr const char* kLoadedOnlyMeshes[] = {"data/cube.mesh"};
constexpr const char* kLoadedOnlyMaterials[] = {"data/wood.mat.lua"};

// Drawn in this order; a file that no line above names is loaded after them,
// in the order of its first appearance here.
constexpr BuiltInObject kBuiltInObjects[] = {
    {"data/plane.mesh", "data/stone.mat.lua", {0.0f, 0.0f, 0.0f}},
    {"data/cat.mesh", "data/cat.mat.lua", {3.0f, 0.0f, 0.0f}},
    {"data/cat.mesh", "data/cat.mat.lua", {-3.0f, 0.0f, 0.0f}},
};

using FileIndex = std::unordered_map<std::string, size_t>;

// Returns the position of `path` in `files`, appending it when its key is new. `spellings` holds
// each text already seen, so a repeated path needs no new key.
size_t AddFile(std::vector<std::string>& files, FileIndex& index, FileIndex& spellings,
               const std::string& path)
{
    const auto spelt = spellings.find(path);
    if (spelt != spellings.end())
        return spelt->second;
    // The size before the append is the new entry's position. For a known key emplace changes
    // nothing and yields the older position, so the first spelling stays in the list.
    const auto added = index.emplace(SameFileKey(path), files.size());
    if (added.second)
        files.push_back(path);
    spellings.emplace(path, added.first->second);
    return added.first->second;
}

// Unlike AddFile it records nothing: an unseen spelling has its key made on every call.
size_t FindFile(const FileIndex& index, const FileIndex& spellings, const std::string& path)
{
    const auto spelt = spellings.find(path);
    if (spelt != spellings.end())
        return spelt->second;
    const auto found = index.find(SameFileKey(path));
    return found == index.end() ? kNoSceneFile : found->second;
}

}  // namespace

size_t SceneDescription::AddMeshFile(const std::string& path)
{
    return AddFile(meshFiles, meshIndex, meshSpellings, path);
}

size_t SceneDescription::AddMaterialFile(const std::string& path)
{
    return AddFile(materialFiles, materialIndex, materialSpellings, path);
}

size_t SceneDescription::FindMeshFile(const std::string& path) const
{
    return FindFile(meshIndex, meshSpellings, path);
}

size_t SceneDescription::FindMaterialFile(const std::string& path) const
{
    return FindFile(materialIndex, materialSpellings, path);
}

SceneDescription BuiltInScene()
{
    SceneDescription scene;
    scene.builtIn = true;
    for (const char* mesh : kLoadedOnlyMeshes)
        scene.AddMeshFile(mesh);
    for (const char* material : kLoadedOnlyMaterials)
        scene.AddMaterialFile(material);
    for (const BuiltInObject& entry : kBuiltInObjects) {
        SceneObject object;
        // With the cube at 0 from the loop above, the plane becomes mesh 1 and the cat mesh 2; the
        // second cat object gets 2 again, so both share one file.
        object.mesh = scene.AddMeshFile(entry.mesh);
        object.material = scene.AddMaterialFile(entry.material);
        for (int i = 0; i < 3; ++i)
            object.placement.position[i] = entry.position[i];
        scene.objects.push_back(object);
    }
    return scene;
}

std::vector<std::string> FilesRead(const SceneDescription& scene)
{
    const SceneOverlayFiles& overlay = scene.overlay;
    std::vector<std::string> files;
    // One index spans the overlay, meshes and materials, so a file named in two groups is listed
    // once, at its first place.
    FileIndex index, spellings;
    for (const char* path : {overlay.logoTexture, overlay.numbersTexture,
                             overlay.spritePixelProgram, overlay.spriteVertexProgram})
        AddFile(files, index, spellings, path);
    for (const std::string& path : scene.meshFiles)
        AddFile(files, index, spellings, path);
    for (const std::string& path : scene.materialFiles)
        AddFile(files, index, spellings, path);
    return files;
}
