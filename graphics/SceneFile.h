#pragma once
// The scene file (data/scene.lua): a Lua chunk that returns, last, a table
//
//   return {
//     camera = { eye = {0, 0, -10}, look_at = {0, 0, 0} },            -- optional
//     lights = { ambient = {0.2, 0.2, 0.2}, color = {0.8, 0.8, 0.8},  -- optional
//                direction = {1, -1, 1} },
//     objects = {                                                     -- 1 to 4096
//       { mesh = "data/cat.mesh", material = "data/cat.mat.lua",
//         position = {3, 0, 0}, rotation = {0, 90, 0}, scale = 1 },
//     },
//   }
//
// position (default 0, 0, 0), rotation (degrees about x, y and z, default 0,
// 0, 0) and scale (a number or three, default 1) are optional. Every number
// is a finite Lua number (a string is refused), every vector exactly three of
// them, every key one of those above, and the camera's eye and look-at point
// differ in z, so that no move of the keys can make the view undefined. Read
// here without the device; graphics/SceneContent loads what it names.
// Portable: Lua and the settings' sandbox only, no platform headers.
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
