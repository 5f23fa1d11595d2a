/*
 * Runs a material script and turns its table into plain fields or a problem text. ReadFields works
 * inside ReadScriptTable's callback, with the table on top of the Lua stack; its helpers pop
 * whatever they push, so the next lookup finds the table there again. A missing program is no
 * problem here: MissingProgramProblem is a separate check on the finished fields.
 */
#include "graphics/MaterialFile.h"

#include "files/Utf8Files.h"
#include "formats/MaterialText.h"
#include "settings/IntegerFromLuaNumber.h"
#include "settings/LuaSandbox.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <utility>

namespace {

// Lua converts a number to text here, so a number counts as present; nil, a boolean or a table
// leaves the field absent without a problem.
void Assign(MaterialText& field, lua_State* state, const char* key)
{
    lua_getfield(state, -1, key);
    const char* text = lua_tolstring(state, -1, nullptr);
    field.present = text != nullptr;
    if (text)
        field.text = text;
    // Popped only after the copy, because Lua owns the text and may collect it once it is off the
    // stack.
    lua_pop(state, 1);
}

// Entries 1 to 3 of "color" of the table on top into `fields`, or the problem.
std::string ReadColor(lua_State* state, MaterialFileFields& fields)
{
    lua_getfield(state, -1, material_keys::kColor);
    std::string problem;
    // Scripts cannot set metatables here, so anything but a table is a
    // mistake; a message rather than a length or index of it keeps it plain.
    if (lua_istable(state, -1)) {
        // Set even for an empty table. Entries past the third are ignored, and missing ones keep
        // their defaults: a table of two numbers fills color[0] and color[1] only.
        fields.hasColor = true;
        const size_t length = lua_rawlen(state, -1);
        for (size_t i = 1; i <= length && i <= 3; ++i) {
            lua_rawgeti(state, -1, static_cast<int>(i));
            int isNumber = 0;
            const lua_Number number = lua_tonumberx(state, -1, &isNumber);
            fields.color[i - 1] = IntegerFromLuaNumber(number, isNumber != 0);
            lua_pop(state, 1);
        }
    } else if (!lua_isnil(state, -1)) {
        problem = std::string("its \"") + material_keys::kColor + "\" is a " +
                  luaL_typename(state, -1) + ", not a sequence of numbers";
    }
    lua_pop(state, 1);
    return problem;
}

std::string ReadFields(lua_State* state, MaterialFileFields& fields)
{
    Assign(fields.vertexShaderPath, state, material_keys::kVertexShader);
    Assign(fields.pixelShaderPath, state, material_keys::kPixelShader);
    Assign(fields.texturePath, state, material_keys::kTexture);
    Assign(fields.samplerName, state, material_keys::kSampler);
    // A name that is not UTF-8 names no file that its writer can have meant.
    const std::pair<const char*, const MaterialText*> paths[] = {
        {material_keys::kVertexShader, &fields.vertexShaderPath},
        {material_keys::kPixelShader, &fields.pixelShaderPath},
        {material_keys::kTexture, &fields.texturePath}};
    // The first bad path ends the reading, before the colour is looked at. The sampler name is not
    // checked, as it names no file.
    for (const auto& path : paths)
        if (path.second->present && !IsUtf8(path.second->text))
            return std::string("its \"") + path.first +
                   "\" is not UTF-8 text, as a file's name must be";
    return ReadColor(state, fields);
}

}  // namespace

MaterialFileFields ReadMaterialFile(lua_State* state, const char* path)
{
    MaterialFileFields fields;
    std::string problem = ReadScriptTable(
        state, path, "material", [&fields](lua_State* table) { return ReadFields(table, fields); });
    if (!problem.empty()) {
        // Drops what was read before the problem arose, such as paths ahead of a bad colour.
        fields = MaterialFileFields();
        fields.problem = std::move(problem);
    }
    return fields;
}

std::string MissingProgramProblem(const char* path, const MaterialFileFields& fields)
{
    const bool vertex = fields.vertexShaderPath.present;
    const bool pixel = fields.pixelShaderPath.present;
    if (vertex && pixel)
        return std::string();
    // With only "ps_path" given, the message says that it names no vertex program: "vs_path" is
    // missing or not text.
    const char* what = !vertex && !pixel
                           ? "no vertex or pixel program: \"vs_path\" and \"ps_path\" are"
                       : !vertex ? "no vertex program: \"vs_path\" is"
                                 : "no pixel program: \"ps_path\" is";
    return ScriptProblemPrefix(path, "material") + "it names " + what + " missing or not text";
}
