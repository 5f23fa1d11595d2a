#pragma once
// What a scene holds, as data: the mesh and material files that it loads, the
// objects that it draws (a mesh, a material and a placement each), the
// camera's start and the lights. The program's own scene is one such
// description (BuiltInScene); a scene file (SceneFile.h) gives another.
// Loading, drawing, release, the device reset and the live reload's watch all
// walk it. Portable: no platform headers.
#include <cstddef>
#include <cstdint>
#include <string>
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

struct SceneDescription {
    // Each file once, in the order in which they are loaded.
    std::vector<std::string> meshFiles;
    std::vector<std::string> materialFiles;
    // In the order in which they are listed.
    std::vector<SceneObject> objects;
    float eye[3] = {0.0f, 0.0f, -10.0f};
    float lookAt[3] = {0.0f, 0.0f, 0.0f};
    // Red, green and blue from 0 to 1; alpha is always 1.
    float lightAmbient[3] = {0.2f, 0.2f, 0.2f};
    float lightDirectionColor[3] = {0.8f, 0.8f, 0.8f};
    float lightDirectionDir[3] = {1.0f, -1.0f, 1.0f};  // unnormalised
    // True for the program's own scene, drawn with the shared colour register
    // and the call sequence that it has always had.
    bool builtIn = false;

    // The index of `path` in meshFiles or materialFiles, added at the end
    // when it is not there yet.
    size_t AddMeshFile(const std::string& path);
    size_t AddMaterialFile(const std::string& path);
};

// The program's own scene: the cube and the wood material loaded but never
// drawn, the stone plane at the origin and the cat at x = 3 and x = -3.
SceneDescription BuiltInScene();

// Every file of data/ that the built-in scene loads around its meshes and
// materials: the overlay textures and the sprite programs.
extern const char* const kLogoTexturePath;     // "data/logo.dds"
extern const char* const kNumbersTexturePath;  // "data/numbers.dds"
extern const char* const kSceneFilePath;       // "data/scene.lua", optional
constexpr size_t kMaxSceneObjects = 4096;
