#pragma once
// The material file (.mat.lua) as text: the names of its fields, which the
// program's reader (graphics/MaterialFile.h) looks up, and the writer of a
// file that holds them, which meshbuild uses for an imported model.
// Portable.
#include <cstdint>
#include <string>
#include <vector>

// The keys of the table that a material file returns.
namespace material_keys {
constexpr const char kVertexShader[] = "vs_path";
constexpr const char kPixelShader[] = "ps_path";
constexpr const char kTexture[] = "texture";
constexpr const char kSampler[] = "sampler";
constexpr const char kColor[] = "color";  // up to three numbers, 0 to 255
}  // namespace material_keys

struct MaterialDescription {
    std::vector<std::string> comments;  // lines of "-- " above the table
    std::string vertexShaderPath;
    std::string pixelShaderPath;
    std::string texturePath;
    std::string samplerName;
    bool hasColor = false;
    int color[3] = {255, 255, 255};
};

// The material that data/'s meshes are drawn with: the shipped mesh
// programs, the cat's fur and the pixel program's sampler, and no colour.
MaterialDescription ShippedMeshMaterial();

// The file's text: the comments, then a table of every field, each path and
// name a Lua string (UTF-8 as given) and the colour when there is one.
// Returns an empty string, or what keeps a field from being written: a
// control character (a line break among them) in a path or a name. A
// comment's control characters become '?'.
std::string WriteMaterialText(const MaterialDescription& material, std::string& text);
