#pragma once
// What a scene holds, as data: the mesh and material files that it loads, the
// objects that it draws (a mesh, a material and a placement each), the
// camera's start and the lights, and the files of the overlay drawn over it.
// The program's own scene is one such description (BuiltInScene); a scene
// file (SceneFile.h) gives another. Start-up, drawing, release, the device
// reset, the live reload's watch and the release package all walk it.
// Portable: no platform headers.
#include "scene/SceneDefaults.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// Where an object stands: scaled, then turned, then moved.
struct ScenePlacement {
    float position[3] = {0.0f, 0.0f, 0.0f};
    // Degrees about x, y and z; turned as D3DXMatrixRotationYawPitchRoll turns
    // by the y (yaw), x (pitch) and z (roll) angles.
    float rotationDegrees[3] = {0.0f, 0.0f, 0.0f};
    float scale[3] = {1.0f, 1.0f, 1.0f};
};

struct SceneObject {
    size_t mesh = 0;      // into SceneDescription::meshFiles
    size_t material = 0;  // into SceneDescription::materialFiles
    ScenePlacement placement;
};

// What every scene is drawn under, the same whatever the scene holds, and
// loaded before the scene's own files: the overlay's two textures and the
// programs that draw its sprites. A scene file names none of them.
struct SceneOverlayFiles {
    const char* logoTexture = "data/logo.dds";
    const char* numbersTexture = "data/numbers.dds";  // ten digits side by side
    const char* spritePixelProgram = "data/SpriteFragmentShader.shd";
    const char* spriteVertexProgram = "data/SpriteVertexShader.shd";
};

struct SceneDescription {
    // Each file once, in the order in which they are loaded.
    std::vector<std::string> meshFiles;
    std::vector<std::string> materialFiles;
    // In the order in which they are listed.
    std::vector<SceneObject> objects;
    float eye[3] = {kDefaultEye[0], kDefaultEye[1], kDefaultEye[2]};
    float lookAt[3] = {kDefaultLookAt[0], kDefaultLookAt[1], kDefaultLookAt[2]};
    // As in scene/SceneDefaults.h: red, green and blue, and the way the light travels.
    float lightAmbient[3] = {kDefaultLightAmbient[0], kDefaultLightAmbient[1],
                             kDefaultLightAmbient[2]};
    float lightDirectionColor[3] = {kDefaultLightDirectionColor[0], kDefaultLightDirectionColor[1],
                                    kDefaultLightDirectionColor[2]};
    float lightDirectionDir[3] = {kDefaultLightDirectionDir[0], kDefaultLightDirectionDir[1],
                                  kDefaultLightDirectionDir[2]};
    SceneOverlayFiles overlay;
    // True for the program's own scene: its materials share the colour
    // register, which the material loaded last sets, and its objects are
    // drawn in their own order with every state set again (graphics/SceneDraw.h
    // chooses the way from this, once, when the scene is loaded).
    bool builtIn = false;

    // The index in meshFiles or materialFiles of the file that `path` names,
    // however it is spelt (files/SameFile.h); added at the end, as spelt
    // here, when it is not there yet.
    size_t AddMeshFile(const std::string& path);
    size_t AddMaterialFile(const std::string& path);
    // The same index, or kNoSceneFile when the scene names no such file.
    size_t FindMeshFile(const std::string& path) const;
    size_t FindMaterialFile(const std::string& path) const;

    // Each file's index by its key, and by each spelling met so far, filled
    // by AddMeshFile and AddMaterialFile: a spelling met before (thousands of
    // objects naming one file) is found without asking the system again.
    std::unordered_map<std::string, size_t> meshIndex;
    std::unordered_map<std::string, size_t> materialIndex;
    std::unordered_map<std::string, size_t> meshSpellings;
    std::unordered_map<std::string, size_t> materialSpellings;
};

constexpr size_t kNoSceneFile = static_cast<size_t>(-1);

// The program's own scene: the cube and the wood material loaded but never
// drawn, the stone plane at the origin and the cat at x = 3 and x = -3.
SceneDescription BuiltInScene();

// Every file that loading `scene` reads itself, each once however it is
// spelt, in the order of the load: the overlay's textures and sprite
// programs, the meshes, then the materials. The files that each material
// file names come on top.
std::vector<std::string> FilesRead(const SceneDescription& scene);

extern const char* const kSceneFilePath;  // "data/scene.lua", optional
constexpr size_t kMaxSceneObjects = 4096;
