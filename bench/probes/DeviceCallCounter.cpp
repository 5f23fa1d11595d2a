/*
 * Counts the calls made on a Direct3D 9 device, by method and by calling module, and notes which
 * state-setting calls repeat a value already set. Attach replaces the device's table entries with
 * thunks. Each call then passes through its thunk, which compares the return address with the
 * module ranges, adds to one counter and jumps to the slot's target: the stub, a hook or the real
 * method. The hooks compare the new value with a shadow copy of the device state and then forward
 * the call. All state is global, so one device can be attached at a time.
 */
#include "bench/probes/DeviceCallCounter.h"

#include "bench/probes/DeviceMethods.h"
#include "testsupport/VtableSwap.h"

#include <windows.h>

#include <cstring>
#include <memory>

// Read and written by the thunks below.
extern "C" {
// Half-open address ranges of the two modules, set by Attach. An empty range, with both ends zero,
// matches no caller.
uintptr_t bench_program_begin = 0;
uintptr_t bench_program_end = 0;
uintptr_t bench_d3dx_begin = 0;
uintptr_t bench_d3dx_end = 0;
// One counter per slot and caller. The thunks add to them with a locked instruction, so calls from
// several threads are not lost. The direct3d row is the default and takes each caller outside both
// ranges.
uint64_t bench_calls_program[DEVICE_METHOD_COUNT];
uint64_t bench_calls_d3dx[DEVICE_METHOD_COUNT];
uint64_t bench_calls_direct3d[DEVICE_METHOD_COUNT];
// Where each thunk jumps after counting. It is read anew on every call, so Retarget can switch a
// slot while the table entry itself stays the same.
void* bench_device_targets[DEVICE_METHOD_COUNT];
extern const unsigned char bench_device_thunks[];
// Returns zero, which is D3D_OK, and touches nothing else. In the x64 convention the caller cleans
// up the stack, so this one function can stand in for methods with different parameters. Output
// parameters are left unwritten.
HRESULT bench_device_stub();
}

// One 16-byte thunk per slot: it takes the caller's return address and the
// slot into two scratch registers that carry no argument in the x64 calling
// convention, counts the call for that caller and jumps to the target with
// every argument register and the stack as the caller left them, so the
// target returns straight to the caller.
asm(R"(
    .intel_syntax noprefix
    .text
    .p2align 4
bench_device_count:
    lea rax, bench_calls_direct3d[rip]
    cmp r10, QWORD PTR bench_program_begin[rip]
    jb 1f
    cmp r10, QWORD PTR bench_program_end[rip]
    jae 1f
    lea rax, bench_calls_program[rip]
    jmp 2f
1:
    cmp r10, QWORD PTR bench_d3dx_begin[rip]
    jb 2f
    cmp r10, QWORD PTR bench_d3dx_end[rip]
    jae 2f
    lea rax, bench_calls_d3dx[rip]
2:
    lock inc QWORD PTR [rax + r11 * 8]
    lea rax, bench_device_targets[rip]
    jmp QWORD PTR [rax + r11 * 8]

    .p2align 4
    .globl bench_device_stub
bench_device_stub:
    xor eax, eax
    ret

    .p2align 4
    .globl bench_device_thunks
bench_device_thunks:
    .set bench_slot, 0
    .rept 119
    .p2align 4
    mov r10, QWORD PTR [rsp]
    mov r11d, OFFSET bench_slot
    jmp bench_device_count
    .set bench_slot, bench_slot + 1
    .endr
    .att_syntax prefix
)");

