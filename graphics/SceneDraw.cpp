#include "graphics/SceneDraw.h"

#include "graphics/GraphicsContext.h"
#include "graphics/Material.h"
#include "graphics/Mesh.h"
#include "graphics/SceneLoad.h"
#include "scene/SceneState.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kRadiansPerDegree = 3.14159265358979323846f / 180.0f;

// The normals of a moved object turn with the identity, the item's default.
void MovedOnly(const ScenePlacement& placement, SceneDrawItem& item)
{
    const float* p = placement.position;
    D3DXMatrixTranslation(&item.modelToWorld, p[0], p[1], p[2]);
}

// Scale, then rotation, then translation, for row vectors. The normals take
// the inverse transpose of the upper 3x3, (S R)^-T = S^-1 R: row i of the
// rotation divided by scale i. Its length is of no account (the pixel program
// normalises), so the rows are taken relative to the largest, and a tiny
// scale gives no infinity. A zero axis has no inverse: the normals turn with
// the rotation alone. The rotation's determinant is 1, so the world matrix's
// is negative, and the object mirrors, exactly when an odd number of axes are.
void ScaledTurnedMoved(const ScenePlacement& placement, SceneDrawItem& item)
{
    const float* p = placement.position;
    const float* r = placement.rotationDegrees;
    const float* s = placement.scale;
    D3DXMATRIX scale, rotation, translation;
    D3DXMatrixScaling(&scale, s[0], s[1], s[2]);
    D3DXMatrixRotationYawPitchRoll(&rotation, r[1] * kRadiansPerDegree, r[0] * kRadiansPerDegree,
                                   r[2] * kRadiansPerDegree);
    D3DXMatrixTranslation(&translation, p[0], p[1], p[2]);
    D3DXMatrixMultiply(&item.modelToWorld, &scale, &rotation);
    D3DXMatrixMultiply(&item.modelToWorld, &item.modelToWorld, &translation);

    const bool flat = s[0] == 0.0f || s[1] == 0.0f || s[2] == 0.0f;
    double inverse[3] = {1.0, 1.0, 1.0};
    if (!flat) {
        double largest = 0.0;
        for (int i = 0; i < 3; ++i)
            largest = std::max(largest, 1.0 / std::fabs(double(s[i])));
        for (int i = 0; i < 3; ++i)
            inverse[i] = 1.0 / double(s[i]) / largest;
    }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            item.normalToWorld[i * 3 + j] = static_cast<float>(rotation.m[i][j] * inverse[i]);
    const int negative = (s[0] < 0.0f) + (s[1] < 0.0f) + (s[2] < 0.0f);
    item.mirrored = !flat && negative % 2 == 1;
}

// The handles of the constants that every draw sets.
SceneMaterialBinding BindHandles(const Material& material)
{
    SceneMaterialBinding binding;
    if (ID3DXConstantTable* constants = material.vertexConstants) {
        binding.modelToWorld = constants->GetConstantByName(nullptr, "g_transform_modelToWorld");
        binding.normalToWorld = constants->GetConstantByName(nullptr, "g_transform_normalToWorld");
        binding.worldToView = constants->GetConstantByName(nullptr, "g_transform_worldToView");
        binding.viewToScreen = constants->GetConstantByName(nullptr, "g_transform_viewToScreen");
    }
    if (ID3DXConstantTable* constants = material.pixelConstants) {
        binding.lightAmbient = constants->GetConstantByName(nullptr, "g_light_ambient");
        binding.lightDirectionColor =
            constants->GetConstantByName(nullptr, "g_light_direction_color");
        binding.lightDirectionDir = constants->GetConstantByName(nullptr, "g_light_direction_dir");
    }
    return binding;
}

