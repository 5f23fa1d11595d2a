// ReadMaterialFile on any file contents, in a fresh sandboxed state each
// time: either a problem in the box's words, bounded, with every field as it
// starts, or the fields with no problem; the stack empty again either way.
#include "graphics/MaterialFile.h"
#include "settings/LuaMessage.h"
#include "settings/LuaSandbox.h"
#include "tests/fuzz/InputFile.h"

#include <cstdint>
#include <string>

extern "C" {
#include <lua.h>
}

namespace {

constexpr const char* kPath = "fuzz.mat.lua";

bool StartsEmpty(const MaterialText& text)
{
    return !text.present && text.text.empty();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    WriteInputFile(kPath, data, size);
    lua_State* state = NewScriptState();
    if (!state)
        return 0;
    const MaterialFileFields fields = ReadMaterialFile(state, kPath);

    const bool untouchedColor =
        fields.color[0] == 255 && fields.color[1] == 255 && fields.color[2] == 255;
    if (!fields.hasColor && !untouchedColor)
        __builtin_trap();
    if (!fields.problem.empty()) {
        const std::string prefix = std::string("Error in material file ") + kPath + ": ";
        // Lua's messages are bounded, and the unit's own words are shorter.
        if (fields.problem.compare(0, prefix.size(), prefix) != 0 ||
            fields.problem.size() > prefix.size() + kMaxShownLuaMessage)
            __builtin_trap();
        if (!StartsEmpty(fields.vertexShaderPath) || !StartsEmpty(fields.pixelShaderPath) ||
            !StartsEmpty(fields.texturePath) || !StartsEmpty(fields.samplerName) || fields.hasColor)
            __builtin_trap();
    }
    if (lua_gettop(state) != 0)
        __builtin_trap();
    CloseScriptState(state);
    return 0;
}
