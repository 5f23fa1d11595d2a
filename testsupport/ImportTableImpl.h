#pragma once
// ImportTable::ForEachImport, which is a template.
#include <windows.h>

namespace ImportTable {

// The delay-load descriptor of dll given to UseDelayLoadDescriptor, with
// every entry bound to the function it names, as the first call of each would
// bind it: an entry replaced before its first call would otherwise be
// overwritten by the delay-load helper. Null when this executable does not
// delay-load dll, or has not said so.
const ImgDelayDescr* BoundDelayImports(const char* dll);

// One table of names and its table of addresses, side by side to their
// ends: visit(name, entry) for each function imported by name.
template <typename Visit>
void VisitByName(unsigned char* base, IMAGE_THUNK_DATA* names, IMAGE_THUNK_DATA* addresses,
                 Visit& visit)
{
    for (; names->u1.AddressOfData != 0; ++names, ++addresses) {
        if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
            continue;
        const auto* byName =
            reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
        visit(reinterpret_cast<const char*>(byName->Name),
              reinterpret_cast<void**>(&addresses->u1.Function));
    }
}

template <typename Visit>
void ForEachImport(const char* dll, Visit visit)
{
    auto* base = reinterpret_cast<unsigned char*>(GetModuleHandleA(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& directory =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (directory.VirtualAddress == 0)
        return;
    for (auto* import = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
         import->Name != 0; ++import) {
        if (_stricmp(reinterpret_cast<const char*>(base + import->Name), dll) != 0)
            continue;
        // The lookup table keeps the names; the address table, the bound addresses.
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(
            base + (import->OriginalFirstThunk ? import->OriginalFirstThunk : import->FirstThunk));
        auto* addresses = reinterpret_cast<IMAGE_THUNK_DATA*>(base + import->FirstThunk);
        VisitByName(base, names, addresses, visit);
    }
    if (const ImgDelayDescr* delayed = BoundDelayImports(dll)) {
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + delayed->rvaINT);
        auto* addresses = reinterpret_cast<IMAGE_THUNK_DATA*>(base + delayed->rvaIAT);
        VisitByName(base, names, addresses, visit);
    }
}

}  // namespace ImportTable
