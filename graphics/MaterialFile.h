#pragma once
// The material file (.mat.lua): a Lua chunk that returns, last, a table
// naming the vertex and pixel programs ("vs_path", "ps_path"), the texture
// ("texture"), the pixel program's sampler for it ("sampler") and an optional
// colour ("color", up to three numbers on the scale 0 to 255). Run and read
// here without the device, so that start-up and a reload read a file in the
// same words; graphics/Material turns the fields into device objects.
// Portable: Lua and the settings' sandbox only, no platform headers.
#include <cstdint>
#include <string>

struct lua_State;

// The caption of the box that shows MaterialFileFields::problem.
constexpr const char* kMaterialProblemCaption = "No Material";

// A text field as lua_tolstring takes it: a string as it is, a number in its
// Lua text form; absent for any other value, nil included.
struct MaterialText {
    bool present = false;
    std::string text;
};

struct MaterialFileFields {
    MaterialText vertexShaderPath;  // "vs_path"
    MaterialText pixelShaderPath;   // "ps_path"
    MaterialText texturePath;       // "texture"
    MaterialText samplerName;       // "sampler"
    // Entries 1 to 3 of "color" by the integer rule, as far as its length
    // reaches; later entries are passed over. 255 where it does not reach.
    int32_t color[3] = {255, 255, 255};
    bool hasColor = false;  // "color" is a table (an empty one counts)
    // Empty when the file gives a material. Otherwise the whole text of its
    // box ("Error in material file PATH: ..."), and every field as it starts:
    // the file cannot be loaded or run (the sandbox's budgets and its refusal
    // of precompiled chunks among the reasons), does not return a table last,
    // or its "color" is neither nil nor a table. An absent text is not a
    // problem here: whoever uses the path or name says what is missing.
    std::string problem;
};

// What a file that a material names is for.
enum class NamedFileRole { Texture, PixelProgram, VertexProgram };

// Calls visit(role, path) for each file that `fields` name, in the order in
// which a material loads them: the texture, only when "texture" is present,
// then the pixel and the vertex program, whose empty path stands for an
// absent name (their loaders report it). Whatever walks a material's files
// (its load, the live reload's watch) walks them through this.
template <typename Visit>
void ForEachNamedFile(const MaterialFileFields& fields, Visit&& visit)
{
    if (fields.texturePath.present)
        visit(NamedFileRole::Texture, fields.texturePath.text);
    visit(NamedFileRole::PixelProgram, fields.pixelShaderPath.text);
    visit(NamedFileRole::VertexProgram, fields.vertexShaderPath.text);
}

// Runs the material file at `path` (null is taken as the empty path) in
// `state`, a state of settings/LuaSandbox.h shared by every material file so
// that one file's globals are seen by the next, and reads its fields. Null
// `state` is a problem too: no state could be made. The stack is left as it
// was in every case, values returned before the table included, and what the
// run left as garbage is collected. Safe on any file contents.
MaterialFileFields ReadMaterialFile(lua_State* state, const char* path);

// The whole text of the box for a material file at `path` that read without
// a problem but names no vertex or no pixel program ("vs_path", "ps_path"
// absent); empty when it names both.
std::string MissingProgramProblem(const char* path, const MaterialFileFields& fields);