// Finds, by one write through the table of values 1 to 25 (the world
// matrix's 16 floats, then the normal matrix's 9 when its registers follow),
// where each float lands in the registers, and puts the registers back after.
void FindWorldLayout(ID3DXConstantTable* constants, SceneMaterialBinding& binding)
{
    IDirect3DDevice9* device = g_graphics.device;
    D3DXCONSTANT_DESC description = {};
    UINT count = 1;
    if (FAILED(constants->GetConstantDesc(binding.modelToWorld, &description, &count)) ||
        description.RegisterSet != D3DXRS_FLOAT4 || description.RegisterCount == 0)
        return;
    const UINT first = description.RegisterIndex;
    UINT registers = std::min(description.RegisterCount, 4u);
    D3DXCONSTANT_DESC normal = {};
    count = 1;
    const bool directNormal =
        binding.normalToWorld &&
        SUCCEEDED(constants->GetConstantDesc(binding.normalToWorld, &normal, &count)) &&
        normal.RegisterSet == D3DXRS_FLOAT4 && normal.RegisterCount > 0 &&
        normal.RegisterIndex == first + registers;
    if (directNormal)
        registers += std::min(normal.RegisterCount, 3u);
    float saved[kMaxWorldRegisters][4] = {};
    float probe[25];
    for (int i = 0; i < 25; ++i)
        probe[i] = static_cast<float>(i + 1);
    float seen[kMaxWorldRegisters][4] = {};
    if (FAILED(device->GetVertexShaderConstantF(first, saved[0], registers)) ||
        FAILED(device->SetVertexShaderConstantF(first, &seen[0][0], registers)) ||
        FAILED(constants->SetFloatArray(device, binding.modelToWorld, probe, 16)) ||
        (directNormal &&
         FAILED(constants->SetFloatArray(device, binding.normalToWorld, probe + 16, 9))) ||
        FAILED(device->GetVertexShaderConstantF(first, seen[0], registers))) {
        device->SetVertexShaderConstantF(first, saved[0], registers);
        return;
    }
    device->SetVertexShaderConstantF(first, saved[0], registers);
    for (UINT k = 0; k < kMaxWorldRegisters * 4; ++k) {
        const float value = k < registers * 4 ? seen[k / 4][k % 4] : 0.0f;
        binding.worldLayout[k] = value >= 1.0f && value <= 25.0f ? static_cast<int>(value) - 1 : -1;
    }
    binding.directWorld = true;
    binding.directNormal = directNormal;
    binding.worldRegister = first;
    binding.worldRegisterCount = registers;
}

// The handles, the world matrix's layout and the material's own colour: the
// pixel loader has just written the colour, or the program's default, to
// its register, and the grouped draw puts it back whenever the material is
// drawn, so that each has its own.
SceneMaterialBinding BindForGroupedDraw(const Material& material)
{
    SceneMaterialBinding binding = BindHandles(material);
    if (material.vertexConstants && binding.modelToWorld)
        FindWorldLayout(material.vertexConstants, binding);
    ID3DXConstantTable* constants = material.pixelConstants;
    const D3DXHANDLE color =
        constants ? constants->GetConstantByName(nullptr, "g_color_perMaterial") : nullptr;
    D3DXCONSTANT_DESC description = {};
    UINT count = 1;
    if (color && SUCCEEDED(constants->GetConstantDesc(color, &description, &count)) &&
        description.RegisterSet == D3DXRS_FLOAT4 &&
        SUCCEEDED(g_graphics.device->GetPixelShaderConstantF(description.RegisterIndex,
                                                             binding.color, 1))) {
        binding.hasColorRegister = true;
        binding.colorRegister = description.RegisterIndex;
    }
    return binding;
}

void InListedOrder(LoadedScene&) {}

void GroupByMaterialMirroringAndMesh(LoadedScene& scene)
{
    std::stable_sort(scene.drawItems.begin(), scene.drawItems.end(),
                     [](const SceneDrawItem& a, const SceneDrawItem& b) {
                         if (a.material != b.material)
                             return a.material < b.material;
                         if (a.mirrored != b.mirrored)
                             return b.mirrored;
                         return a.mesh < b.mesh;
                     });
}

void NothingToPrepare(LoadedScene&) {}

void PrepareWorldRegisters(LoadedScene& scene)
{
    for (SceneDrawItem& item : scene.drawItems) {
        const SceneMaterialBinding& binding = scene.bindings[item.material];
        float placement[16 + 9];
        std::copy(&item.modelToWorld._11, &item.modelToWorld._11 + 16, placement);
        std::copy(item.normalToWorld, item.normalToWorld + 9, placement + 16);
        for (UINT k = 0; k < kMaxWorldRegisters * 4; ++k) {
            const int from = binding.worldLayout[k];
            item.worldRegisters[k / 4][k % 4] = from >= 0 ? placement[from] : 0.0f;
        }
    }
}

void DrawMesh(IDirect3DDevice9* device, const Mesh& mesh)
{
    device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, static_cast<UINT>(*mesh.vertexCount), 0,
                                 static_cast<UINT>(*mesh.triangleCount));
    CountObjectDraw(static_cast<UINT>(*mesh.triangleCount));
}

