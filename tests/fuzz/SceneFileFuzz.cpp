// ReadSceneFile on any file contents, in a fresh sandboxed state each time:
// either a problem in the box's words, bounded, with an empty scene and the
// stack as it was, or a scene whose every object names files that it lists,
// 1 to 4096 of them, with finite placements.
#include "graphics/SceneFile.h"
#include "settings/LuaMessage.h"
#include "settings/LuaSandbox.h"
#include "tests/fuzz/InputFile.h"

#include <cmath>
#include <cstdint>
#include <string>

extern "C" {
#include <lua.h>
}

namespace {

constexpr const char* kPath = "fuzz-scene.lua";

bool Finite(const float (&values)[3])
{
    return std::isfinite(values[0]) && std::isfinite(values[1]) && std::isfinite(values[2]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WriteInputFile(kPath, data, size);
    lua_State* state = NewScriptState();
    if (!state)
        return 0;
    const SceneFileResult result = ReadSceneFile(state, kPath);
    const SceneDescription& scene = result.scene;
    if (lua_gettop(state) != 0)
        __builtin_trap();
    if (!result.problem.empty()) {
        const std::string prefix = std::string("Error in scene file ") + kPath + ": ";
        // Lua's messages are bounded; the unit's own name one key at most,
        // which the input bounds.
        if (result.problem.compare(0, prefix.size(), prefix) != 0 ||
            result.problem.size() > prefix.size() + kMaxShownLuaMessage + size + 200)
            __builtin_trap();
        if (!scene.objects.empty() || !scene.meshFiles.empty() || !scene.materialFiles.empty())
            __builtin_trap();
    } else {
        if (scene.objects.empty() || scene.objects.size() > kMaxSceneObjects || scene.builtIn)
            __builtin_trap();
        for (const SceneObject& object : scene.objects)
            if (object.mesh >= scene.meshFiles.size() ||
                object.material >= scene.materialFiles.size() ||
                !Finite(object.placement.position) || !Finite(object.placement.rotationDegrees) ||
                !Finite(object.placement.scale))
                __builtin_trap();
        for (const std::string& path : scene.meshFiles)
            if (path.empty())
                __builtin_trap();
        if (!Finite(scene.eye) || !Finite(scene.lookAt) || scene.eye[2] == scene.lookAt[2])
            __builtin_trap();
    }
    CloseScriptState(state);
    return 0;
}
