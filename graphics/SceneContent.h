#pragma once
// The scene on the device: what its description (SceneDescription.h) names,
// loaded at start-up, drawn every frame and released at shut-down, under the
// logo and the digit of the overlay. The description is the built-in one or,
// when data/scene.lua exists and can be loaded, the scene file's.
#include "graphics/SceneDescription.h"

#include <d3d9.h>
#include <d3dx9math.h>
#include <d3dx9shader.h>

#include <cstdint>
#include <vector>

struct Mesh;
struct Overlay;
struct Sprite;
struct Material;

// The registers of the world matrix and the normal matrix that follows it.
constexpr UINT kMaxWorldRegisters = 7;

// What a frame needs of a material, found once when it is loaded: the
// handles of the constants that the frame sets, and the colour register as
// the material's load left it (its colour, or its program's default).
struct SceneMaterialBinding {
    D3DXHANDLE modelToWorld = nullptr;
    D3DXHANDLE normalToWorld = nullptr;
    D3DXHANDLE worldToView = nullptr;
    D3DXHANDLE viewToScreen = nullptr;
    D3DXHANDLE lightAmbient = nullptr;
    D3DXHANDLE lightDirectionColor = nullptr;
    D3DXHANDLE lightDirectionDir = nullptr;
    bool hasColorRegister = false;
    UINT colorRegister = 0;
    float color[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // For a scene file: where the constant table puts each float of the
    // world matrix, and of the normal matrix when its registers follow the
    // world matrix's (directNormal), in the registers (worldLayout[register
    // float] = a float of the world matrix, 0 to 15, of the normal matrix,
    // 16 to 24, or -1), so that an object's registers are made once at load
    // and written in one device call.
    bool directWorld = false;
    bool directNormal = false;
    UINT worldRegister = 0;
    UINT worldRegisterCount = 0;
    int worldLayout[kMaxWorldRegisters * 4] = {};
};

// One object ready to draw: its placement is fixed when it is loaded.
struct SceneDrawItem {
    uint32_t mesh = 0;      // into LoadedScene::meshes
    uint32_t material = 0;  // into LoadedScene::materials
    // The world matrix turns the triangles' winding (a negative
    // determinant): drawn with the cull mode reversed, it is the mirror image.
    bool mirrored = false;
    // The world matrix, and the inverse transpose of its upper 3x3, which
    // turns the normals (row by row; the unscaled rotation for a scale with a
    // zero axis, which has no inverse).
    D3DXMATRIX modelToWorld{D3DMATRIX{}};
    float normalToWorld[9] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    // Both as its material's registers hold them (directWorld).
    float worldRegisters[kMaxWorldRegisters][4] = {};
};

// A scene's files on the device. meshes and materials follow the
// description's file lists as far as they have been loaded.
struct LoadedScene {
    SceneDescription description;
    std::vector<Mesh*> meshes;
    std::vector<Material*> materials;
    std::vector<SceneMaterialBinding> bindings;  // one per material
    // The built-in scene's in its own order; a scene file's grouped by
    // material, then mirrored or not, then by mesh, so that a frame sets each
    // state once a group.
    std::vector<SceneDrawItem> drawItems;
};

struct SceneContent {
    IDirect3DTexture9* logoTexture = nullptr;     // "data/logo.dds", shown by the overlay
    IDirect3DTexture9* numbersTexture = nullptr;  // "data/numbers.dds", shown by the overlay
    LoadedScene scene;
};

extern SceneContent g_sceneContent;

// The overlay's two textures, each with its sprite: what start-up and the
// live reload walk.
struct OverlayTextureFile {
    const char* path;
    IDirect3DTexture9* SceneContent::*member;
    Sprite* Overlay::*sprite;
};
extern const OverlayTextureFile kOverlayTextures[2];  // the logo, the numbers

// The loaded mesh or material of the scene's file `path`; null when the scene
// names no such file or it has not been loaded.
Mesh* SceneMesh(const char* path);
Material* SceneMaterial(const char* path);

// The scene's loaders of one mesh and one material, for start-up and the
// live reload. LoadMesh stores a new Mesh in `member` before its buffers are
// made, so that a failure (its message shown, false) leaves it for the
// caller to release. LoadMaterial stores a new Material loaded from `path`;
// what failed has shown its messages.
bool LoadMesh(Mesh*& member, const char* path);
void LoadMaterial(Material*& member, const char* path);
// What a frame needs of `material`, read from its constant tables and from
// the device's colour register as its load has just left it; for a scene
// file (not `builtIn`) also the layout of its world matrix in the registers,
// found by one write through the table, with the registers put back after.
SceneMaterialBinding BindMaterial(const Material& material, bool builtIn);
// Makes each object's world registers from its placement and its material's
// binding, after a load or a material's reload.
void PrepareDrawItems(LoadedScene& scene);

// Reads data/scene.lua, when it exists, in a sandboxed Lua state of its own.
// True with the file's description; false when there is no file, or with the
// file's problem shown in one "No Scene" box. In both cases `scene` is the
// built-in scene then.
bool ReadSceneDescription(SceneDescription& scene);
// Loads the files of `description` into `scene`, each once, taking from
// `keep` (may be null) the meshes and materials that it holds already, and
// prepares the draw. False when a mesh cannot be made, or for a scene file
// when a material does not load: its loader has shown its message, and what
// was loaded is in `scene` for ReleaseLoadedScene.
bool LoadScene(const SceneDescription& description, LoadedScene& scene, const LoadedScene* keep);
// Releases the meshes and materials of `scene` that `keep` (may be null) does
// not hold, and empties it.
void ReleaseLoadedScene(LoadedScene& scene, const LoadedScene* keep);
// Puts `fresh` in the place of the scene in use and releases what only the
// old one held. The lights become the new scene's, and so does the camera
// when its start differs from the old scene's (otherwise the eye stays where
// the keys have moved it).
void SwapScene(LoadedScene& fresh);

// Loads, in order: the two overlay textures, the sprite pipeline and the
// overlay sprites, the scene's meshes and then its materials, then the
// projection and the lights, and hands the device its hook for a reset.
// With a scene file that fails, its box (or its loader's) is shown, what it
// loaded is released and the built-in scene is loaded instead. True when
// every mesh has its buffers; a built-in mesh whose buffers cannot be made
// has shown its message and ends the load at once with false, leaving the
// later files unloaded. A missing texture, a failed sprite pipeline or a
// failed built-in material does not stop it.
bool LoadSceneContent();
// One whole frame: clear, the scene's objects (opaque, depth-tested), the
// overlay, present. Only after LoadSceneContent returned true. Allocates
// nothing and checks no result but Present's. After a failed Present, a
// frame first sees the device recovered (RecoverLostDevice) and draws
// nothing while it is not.
void RenderFrame();
// Around a reset of the device: give back every default-pool object of the
// scene (the meshes' buffers, the sprite quad), unbound from the device, and
// afterwards make and fill them again from what the scene kept. A buffer
// that cannot be made again shows its message and is left out of the frames.
void ReleaseDefaultPoolContent();
void RestoreDefaultPoolContent();
// Releases the meshes, the overlay sprites, the two textures and, while the
// device exists, the materials and the sprite pipeline, and empties the
// record. Safe on a partly filled or already released record.
void ReleaseSceneContent();