namespace {

// The two moves take 4 and 6 bytes and the jump at most 5, so a thunk fits in 16 and the alignment
// fills the rest. The assembly repeats its thunk 119 times by a literal number, which must change
// together with DEVICE_METHOD_COUNT.
constexpr int kThunkBytes = 16;
// IDirect3DDevice9Ex adds fifteen methods; their entries are copied unchanged.
constexpr int kExMethodCount = 15;
// States are used directly as indexes, so this is a bound on the shadow array. A state beyond it
// is still forwarded, but not checked for repetition.
constexpr int kRenderStates = 256;
constexpr int kSamplers = 21;  // 16 pixel samplers, the displacement map sampler, 4 vertex samplers
// The sampler state types run from 1 to 13 and index the array directly, so entry 0 goes unused.
constexpr int kSamplerStates = 14;
constexpr int kStreams = 16;
constexpr int kVertexConstants = 256;
constexpr int kPixelConstants = 224;

// Not null exactly while attached; no reference is taken here.
IDirect3DDevice9* g_device = nullptr;
std::unique_ptr<VtableSwap> g_swap;
// The original table entries, saved by Attach. The hooks call through them, which keeps a
// forwarded call from entering the thunk again and being counted twice.
void* g_real[DEVICE_METHOD_COUNT];
void* g_hooks[DEVICE_METHOD_COUNT];
// Kept apart from the targets, so a choice made while detached takes effect at the next Attach and
// outlasts Detach.
bool g_stubbed[DEVICE_METHOD_COUNT];
// Repeats are counted for all callers together, not split by module as the call counters are.
uint64_t g_redundant[DEVICE_METHOD_COUNT];

// The last value seen for one piece of device state. Until the first Set it is unknown, so a first
// call never counts as redundant, even if it sets the device's default.
template <typename T>
struct Shadow {
    T value{};
    bool known = false;

    // Records the value; true when it was known to be that already.
    bool Set(const T& next)
    {
        // The comparison is by bytes, so T must have no padding. For floats it means that 0.0 and
        // -0.0 count as different.
        const bool same = known && std::memcmp(&value, &next, sizeof(T)) == 0;
        value = next;
        known = true;
        return same;
    }
};

// On x64 this is 8 + 4 + 4 bytes with no gap, which the byte comparison in Shadow relies on.
struct StreamBinding {
    IDirect3DVertexBuffer9* buffer;
    UINT offset;
    UINT stride;
};

struct Float4 {
    float v[4];
};

// What the device was last told through the hooks. The interface pointers are held without
// references and compared by address only, so they must not be called through.
struct ShadowState {
    Shadow<DWORD> renderStates[kRenderStates];
    Shadow<DWORD> samplerStates[kSamplers][kSamplerStates];
    Shadow<IDirect3DBaseTexture9*> textures[kSamplers];
    Shadow<IDirect3DVertexDeclaration9*> declaration;
    Shadow<IDirect3DVertexShader9*> vertexShader;
    Shadow<IDirect3DPixelShader9*> pixelShader;
    Shadow<IDirect3DIndexBuffer9*> indices;
    Shadow<StreamBinding> streams[kStreams];
    Shadow<Float4> vertexConstants[kVertexConstants];
    Shadow<Float4> pixelConstants[kPixelConstants];
};
ShadowState g_shadow;

int Slot(const char* name)
{
    return DeviceMethodSlot(name);
}

template <typename Method>
Method Real(int slot)
{
    // Method must be the exact signature of that slot with the device as its first parameter; the
    // cast can't check it.
    return reinterpret_cast<Method>(g_real[slot]);
}

void NoteRedundant(int slot, bool redundant)
{
    if (redundant)
        ++g_redundant[slot];
}

// Pixel samplers 0 to 15, then D3DDMAPSAMPLER and the four vertex samplers.
int SamplerIndex(DWORD sampler)
{
    if (sampler < 16)
        return static_cast<int>(sampler);
    // D3DDMAPSAMPLER is 256 and the vertex samplers are 257 to 260, so they map to 16 and to 17 to
    // 20. Other numbers give -1, and the hooks then forward the call without tracking it.
    if (sampler >= D3DDMAPSAMPLER && sampler <= D3DVERTEXTEXTURESAMPLER3)
        return 16 + static_cast<int>(sampler - D3DDMAPSAMPLER);
    return -1;
}

// Records a run of four-float registers. True only if there was at least one and all were known to
// hold these values already: a single changed register makes the whole call worth making.
template <int kCount>
bool SetConstants(Shadow<Float4> (&shadow)[kCount], UINT start, const float* data, UINT count)
{
    // Subtracting on the right avoids the overflow that start + count could have. With 256
    // registers, start 250 and count 10 fail because only 6 are left; the shadow is then left
    // untouched.
    if (!data || start >= static_cast<UINT>(kCount) || count > static_cast<UINT>(kCount) - start)
        return false;
    bool allSame = true;
    for (UINT i = 0; i < count; ++i) {
        Float4 value;
        std::memcpy(value.v, data + 4 * i, sizeof value.v);
        // Set stands first so that it still runs after a difference has been found. The other way
        // round, the remaining registers would keep outdated values and spoil later comparisons.
        allSame = shadow[start + i].Set(value) && allSame;
    }
    return allSame && count > 0;
}

// The pattern of all the hooks: look up the slot once, compare and record the value, then forward
// the call and return the device's own result. The shadow is updated before the call and whether
// or not the call succeeds.
HRESULT STDMETHODCALLTYPE HookSetRenderState(IDirect3DDevice9* self, D3DRENDERSTATETYPE state,
                                             DWORD value)
{
    static const int slot = Slot("SetRenderState");
    if (static_cast<unsigned>(state) < kRenderStates)
        NoteRedundant(slot, g_shadow.renderStates[state].Set(value));
    return Real<HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*, D3DRENDERSTATETYPE, DWORD)>(slot)(
        self, state, value);
}