// Each constant set by name and every state set again, object by object.
void DrawEachItemWhole(IDirect3DDevice9* device, const LoadedScene& loaded)
{
    const SceneState& scene = g_sceneState;
    for (const SceneDrawItem& item : loaded.drawItems) {
        const Mesh& mesh = *loaded.meshes[item.mesh];
        const Material& material = *loaded.materials[item.material];
        if (ID3DXConstantTable* constants = material.vertexConstants) {
            constants->SetFloatArray(device, "g_transform_modelToWorld", item.modelToWorld, 16);
            constants->SetFloatArray(device, "g_transform_normalToWorld", item.normalToWorld, 9);
            constants->SetFloatArray(device, "g_transform_worldToView", scene.worldToView, 16);
            constants->SetFloatArray(device, "g_transform_viewToScreen", scene.viewToScreen, 16);
        }
        if (ID3DXConstantTable* constants = material.pixelConstants) {
            constants->SetFloatArray(device, "g_light_ambient", scene.lightAmbient, 4);
            constants->SetFloatArray(device, "g_light_direction_color", scene.lightDirectionColor,
                                     4);
            constants->SetFloatArray(device, "g_light_direction_dir", scene.lightDirectionDir, 3);
        }
        // No material colour here: "g_color_perMaterial" sits in a pixel
        // register that every mesh program shares, written once when each
        // pixel program loads (ShaderLoaders.h), never per draw. The material
        // loaded last, the cat's in the program's own scene, so colours every
        // mesh of it, the stone ground included.
        device->SetVertexShader(material.vertexShader);
        device->SetPixelShader(material.pixelShader);
        device->SetTexture(material.samplerIndex, material.texture);
        device->SetStreamSource(0, mesh.vertexBuffer, 0, sizeof(MeshVertex));
        device->SetIndices(mesh.indexBuffer);
        DrawMesh(device, mesh);
    }
}

void SetFloats(IDirect3DDevice9* device, ID3DXConstantTable* constants, D3DXHANDLE handle,
               const float* values, UINT count)
{
    if (constants && handle)
        constants->SetFloatArray(device, handle, values, count);
}

// A material's programs, constants, colour and texture are set when the
// material changes, the cull mode when mirroring does, the buffers when the
// mesh does, and an object like the one before it costs its world matrix and
// its draw. The frame starts and ends with the device's own counter-clockwise
// culling, which the overlay's sprites need.
void DrawGroupedItems(IDirect3DDevice9* device, const LoadedScene& loaded)
{
    const SceneState& scene = g_sceneState;
    uint32_t currentMaterial = UINT32_MAX;
    uint32_t currentMesh = UINT32_MAX;
    bool mirrored = false;
    ID3DXConstantTable* vertexConstants = nullptr;
    const SceneMaterialBinding* current = nullptr;
    for (const SceneDrawItem& item : loaded.drawItems) {
        if (item.material != currentMaterial) {
            currentMaterial = item.material;
            const Material& material = *loaded.materials[item.material];
            const SceneMaterialBinding& binding = loaded.bindings[item.material];
            vertexConstants = material.vertexConstants;
            current = &binding;
            SetFloats(device, vertexConstants, binding.worldToView, scene.worldToView, 16);
            SetFloats(device, vertexConstants, binding.viewToScreen, scene.viewToScreen, 16);
            ID3DXConstantTable* pixelConstants = material.pixelConstants;
            SetFloats(device, pixelConstants, binding.lightAmbient, scene.lightAmbient, 4);
            SetFloats(device, pixelConstants, binding.lightDirectionColor,
                      scene.lightDirectionColor, 4);
            SetFloats(device, pixelConstants, binding.lightDirectionDir, scene.lightDirectionDir,
                      3);
            if (binding.hasColorRegister)
                device->SetPixelShaderConstantF(binding.colorRegister, binding.color, 1);
            device->SetVertexShader(material.vertexShader);
            device->SetPixelShader(material.pixelShader);
            device->SetTexture(material.samplerIndex, material.texture);
        }
        if (item.mirrored != mirrored) {
            mirrored = item.mirrored;
            device->SetRenderState(D3DRS_CULLMODE, mirrored ? D3DCULL_CW : D3DCULL_CCW);
        }
        const Mesh& mesh = *loaded.meshes[item.mesh];
        if (item.mesh != currentMesh) {
            currentMesh = item.mesh;
            device->SetStreamSource(0, mesh.vertexBuffer, 0, sizeof(MeshVertex));
            device->SetIndices(mesh.indexBuffer);
        }
        if (current->directWorld)
            device->SetVertexShaderConstantF(current->worldRegister, item.worldRegisters[0],
                                             current->worldRegisterCount);
        else
            SetFloats(device, vertexConstants, current->modelToWorld, item.modelToWorld, 16);
        if (!current->directNormal)
            SetFloats(device, vertexConstants, current->normalToWorld, item.normalToWorld, 9);
        DrawMesh(device, mesh);
    }
    if (mirrored)
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
}

constexpr SceneDrawPath kBuiltInPath = {MovedOnly,        BindHandles,       InListedOrder,
                                        NothingToPrepare, DrawEachItemWhole, false};
constexpr SceneDrawPath kGroupedPath = {
    ScaledTurnedMoved,     BindForGroupedDraw, GroupByMaterialMirroringAndMesh,
    PrepareWorldRegisters, DrawGroupedItems,   true};

}  // namespace

const SceneDrawPath& SceneDrawPathFor(const SceneDescription& description)
{
    return description.builtIn ? kBuiltInPath : kGroupedPath;
}
