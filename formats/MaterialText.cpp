/*
 * Produces the text of a Lua chunk that returns a table of shader paths, texture, sampler and
 * optional colour. WriteMaterialText refuses control characters in every path and name before it
 * writes anything, which is why LuaString needs to escape only quotes and backslashes.
 */
#include "formats/MaterialText.h"

namespace {

bool HasControlCharacter(const std::string& text)
{
    // Where char is signed, UTF-8 bytes from 0x80 up are negative; without the cast they would
    // count as control characters.
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return true;
    return false;
}

// A string in Lua's double quotes.
std::string LuaString(const std::string& text)
{
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

}  // namespace

MaterialDescription ShippedMeshMaterial()
{
    MaterialDescription material;
    material.vertexShaderPath = "data/MeshVertexShader.shd";
    material.pixelShaderPath = "data/MeshFragmentShader.shd";
    material.texturePath = "data/fur.dds";
    material.samplerName = "g_diffuse_sampler";
    return material;
}

std::string WriteMaterialText(const MaterialDescription& material, std::string& text)
{
    namespace keys = material_keys;
    const struct {
        const char* key;
        const std::string& value;
    } fields[] = {
        {keys::kVertexShader, material.vertexShaderPath},
        {keys::kPixelShader, material.pixelShaderPath},
        {keys::kTexture, material.texturePath},
        {keys::kSampler, material.samplerName},
    };
    // Cleared before the checks, so a refusal leaves an empty text, not an earlier one.
    text.clear();
    for (const auto& field : fields)
        if (HasControlCharacter(field.value))
            return std::string("its ") + field.key +
                   " holds a control character (a line break, say), which a material file "
                   "cannot name";
    // Works on a copy, so the caller's comments stay as they are. A line break left in would end
    // the Lua comment and turn the rest of the line into code.
    for (std::string line : material.comments) {
        for (char& c : line)
            if (static_cast<unsigned char>(c) < 0x20)
                c = '?';
        text += "-- " + line + "\n";
    }
    text += "return {\n";
    for (const auto& field : fields)
        text += std::string("  ") + field.key + " = " + LuaString(field.value) + ",\n";
    if (material.hasColor)
        text += std::string("  ") + keys::kColor + " = {" + std::to_string(material.color[0]) +
                ", " + std::to_string(material.color[1]) + ", " +
                std::to_string(material.color[2]) + "},\n";
    text += "}\n";
    return std::string();
}
