#include "graphics/Material.h"

#include "graphics/GraphicsContext.h"
#include "graphics/SafeRelease.h"
#include "graphics/ShaderLoaders.h"
#include "graphics/TextureFile.h"
#include "report/ReportProblem.h"
#include "settings/IntegerRule.h"
#include "settings/LuaSandbox.h"

#include <d3dx9tex.h>

#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace {

// Shared by every material file, so that globals carry over from one to the
// next; no library is opened in it.
lua_State* g_materialLuaState = nullptr;

struct TextField {
    bool present = false;
    std::string text;
};

struct MaterialFields {
    TextField vertexShaderPath;
    TextField pixelShaderPath;
    TextField texturePath;
    TextField samplerName;
    int32_t color[3] = {255, 255, 255};
    bool hasColor = false;
};

void Assign(TextField& field, const char* text)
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
    auto& fields = *static_cast<MaterialFields*>(lua_touserdata(state, 1));
    Assign(fields.vertexShaderPath, Material::ReadStringField(state, "vs_path"));
    Assign(fields.pixelShaderPath, Material::ReadStringField(state, "ps_path"));
    Assign(fields.texturePath, Material::ReadStringField(state, "texture"));
    Assign(fields.samplerName, Material::ReadStringField(state, "sampler"));
    fields.hasColor = Material::ReadColorField(state, fields.color);
    return 0;
}

void ReportMaterialError(const char* path, const std::string& what)
{
    const std::string text = std::string("Error in material file ") + path + ": " + what;
    ReportProblem("No Material", text.c_str(), g_graphics.mainWindow);
}

// Runs the file and reads its table into `fields`. False, with the message
// shown and the stack back at `base`, when the file cannot give a material.
bool RunMaterialFile(lua_State* state, const char* path, MaterialFields& fields)
{
    const int base = lua_gettop(state);
    // Room for the loader, above whatever earlier files left on the shared stack.
    if (!lua_checkstack(state, 3)) {
        ReportMaterialError(path, "the Lua stack is full");
        return false;
    }
    int status = LoadScriptFile(state, path);
    if (status == LUA_OK)
        status = RunScript(state, LUA_MULTRET);
    if (status != LUA_OK) {
        ReportMaterialError(path, PopScriptError(state, status));
        lua_settop(state, base);
        return false;
    }
    if (lua_gettop(state) == base) {
        ReportMaterialError(path, "it returns nothing, not a table");
        return false;
    }
    if (!lua_istable(state, -1)) {
        ReportMaterialError(
            path, std::string("it returns a ") + luaL_typename(state, -1) + " last, not a table");
        lua_settop(state, base);
        return false;
    }

    if (!lua_checkstack(state, 3)) {
        ReportMaterialError(path, "the Lua stack is full");
        lua_settop(state, base);
        return false;
    }
    lua_pushcfunction(state, ReadFields);
    lua_pushlightuserdata(state, &fields);
    lua_pushvalue(state, -3);
    status = lua_pcall(state, 2, 0, 0);
    if (status != LUA_OK) {
        ReportMaterialError(path, PopScriptError(state, status));
        lua_settop(state, base);
        return false;
    }
    // Values returned before the table stay on the stack, as they always have.
    lua_pop(state, 1);
    return true;
}

}  // namespace

lua_State* MaterialLuaState()
{
    return g_materialLuaState;
}

int Material::Load(const char* path)
{
    if (!path)
        path = "";
    // One state for every material file, so its budgets are per file in
    // time but shared in memory: what one file leaves in globals counts
    // against the next.
    if (!g_materialLuaState)
        g_materialLuaState = NewScriptState();
    if (!g_materialLuaState) {
        ReportMaterialError(path, "no Lua state can be created");
        return 0;
    }

    MaterialFields fields;
    if (!RunMaterialFile(g_materialLuaState, path, fields))
        return 0;

    // A texture that cannot be loaded is silent; the mesh then draws without.
    if (fields.texturePath.present)
        LoadTextureFile(g_graphics.device, fields.texturePath.text.c_str(), &texture);
    // A missing path reaches the loaders as the empty path, which they report.
    LoadPixelShaderFile(fields.pixelShaderPath.text.c_str(),
                        fields.hasColor ? fields.color : nullptr, &pixelShader, &pixelConstants);
    LoadVertexShaderFile(fields.vertexShaderPath.text.c_str(), &vertexShader, &vertexConstants);
    if (pixelConstants && fields.samplerName.present) {
        D3DXHANDLE sampler =
            pixelConstants->GetConstantByName(nullptr, fields.samplerName.text.c_str());
        if (sampler)
            samplerIndex = pixelConstants->GetSamplerIndex(sampler);
    }
    return 0;
}

void Material::Release()
{
    SafeRelease(vertexShader);
    SafeRelease(pixelShader);
    SafeRelease(vertexConstants);
    SafeRelease(pixelConstants);
    SafeRelease(texture);
    delete this;
}

const char* Material::ReadStringField(lua_State* state, const char* key)
{
    lua_getfield(state, -1, key);
    const char* text = lua_tolstring(state, -1, nullptr);
    lua_pop(state, 1);
    return text;
}

bool Material::ReadColorField(lua_State* state, int32_t color[3])
{
    lua_getfield(state, -1, "color");
    if (lua_isnil(state, -1)) {
        lua_pop(state, 1);
        return false;
    }
    // Scripts cannot set metatables here, so anything but a table is a
    // mistake; an error rather than a length or index of it keeps the message
    // plain.
    if (!lua_istable(state, -1))
        luaL_error(state, "its \"color\" is a %s, not a sequence of numbers",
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
