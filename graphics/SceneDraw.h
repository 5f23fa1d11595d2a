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

// What a frame needs of a material, found once when it is loaded: the
// handles of the constants that the frame sets, and, for the grouped draw,
// the colour register as the material's load left it (its colour, or its
// program's default).
struct SceneMaterialBinding {
    D3DXHANDLE modelToWorld = nullptr;
    D3DXHANDLE worldToView = nullptr;
    D3DXHANDLE viewToScreen = nullptr;
    D3DXHANDLE lightAmbient = nullptr;
    D3DXHANDLE lightDirectionColor = nullptr;
    D3DXHANDLE lightDirectionDir = nullptr;
    bool hasColorRegister = false;
    UINT colorRegister = 0;
    float color[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Where the constant table puts each float of the world matrix in its
    // registers (worldLayout[register float] = matrix float, or -1), so that
    // an object's registers are made once at load and written in one call.
    bool directWorld = false;
    UINT worldRegister = 0;
    UINT worldRegisterCount = 0;
    int worldLayout[16] = {};
};

// One object ready to draw: its placement is fixed when it is loaded.
struct SceneDrawItem {
    uint32_t mesh = 0;      // into LoadedScene::meshes
    uint32_t material = 0;  // into LoadedScene::materials
    D3DXMATRIX modelToWorld{D3DMATRIX{}};
    // modelToWorld as its material's registers hold it (directWorld).
    float worldRegisters[4][4] = {};
};

// One way to bind and draw a scene.
struct SceneDrawPath {
    // The world matrix of an object placed so.
    D3DXMATRIX (*place)(const ScenePlacement& placement);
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
// scaled, turned and moved, grouped by material and then mesh, so that a
// frame sets each state once a group, with each material's own colour.
const SceneDrawPath& SceneDrawPathFor(const SceneDescription& description);
