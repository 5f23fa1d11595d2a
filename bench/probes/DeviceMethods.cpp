// The methods of IDirect3DDevice9 by name, each at the slot that the
// platform's d3d9.h gives it (VtableSlot, the one way of finding a slot).
#include "bench/probes/DeviceMethods.h"

#include "testsupport/VtableSwap.h"

#include <d3d9.h>

#include <cstring>

namespace {

// Each use expands to one brace-enclosed entry with its comma, so METHOD(Present) becomes
// {"Present", VtableSlot(&IDirect3DDevice9::Present)}, and uses can stand side by side without
// separators. The name is written once and serves as both text and member pointer, so the two
// cannot drift apart, and a misspelt method fails to compile.
#define METHOD(name) {#name, VtableSlot(&IDirect3DDevice9::name)},

// The slot in an entry comes from the member pointer and not from the entry's position, so a
// misplaced entry does no harm to either lookup. The list follows the order of the interface: the
// three IUnknown methods take slots 0 to 2, Present has 17, and CreateQuery comes last with 118.
// Other files reach the table just through the two functions below, as it sits in an unnamed
// namespace.
const struct {
    // A string literal, so DeviceMethodName can hand the pointer out without a copy; it stays
    // valid for the whole run and is not to be freed.
    const char* name;
    // Unsigned here but int in the functions' interface, which needs -1 for an unknown name; the
    // values run up to 118, so the conversion loses nothing.
    size_t slot;
} kMethods[] = {
    METHOD(QueryInterface) METHOD(AddRef) METHOD(Release) METHOD(TestCooperativeLevel)
        METHOD(GetAvailableTextureMem) METHOD(EvictManagedResources) METHOD(GetDirect3D) METHOD(
            GetDeviceCaps) METHOD(GetDisplayMode) METHOD(GetCreationParameters)
            METHOD(SetCursorProperties) METHOD(SetCursorPosition) METHOD(ShowCursor) METHOD(
                CreateAdditionalSwapChain) METHOD(GetSwapChain) METHOD(GetNumberOfSwapChains)
                METHOD(Reset) METHOD(Present) METHOD(GetBackBuffer) METHOD(GetRasterStatus) METHOD(
                    SetDialogBoxMode) METHOD(SetGammaRamp) METHOD(GetGammaRamp)
                    METHOD(CreateTexture) METHOD(CreateVolumeTexture) METHOD(
                        CreateCubeTexture) METHOD(CreateVertexBuffer) METHOD(CreateIndexBuffer)
                        METHOD(CreateRenderTarget) METHOD(CreateDepthStencilSurface) METHOD(
                            UpdateSurface) METHOD(UpdateTexture) METHOD(GetRenderTargetData)
                            METHOD(GetFrontBufferData) METHOD(StretchRect) METHOD(ColorFill) METHOD(
                                CreateOffscreenPlainSurface) METHOD(SetRenderTarget)
                                METHOD(GetRenderTarget) METHOD(SetDepthStencilSurface) METHOD(
                                    GetDepthStencilSurface) METHOD(BeginScene) METHOD(EndScene)
                                    METHOD(Clear) METHOD(SetTransform) METHOD(GetTransform) METHOD(
                                        MultiplyTransform) METHOD(SetViewport) METHOD(GetViewport)
                                        METHOD(
                                            SetMaterial) METHOD(GetMaterial)
                                            METHOD(SetLight) METHOD(GetLight) METHOD(LightEnable) METHOD(
                                                GetLightEnable) METHOD(SetClipPlane) METHOD(GetClipPlane)
                                                METHOD(SetRenderState) METHOD(GetRenderState) METHOD(
                                                    CreateStateBlock) METHOD(BeginStateBlock)
                                                    METHOD(EndStateBlock) METHOD(SetClipStatus) METHOD(
                                                        GetClipStatus) METHOD(GetTexture)
                                                        METHOD(SetTexture) METHOD(GetTextureStageState) METHOD(SetTextureStageState) METHOD(
                                                            GetSamplerState) METHOD(SetSamplerState)
                                                            METHOD(ValidateDevice) METHOD(SetPaletteEntries) METHOD(
                                                                GetPaletteEntries) METHOD(SetCurrentTexturePalette) METHOD(GetCurrentTexturePalette)
                                                                METHOD(SetScissorRect) METHOD(GetScissorRect) METHOD(SetSoftwareVertexProcessing) METHOD(
                                                                    GetSoftwareVertexProcessing) METHOD(SetNPatchMode)
                                                                    METHOD(GetNPatchMode) METHOD(
                                                                        DrawPrimitive) METHOD(DrawIndexedPrimitive) METHOD(DrawPrimitiveUP)
                                                                        METHOD(DrawIndexedPrimitiveUP) METHOD(ProcessVertices) METHOD(CreateVertexDeclaration) METHOD(
                                                                            SetVertexDeclaration) METHOD(GetVertexDeclaration)
                                                                            METHOD(SetFVF) METHOD(GetFVF) METHOD(CreateVertexShader) METHOD(
                                                                                SetVertexShader) METHOD(GetVertexShader)
                                                                                METHOD(SetVertexShaderConstantF) METHOD(
                                                                                    GetVertexShaderConstantF) METHOD(SetVertexShaderConstantI)
                                                                                    METHOD(GetVertexShaderConstantI) METHOD(
                                                                                        SetVertexShaderConstantB)
                                                                                        METHOD(GetVertexShaderConstantB) METHOD(
                                                                                            SetStreamSource) METHOD(GetStreamSource)
                                                                                            METHOD(
                                                                                                SetStreamSourceFreq) METHOD(GetStreamSourceFreq)
                                                                                                METHOD(SetIndices) METHOD(
                                                                                                    GetIndices) METHOD(CreatePixelShader)
                                                                                                    METHOD(SetPixelShader) METHOD(
                                                                                                        GetPixelShader) METHOD(SetPixelShaderConstantF)
                                                                                                        METHOD(GetPixelShaderConstantF) METHOD(
                                                                                                            SetPixelShaderConstantI)
                                                                                                            METHOD(GetPixelShaderConstantI) METHOD(
                                                                                                                SetPixelShaderConstantB)
                                                                                                                METHOD(
                                                                                                                    GetPixelShaderConstantB)
                                                                                                                    METHOD(DrawRectPatch) METHOD(
                                                                                                                        DrawTriPatch)
                                                                                                                        METHOD(
                                                                                                                            DeletePatch)
                                                                                                                            METHOD(
                                                                                                                                CreateQuery)};

#undef METHOD

// Both lookups loop to DEVICE_METHOD_COUNT and not to the table's own size, so a shorter table
// would send them past its end; this stops the build instead. It counts entries only: one method
// left out and another listed twice would still give 119. The same constant sizes the arrays in
// DeviceCallCounter.cpp, whose thunks are repeated a literal 119 times, so a change of the count
// has to be made there as well.
static_assert(sizeof kMethods / sizeof kMethods[0] == DEVICE_METHOD_COUNT,
              "one entry per method of IDirect3DDevice9");

}  // namespace