HRESULT STDMETHODCALLTYPE HookSetSamplerState(IDirect3DDevice9* self, DWORD sampler,
                                              D3DSAMPLERSTATETYPE type, DWORD value)
{
    static const int slot = Slot("SetSamplerState");
    const int index = SamplerIndex(sampler);
    if (index >= 0 && static_cast<unsigned>(type) < kSamplerStates)
        NoteRedundant(slot, g_shadow.samplerStates[index][type].Set(value));
    return Real<HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*, DWORD, D3DSAMPLERSTATETYPE, DWORD)>(
        slot)(self, sampler, type, value);
}

HRESULT STDMETHODCALLTYPE HookSetTexture(IDirect3DDevice9* self, DWORD stage,
                                         IDirect3DBaseTexture9* texture)
{
    static const int slot = Slot("SetTexture");
    const int index = SamplerIndex(stage);
    if (index >= 0)
        NoteRedundant(slot, g_shadow.textures[index].Set(texture));
    return Real<HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*, DWORD, IDirect3DBaseTexture9*)>(
        slot)(self, stage, texture);
}

HRESULT STDMETHODCALLTYPE HookSetVertexDeclaration(IDirect3DDevice9* self,
                                                   IDirect3DVertexDeclaration9* declaration)
{
    static const int slot = Slot("SetVertexDeclaration");
    NoteRedundant(slot, g_shadow.declaration.Set(declaration));
    return Real<HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*, IDirect3DVertexDeclaration9*)>(slot)(
        self, declaration);
}

HRESULT STDMETHODCALLTYPE HookSetVertexShader(IDirect3DDevice9* self,
                                              IDirect3DVertexShader9* shader)
{
    static const int slot = Slot("SetVertexShader");
    NoteRedundant(slot, g_shadow.vertexShader.Set(shader));
    return Real<HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*, IDirect3DVertexShader9*)>(slot)(
        self, shader);
}

HRESULT STDMETHODCALLTYPE HookSetPixelShader(IDirect3DDevice9* self, IDirect3DPixelShader9* shader)
{
    static const int slot = Slot("SetPixelShader");
    NoteRedundant(slot, g_shadow.pixelShader.Set(shader));
    return Real<HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*, IDirect3DPixelShader9*)>(slot)(
        self, shader);
}

HRESULT STDMETHODCALLTYPE HookSetIndices(IDirect3DDevice9* self, IDirect3DIndexBuffer9* indices)
{
    static const int slot = Slot("SetIndices");
    NoteRedundant(slot, g_shadow.indices.Set(indices));
    return Real<HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*, IDirect3DIndexBuffer9*)>(slot)(
        self, indices);
}

HRESULT STDMETHODCALLTYPE HookSetStreamSource(IDirect3DDevice9* self, UINT stream,
                                              IDirect3DVertexBuffer9* buffer, UINT offset,
                                              UINT stride)
{
    static const int slot = Slot("SetStreamSource");
    // Buffer, offset and stride count as one value: the same buffer at another offset is not a
    // repeat.
    if (stream < kStreams)
        NoteRedundant(slot, g_shadow.streams[stream].Set(StreamBinding{buffer, offset, stride}));
    return Real<HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*, UINT, IDirect3DVertexBuffer9*, UINT,
                                            UINT)>(slot)(self, stream, buffer, offset, stride);
}

