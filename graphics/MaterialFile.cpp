#include "graphics/MaterialFile.h"

#include "files/Utf8Files.h"
#include "formats/MaterialText.h"
#include "report/ShownValue.h"
#include "settings/IntegerFromLuaNumber.h"
#include "settings/LuaSandbox.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <utility>

namespace {

void Assign(MaterialText& field, const char* text)
{
    field.present = text != nullptr;
    if (text)
        field.text = text;
}

// Run under lua_pcall with the fields as light userdata and the material
// table on top, so that a bad "color" becomes an error status instead of the
// state's panic.
int ReadFields(lua_State* state)
{
    auto& fields = *static_cast<MaterialFileFields*>(lua_touserdata(state, 1));
    Assign(fields.vertexShaderPath, ReadStringField(state, material_keys::kVertexShader));
    Assign(fields.pixelShaderPath, ReadStringField(state, material_keys::kPixelShader));
    Assign(fields.texturePath, ReadStringField(state, material_keys::kTexture));
    Assign(fields.samplerName, ReadStringField(state, material_keys::kSampler));
    fields.hasColor = ReadColorField(state, fields.color);
    // A name that is not UTF-8 names no file that its writer can have meant.
    const std::pair<const char*, const MaterialText*> paths[] = {
        {material_keys::kVertexShader, &fields.vertexShaderPath},
        {material_keys::kPixelShader, &fields.pixelShaderPath},
        {material_keys::kTexture, &fields.texturePath}};
    for (const auto& path : paths)
        if (path.second->present && !IsUtf8(path.second->text))
            luaL_error(state, "its \"%s\" is not UTF-8 text, as a file's name must be", path.first);
    return 0;
}

MaterialFileFields Problem(const char* path, const std::string& what)
{
    MaterialFileFields fields;
    fields.problem = "Error in material file " + ShownValue(path) + ": " + what;
    return fields;
}

}  // namespace

MaterialFileFields ReadMaterialFile(lua_State* state, const char* path)
{
    if (!path)
        path = "";
    if (!state)
        return Problem(path, "no Lua state can be created");
    const int base = lua_gettop(state);
    const std::string runProblem = RunScriptForTable(state, path, base, 3);
    if (!runProblem.empty())
        return Problem(path, runProblem);
    MaterialFileFields fields;
    lua_pushcfunction(state, ReadFields);
    lua_pushlightuserdata(state, &fields);
    lua_pushvalue(state, -3);
    const int status = lua_pcall(state, 2, 0, 0);
    if (status != LUA_OK) {
        const std::string message = PopScriptError(state, status);
        lua_settop(state, base);
        return Problem(path, message);
    }
    // The state is shared for the whole run, so nothing of one file may stay
    // on its stack: values returned before the table would pile up with
    // every reload until the memory budget refused a good file.
    lua_settop(state, base);
    // What the file built and did not keep in a global is garbage now; given
    // back at once, the thousandth run of a file starts as the first did.
    lua_gc(state, LUA_GCCOLLECT, 0);
    return fields;
}

const char* ReadStringField(lua_State* state, const char* key)
{
    lua_getfield(state, -1, key);
    const char* text = lua_tolstring(state, -1, nullptr);
    lua_pop(state, 1);
    return text;
}

bool ReadColorField(lua_State* state, int32_t color[3])
{
    lua_getfield(state, -1, material_keys::kColor);
    if (lua_isnil(state, -1)) {
        lua_pop(state, 1);
        return false;
    }
    // Scripts cannot set metatables here, so anything but a table is a
    // mistake; an error rather than a length or index of it keeps the message
    // plain.
    if (!lua_istable(state, -1))
        luaL_error(state, "its \"%s\" is a %s, not a sequence of numbers", material_keys::kColor,
                   luaL_typename(state, -1));
    const int length = luaL_len(state, -1);
    for (int i = 1; i <= length && i <= 3; ++i) {
        lua_pushinteger(state, i);
        lua_gettable(state, -2);
        int isNumber = 0;
        const lua_Number number = lua_tonumberx(state, -1, &isNumber);
        color[i - 1] = IntegerFromLuaNumber(number, isNumber != 0);
        lua_pop(state, 1);
    }
    lua_pop(state, 1);
    return true;
}