// The inverse of DeviceMethodSlot for slots 0 to 118: 17 gives "Present", and DeviceMethodSlot
// turns that back into 17. The result is never null, so it can be printed without a test; -1 and
// 119 both give "?".
const char* DeviceMethodName(int slot)
{
    if (slot < 0 || slot >= DEVICE_METHOD_COUNT)
        return "?";
    // The table is in slot order; the loop only guards against a slip in it.
    for (size_t i = 0; i < DEVICE_METHOD_COUNT; ++i)
        if (kMethods[i].slot == static_cast<size_t>(slot))
            return kMethods[i].name;
    // Reached only if no entry carries this slot, for instance when a duplicate entry has taken
    // the place of another method.
    return "?";
}

// Walks the table from the front and compares whole names with case, so "Present" gives 17 while
// "present" and "Pres" give -1. The name must be a terminated string, as it goes to strcmp without
// a null test. A search can take 119 comparisons, so code that runs on each device call should
// look its slot up once and keep it, as the hooks in DeviceCallCounter.cpp do with their static
// slot.
int DeviceMethodSlot(const char* name)
{
    for (size_t i = 0; i < DEVICE_METHOD_COUNT; ++i)
        if (std::strcmp(kMethods[i].name, name) == 0)
            return static_cast<int>(kMethods[i].slot);
    // Not a usable index: InstallHook tests for it, and DeviceCallCounter's Calls, RedundantCalls
    // and SetStubbed turn it away with their range checks.
    return -1;
}