HRESULT STDMETHODCALLTYPE HookSetVertexShaderConstantF(IDirect3DDevice9* self, UINT start,
                                                       const float* data, UINT count)
{
    static const int slot = Slot("SetVertexShaderConstantF");
    NoteRedundant(slot, SetConstants(g_shadow.vertexConstants, start, data, count));
    return Real<HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*, UINT, const float*, UINT)>(slot)(
        self, start, data, count);
}

HRESULT STDMETHODCALLTYPE HookSetPixelShaderConstantF(IDirect3DDevice9* self, UINT start,
                                                      const float* data, UINT count)
{
    static const int slot = Slot("SetPixelShaderConstantF");
    NoteRedundant(slot, SetConstants(g_shadow.pixelConstants, start, data, count));
    return Real<HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*, UINT, const float*, UINT)>(slot)(
        self, start, data, count);
}

// Only notes the hook; it takes effect when Retarget runs. A name without a slot is passed over.
void InstallHook(const char* name, void* hook)
{
    const int slot = Slot(name);
    if (slot >= 0)
        g_hooks[slot] = hook;
}

// The stub comes before the hook, and the hook before the real method. A stubbed setter is
// therefore still counted by its thunk, but it neither counts as redundant nor changes the shadow,
// which keeps matching a device that never got the call.
void Retarget(int slot)
{
    if (g_stubbed[slot])
        bench_device_targets[slot] = reinterpret_cast<void*>(&bench_device_stub);
    else if (g_hooks[slot])
        bench_device_targets[slot] = g_hooks[slot];
    else
        bench_device_targets[slot] = g_real[slot];
}

void ModuleRange(HMODULE module, uintptr_t& begin, uintptr_t& end)
{
    begin = end = 0;
    if (!module)
        return;
    // A module handle is the address where the image is loaded. Its headers give the size of the
    // whole image in memory, so each return address inside the module falls in the range.
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(module);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(
        reinterpret_cast<const unsigned char*>(module) + dos->e_lfanew);
    begin = reinterpret_cast<uintptr_t>(module);
    end = begin + nt->OptionalHeader.SizeOfImage;
}

// Each thunk must sit at its 16-byte place and load its own slot number.
bool ThunksAreLaidOut()
{
    for (int slot = 0; slot < DEVICE_METHOD_COUNT; ++slot) {
        const unsigned char* thunk = bench_device_thunks + kThunkBytes * slot;
        uint32_t loaded;
        // Byte 4 starts the instruction that loads r11d, and its 32-bit operand begins at byte 6.
        // For slot 5 the thunk starts at byte 80, and the four bytes from 86 must read 5. A thunk
        // that had outgrown its place would shift the ones after it and fail here.
        std::memcpy(&loaded, thunk + 6, sizeof loaded);
        if (thunk[4] != 0x41 || thunk[5] != 0xBB || loaded != static_cast<uint32_t>(slot))
            return false;
    }
    return true;
}

}  // namespace

