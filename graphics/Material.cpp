#include "graphics/Material.h"

#include "graphics/GraphicsContext.h"
#include "graphics/SafeRelease.h"
#include "graphics/ShaderLoaders.h"
#include "graphics/TextureFile.h"
#include "report/ReportProblem.h"
#include "settings/LuaSandbox.h"

namespace {

// Shared by every material file, so that globals carry over from one to the
// next; no library is opened in it.
lua_State* g_materialLuaState = nullptr;

}  // namespace

lua_State* MaterialLuaState()
{
    return g_materialLuaState;
}

MaterialFileFields RunMaterialFile(const char* path)
{
    // One state for every material file, so its budgets are per file in
    // time but shared in memory: what one file leaves in globals counts
    // against the next.
    if (!g_materialLuaState)
        g_materialLuaState = NewScriptState();
    return ReadMaterialFile(g_materialLuaState, path);
}

void BuildMaterial(const MaterialFileFields& fields, Material& material)
{
    if (!fields.problem.empty()) {
        ReportProblem(kMaterialProblemCaption, fields.problem.c_str(), g_graphics.mainWindow);
        return;
    }
    ForEachNamedFile(fields, [&fields, &material](NamedFileRole role, const std::string& path) {
        switch (role) {
        case NamedFileRole::Texture:
            // Without its texture the mesh draws black: never without a word.
            if (!LoadTextureFile(g_graphics.device, path.c_str(), &material.texture))
                ReportTextureFile(path.c_str());
            break;
        case NamedFileRole::PixelProgram:
            LoadPixelShaderFile(path.c_str(), fields.hasColor ? fields.color : nullptr,
                                &material.pixelShader, &material.pixelConstants);
            break;
        case NamedFileRole::VertexProgram:
            LoadVertexShaderFile(path.c_str(), &material.vertexShader, &material.vertexConstants);
            break;
        }
    });
    if (material.pixelConstants && fields.samplerName.present) {
        D3DXHANDLE sampler =
            material.pixelConstants->GetConstantByName(nullptr, fields.samplerName.text.c_str());
        if (sampler)
            material.samplerIndex = material.pixelConstants->GetSamplerIndex(sampler);
    }
}

int Material::Load(const char* path)
{
    file = RunMaterialFile(path);
    if (file.problem.empty())
        file.problem = MissingProgramProblem(path, file);
    BuildMaterial(file, *this);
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
