#pragma once
// The scene file (data/scene.lua): a Lua chunk that returns, last, a table
// of the camera, the lights and the objects, each a mesh, a material and a
// placement. Its form and rules are in docs/scenes.md. Read here without the
// device; graphics/SceneContent loads what it names. Portable: Lua and the
// settings' sandbox only, no platform headers.
#include "graphics/SceneDescription.h"

#include <string>

struct lua_State;

// The caption of the box that shows SceneFileResult::problem.
constexpr const char* kSceneProblemCaption = "No Scene";

struct SceneFileResult {
    SceneDescription scene;  // each mesh and material file once, in the order named
    // Empty when the file gives a scene. Otherwise the whole text of its box,
    // "Error in scene file PATH: ..." naming the object (counted from 1) and
    // the field at fault, and `scene` is empty.
    std::string problem;
};

// Runs the scene file at `path` in `state`, a state of settings/LuaSandbox.h
// (its budgets and its refusal of precompiled chunks apply), and reads it.
// Leaves the stack as it was. Safe on any file contents.
SceneFileResult ReadSceneFile(lua_State* state, const char* path);