namespace DeviceCallCounter {

// Returns false, with nothing changed, if a device is already attached, the pointer is null, or
// the thunks or the method table don't have the expected shape.
bool Attach(IDirect3DDevice9* device)
{
    if (g_device || !device || !ThunksAreLaidOut() || DeviceVtableLength() != DEVICE_METHOD_COUNT)
        return false;
    ModuleRange(GetModuleHandleA(nullptr), bench_program_begin, bench_program_end);
    // If D3DX is not loaded at this point its range stays empty, and calls from a copy loaded
    // later are counted under Direct3d.
    ModuleRange(GetModuleHandleA("d3dx9_43.dll"), bench_d3dx_begin, bench_d3dx_end);

    InstallHook("SetRenderState", reinterpret_cast<void*>(&HookSetRenderState));
    InstallHook("SetSamplerState", reinterpret_cast<void*>(&HookSetSamplerState));
    InstallHook("SetTexture", reinterpret_cast<void*>(&HookSetTexture));
    InstallHook("SetVertexDeclaration", reinterpret_cast<void*>(&HookSetVertexDeclaration));
    InstallHook("SetVertexShader", reinterpret_cast<void*>(&HookSetVertexShader));
    InstallHook("SetPixelShader", reinterpret_cast<void*>(&HookSetPixelShader));
    InstallHook("SetIndices", reinterpret_cast<void*>(&HookSetIndices));
    InstallHook("SetStreamSource", reinterpret_cast<void*>(&HookSetStreamSource));
    InstallHook("SetVertexShaderConstantF", reinterpret_cast<void*>(&HookSetVertexShaderConstantF));
    InstallHook("SetPixelShaderConstantF", reinterpret_cast<void*>(&HookSetPixelShaderConstantF));

    // The number of table entries that the swap has to cover: 119 for a plain device, 134 when the
    // same object also serves the Ex interface.
    size_t entries = DEVICE_METHOD_COUNT;
    IDirect3DDevice9Ex* extended = nullptr;
    if (SUCCEEDED(device->QueryInterface(__uuidof(IDirect3DDevice9Ex),
                                         reinterpret_cast<void**>(&extended)))) {
        // Only an object that is its own Ex interface shares this table.
        if (static_cast<void*>(extended) == static_cast<void*>(device))
            entries += kExMethodCount;
        extended->Release();
    }
    g_swap = std::make_unique<VtableSwap>(device, entries);
    for (int slot = 0; slot < DEVICE_METHOD_COUNT; ++slot) {
        // The order matters: the original is saved first, then the target is set, and only then
        // does the thunk go in. A thunk reached before its target was set would jump to an empty
        // or outdated address.
        g_real[slot] = g_swap->Original(slot);
        Retarget(slot);
        g_swap->Replace(slot, const_cast<unsigned char*>(bench_device_thunks + kThunkBytes * slot));
    }
    ResetCounts();
    // What the device was set to before this moment is unknown, so values left from an earlier
    // device must not make its first calls look redundant.
    ForgetState();
    g_device = device;
    return true;
}

// Does nothing when not attached. The counts stay readable until ResetCounts or the next Attach.
void Detach()
{
    if (!g_device)
        return;
    g_swap.reset();
    g_device = nullptr;
}

// Leaves the shadow state alone, so a call that repeats a value set before the reset still counts
// as redundant after it.
void ResetCounts()
{
    std::memset(bench_calls_program, 0, sizeof bench_calls_program);
    std::memset(bench_calls_d3dx, 0, sizeof bench_calls_d3dx);
    std::memset(bench_calls_direct3d, 0, sizeof bench_calls_direct3d);
    std::memset(g_redundant, 0, sizeof g_redundant);
}

uint64_t Calls(int slot, DeviceCaller caller)
{
    // A slot out of range, such as the negative result of a failed name lookup, gives 0 instead of
    // reading outside the arrays.
    if (slot < 0 || slot >= DEVICE_METHOD_COUNT)
        return 0;
    switch (caller) {
    case DeviceCaller::Program:
        return bench_calls_program[slot];
    case DeviceCaller::D3dx:
        return bench_calls_d3dx[slot];
    case DeviceCaller::Direct3d:
        return bench_calls_direct3d[slot];
    }
    return 0;
}

uint64_t RedundantCalls(int slot)
{
    if (slot < 0 || slot >= DEVICE_METHOD_COUNT)
        return 0;
    return g_redundant[slot];
}

// Makes all tracked state unknown again, so the next call for each state counts as needed. This
// matters when state changes without passing through the hooks, as a state block does when it is
// applied.
void ForgetState()
{
    g_shadow = ShadowState();
}

void SetStubbed(int slot, bool stubbed)
{
    if (slot < 0 || slot >= DEVICE_METHOD_COUNT)
        return;
    g_stubbed[slot] = stubbed;
    // While detached only the flag is kept, because the saved originals belong to no current
    // device; Attach retargets each slot itself.
    if (g_device)
        Retarget(slot);
}

}  // namespace DeviceCallCounter
