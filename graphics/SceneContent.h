#pragma once
// The scene on the device, under the overlay: what its description
// (SceneDescription.h) names, loaded at start-up in its order, drawn every
// frame, given back and made again around a reset of the device, and
// released at shut-down. The description is the built-in one or, when
// data/scene.lua exists and can be loaded, the scene file's.
#include "graphics/SceneDescription.h"
#include "graphics/SceneLoad.h"

#include <d3d9.h>

#include <cstddef>
#include <string>
#include <vector>

struct Mesh;
struct Overlay;
struct Sprite;
struct Material;

struct SceneContent {
    IDirect3DTexture9* logoTexture = nullptr;     // the overlay's logo
    IDirect3DTexture9* numbersTexture = nullptr;  // the overlay's digits
    LoadedScene scene;
    // What the scene file refused at start-up would have loaded anew
    // (FilesLoadedAnew), for the live reload to watch; empty otherwise.
    std::vector<std::string> refusedAtStart;
};

extern SceneContent g_sceneContent;

// The overlay's textures, each with its file in the description and its
// sprite: what start-up, release and the live reload walk.
struct OverlayTextureFile {
    const char* SceneOverlayFiles::*path;
    IDirect3DTexture9* SceneContent::*member;
    Sprite* Overlay::*sprite;
};
constexpr size_t kOverlayTextureCount = 2;
extern const OverlayTextureFile kOverlayTextures[kOverlayTextureCount];  // the logo, the numbers

// The loaded mesh or material of the scene's file `path`; null when the scene
// names no such file or it has not been loaded.
Mesh* SceneMesh(const char* path);
Material* SceneMaterial(const char* path);

// Puts `fresh` in the place of the scene in use (ReplaceLoadedScene).
void SwapScene(LoadedScene& fresh);

// Loads, in order: the overlay's textures, the sprite pipeline and the
// overlay sprites, the scene's description, its meshes and then its
// materials, then the projection, the camera and the lights, and hands the
// device its hook for a reset. With a scene file that fails, its box (or its
// loader's) is shown, what it loaded is released and the built-in scene is
// loaded instead. True when every mesh has its buffers; a built-in mesh
// whose buffers cannot be made has shown its message and ends the load at
// once with false, leaving the later files unloaded. A missing texture, a
// failed sprite pipeline or a failed built-in material does not stop it.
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
// Releases the meshes, the overlay sprites, the overlay's textures and,
// while the device exists, the materials and the sprite pipeline, and
// empties the record. Safe on a partly filled or already released record.
void ReleaseSceneContent();
