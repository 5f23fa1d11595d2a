#pragma once
// How a loaded scene reaches the device every frame: what a frame needs of
// each material (its binding), where each object's world matrix goes, and
// the two ways to draw. The way is chosen once, when a scene is loaded
// (SceneDrawPathFor), and nothing asks again per frame or per object.
#include "graphics/SceneDescription.h"

#include <d3d9.h>
#include <d3dx9math.h>
#include <d3dx9shader.h>

#include <cstdint>

struct LoadedScene;
struct Material;

// The registers of the world matrix and of the normal matrix that follows it.
constexpr UINT kMaxWorldRegisters = 7;

// What a frame needs of a material, found once when it is loaded: the
// handles of the constants that the frame sets, and, for the grouped draw,
// the colour register as the material's load left it (its colour, or its
// program's default).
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
    // Where the constant table puts each float of the world matrix, and of
    // the normal matrix when its registers follow the world matrix's
    // (directNormal), in the registers (worldLayout[register float] = a float
    // of the world matrix, 0 to 15, of the normal matrix, 16 to 24, or -1),
    // so that an object's registers are made once at load and written in one
    // call.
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

// One way to bind and draw a scene.
struct SceneDrawPath {
    // The world and normal matrices of an object placed so, and whether it
    // mirrors.
    void (*place)(const ScenePlacement& placement, SceneDrawItem& item);
    // What a frame needs of `material`, read from its constant tables and
    // from the device's colour register as its load has just left it.
    SceneMaterialBinding (*bind)(const Material& material);
    // Puts the draw items in drawing order, once, after the load.
    void (*order)(LoadedScene& scene);
    // Makes what the items need of the bindings, after the load and after a
    // material's new binding.
    void (*prepare)(LoadedScene& scene);
    // Sets the frame's constants and states and draws every item.
    void (*draw)(IDirect3DDevice9* device, const LoadedScene& scene);
    // A scene that is shown whole or not at all: a material that does not
    // load refuses it. Otherwise the scene goes on without that material.
    bool needsEveryMaterial;
};

// The program's own scene: only moved, each constant set by name and every
// state set again per object, the colour register shared. A scene file's:
// scaled, turned and moved, grouped by material, then mirrored or not, then
// mesh, so that a frame sets each state once a group, with each material's
// own colour; a mirrored group is drawn with the cull mode reversed.
const SceneDrawPath& SceneDrawPathFor(const SceneDescription& description);
