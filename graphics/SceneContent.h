#pragma once
// The fixed scene: what is loaded at start-up, drawn every frame and released
// at shut-down. A stone ground plane at the origin and the cat at x = 3 and
// x = -3, under the logo and the digit of the overlay.
#include <d3d9.h>
#include <d3dx9math.h>

struct Mesh;
struct Material;

// Every member starts null and is filled by LoadSceneContent in its order.
struct SceneContent {
    IDirect3DTexture9* logoTexture = nullptr;     // "data/logo.dds", shown by the overlay
    IDirect3DTexture9* numbersTexture = nullptr;  // "data/numbers.dds", shown by the overlay
    // The cube and the wood are loaded, checked and released like the rest but
    // never drawn: start-up still fails when the cube's buffers cannot be
    // made, and the wood file still runs first in the materials' shared Lua
    // state and writes the shared colour register before the stone and cat.
    Mesh* cubeMesh = nullptr;  // loaded, never drawn
    Mesh* planeMesh = nullptr;
    Mesh* catMesh = nullptr;
    Material* woodMaterial = nullptr;  // loaded, never drawn
    Material* stoneMaterial = nullptr;
    Material* catMaterial = nullptr;
    D3DXMATRIX worldMatrix{D3DMATRIX{}};  // scratch, rewritten before every mesh draw
};

extern SceneContent g_sceneContent;

// The scene's files, each once, as start-up loads them in order.
extern const char* const kLogoTexturePath;     // "data/logo.dds"
extern const char* const kNumbersTexturePath;  // "data/numbers.dds"
struct SceneMeshFile {
    const char* path;
    Mesh* SceneContent::*member;
};
struct SceneMaterialFile {
    const char* path;
    Material* SceneContent::*member;
};
extern const SceneMeshFile kSceneMeshes[3];         // cube, plane, cat
extern const SceneMaterialFile kSceneMaterials[3];  // wood, stone, cat

// The scene's loaders of one mesh and one material, for start-up and the
// live reload. LoadMesh stores a new Mesh in `member` before its buffers are
// made, so that a failure (its message shown, false) leaves it for the
// caller to release. LoadMaterial stores a new Material loaded from `path`;
// what failed has shown its messages.
bool LoadMesh(Mesh*& member, const char* path);
void LoadMaterial(Material*& member, const char* path);

// Loads, in order: the two overlay textures, the sprite pipeline and the
// overlay sprites, the cube, plane and cat meshes, the wood, stone and cat
// materials, then the projection and the lights. True when every mesh has its
// buffers; a mesh whose buffers cannot be made has shown its message and ends
// the load at once with false, leaving the later members empty. A missing
// texture, a failed sprite pipeline or a failed material does not stop it.
bool LoadSceneContent();
// One whole frame: clear, the plane and the two cats (opaque, depth-tested),
// the overlay, present. Only after LoadSceneContent returned true. Allocates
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
// device exists, the materials and the sprite pipeline, and empties the record. Safe on a partly
// filled or already released record.
void ReleaseSceneContent();
