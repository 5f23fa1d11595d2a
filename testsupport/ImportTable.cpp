#include "testsupport/ImportTable.h"

#include <cstdint>
#include <cstring>

namespace {

const ImgDelayDescr* g_delayLoadDescriptor = nullptr;

// Until its first call, a delay-load entry points at a thunk of dlltool's,
// `lea rax, [rip + entry]` followed by a jump to the helper, which binds the
// entry whose address it is given.
bool LeadsToDelayLoadHelper(void** entry)
{
    const auto* code = static_cast<const unsigned char*>(*entry);
    if (code[0] != 0x48 || code[1] != 0x8D || code[2] != 0x05)
        return false;
    int32_t displacement = 0;
    std::memcpy(&displacement, code + 3, sizeof displacement);
    return code + 7 + displacement == reinterpret_cast<const unsigned char*>(entry);
}

}  // namespace

namespace ImportTable {

bool WriteEntry(void** entry, void* value)
{
    DWORD protection = 0;
    if (!VirtualProtect(entry, sizeof(void*), PAGE_READWRITE, &protection))
        return false;
    *entry = value;
    VirtualProtect(entry, sizeof(void*), protection, &protection);
    return true;
}

void** FindEntry(const char* dll, const char* function)
{
    void** found = nullptr;
    ForEachImport(dll, [&](const char* name, void** entry) {
        if (!found && std::strcmp(name, function) == 0)
            found = entry;
    });
    return found;
}

void UseDelayLoadDescriptor(const ImgDelayDescr* descriptor)
{
    g_delayLoadDescriptor = descriptor;
}

const ImgDelayDescr* BoundDelayImports(const char* dll)
{
    auto* base = reinterpret_cast<unsigned char*>(GetModuleHandleA(nullptr));
    const ImgDelayDescr* descriptor = g_delayLoadDescriptor;
    // Only the form with relative addresses, the one that 64-bit linkers write.
    if (!descriptor || !(descriptor->grAttrs & dlattrRva) ||
        _stricmp(reinterpret_cast<const char*>(base + descriptor->rvaDLLName), dll) != 0)
        return nullptr;
    auto* module = reinterpret_cast<HMODULE*>(base + descriptor->rvaHmod);
    if (!*module)
        *module = LoadLibraryA(dll);
    if (!*module)
        return nullptr;
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + descriptor->rvaINT);
    auto* addresses = reinterpret_cast<IMAGE_THUNK_DATA*>(base + descriptor->rvaIAT);
    for (; names->u1.AddressOfData != 0; ++names, ++addresses) {
        const char* name =
            IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)
                ? reinterpret_cast<const char*>(IMAGE_ORDINAL(names->u1.Ordinal))
                : reinterpret_cast<const char*>(
                      reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData)
                          ->Name);
        void** entry = reinterpret_cast<void**>(&addresses->u1.Function);
        if (!LeadsToDelayLoadHelper(entry))
            continue;  // bound already, or replaced by a probe
        if (FARPROC function = GetProcAddress(*module, name))
            WriteEntry(entry, reinterpret_cast<void*>(function));
    }
    return descriptor;
}

}  // namespace ImportTable
